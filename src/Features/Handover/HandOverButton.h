#pragma once

#include <QWidget>

#include <functional>

namespace Zadizo {

class StyledButton;

// "Hand over": a primary capsule that acts while ready, else a grey label of the same size that does
// nothing.
class HandOverButton : public QWidget
{
    Q_OBJECT

public:
    HandOverButton(bool ready, std::function<void()> action, QWidget* parent = nullptr);

    void setReady(bool ready);
    bool ready() const { return m_ready; }

private:
    StyledButton* m_button;
    QWidget* m_inert;
    bool m_ready = false;
};

} // namespace Zadizo
