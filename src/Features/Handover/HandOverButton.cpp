/*
 * Swaps between two widgets in one layout: a real button that runs the action, and a painted
 * capsule that takes no clicks. setReady shows one and hides the other, and a hidden widget takes
 * no room in the layout, so the place on screen stays the same.
 */
#include "Features/Handover/HandOverButton.h"

#include "DesignSystem/StyledButton.h"
#include "DesignSystem/Styling.h"
#include "DesignSystem/Theme.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace Zadizo {

namespace {

const QString title = QStringLiteral("Hand over");

// The button's grey stand-in while the host has not ticked the box or an approval is on its way.
class InertCapsule final : public QWidget
{
public:
    explicit InertCapsule(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("handOverLabel"));
        Styling::textStyle(this, Theme::title);
        // The font has to be set before this line, as the width is measured with it. Rounding up
        // keeps the title from being cut: an advance of 70.3 plus twice 16 gives 103.
        const double width = QFontMetricsF(font()).horizontalAdvance(title) + 2 * padding;
        setFixedSize(static_cast<int>(std::ceil(width)), static_cast<int>(Theme::control));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        QPainterPath capsule;
        // A radius of half the height makes the ends full half circles.
        capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.fillPath(capsule, Theme::fillSubtle);
        p.setPen(Theme::text3);
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, title);
    }

private:
    static constexpr double padding = 16;
};

} // namespace

HandOverButton::HandOverButton(bool ready, std::function<void()> action, QWidget* parent)
    : QWidget(parent), m_button(new StyledButton(ButtonStyles::capsulePrimary, title, this)),
      m_inert(new InertCapsule(this))
{
    setObjectName(QStringLiteral("HandOverButton"));
    m_button->setObjectName(QStringLiteral("handOverButton"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_button);
    layout->addWidget(m_inert);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_button, &StyledButton::clicked, this, [action = std::move(action)] { action(); });
    // Set to the opposite on purpose: setReady returns early when nothing changes, and both
    // widgets would then stay visible after construction.
    m_ready = !ready;
    setReady(ready);
}

void HandOverButton::setReady(bool ready)
{
    if (ready == m_ready)
        return;
    m_ready = ready;
    m_button->setVisible(ready);
    m_inert->setVisible(!ready);
}

} // namespace Zadizo
