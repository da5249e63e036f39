#pragma once

#include <QCheckBox>

namespace Zadizo {

// The platform's checkbox in the panel's quiet label style. Clicking it does not take focus from a
// text field.
class PanelCheckbox : public QCheckBox
{
    Q_OBJECT

public:
    PanelCheckbox(const QString& label, bool isOn, QWidget* parent = nullptr);

    // Shows the model's state without reporting it as the host's change: no toggled() or clicked().
    void setOn(bool on);
};

} // namespace Zadizo
