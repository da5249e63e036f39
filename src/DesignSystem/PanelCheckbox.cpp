#include "DesignSystem/PanelCheckbox.h"

#include "DesignSystem/Styling.h"
#include "DesignSystem/Theme.h"

#include <QSignalBlocker>

namespace Zadizo {

PanelCheckbox::PanelCheckbox(const QString& label, bool isOn, QWidget* parent) : QCheckBox(label, parent)
{
    setChecked(isOn);
    setFocusPolicy(Qt::NoFocus);
    Styling::textStyle(this, Theme::body);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Theme::text2);
    palette.setColor(QPalette::ButtonText, Theme::text2);
    setPalette(palette);
    // A shortcut from an '&' in a caller's text would be a surprise; the label is shown as written.
    setText(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")));
}

void PanelCheckbox::setOn(bool on)
{
    const QSignalBlocker quiet(this);
    setChecked(on);
}

} // namespace Zadizo
