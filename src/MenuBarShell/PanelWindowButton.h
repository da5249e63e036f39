#pragma once

#include <QAbstractButton>

namespace Zadizo {

class HoverFlag;

// One of the panel's own window buttons at the left of its title strip.
class PanelWindowButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Kind { Close, Minimize };

    static constexpr int diameter = 14;

    PanelWindowButton(Kind kind, QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(diameter, diameter); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    HoverFlag* m_hover;
};

} // namespace Zadizo
