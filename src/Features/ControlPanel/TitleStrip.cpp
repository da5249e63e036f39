/*
 * Lays out one fixed-height strip with an elided event name, a stretching gap and the venue pill,
 * then fills it from the PanelState passed to render. The name stays hidden until a state carries
 * an event, while the pill decides for itself what to show.
 */
#include "Features/ControlPanel/TitleStrip.h"

#include "DesignSystem/ElidedText.h"
#include "DesignSystem/Theme.h"
#include "Features/ControlPanel/PanelState.h"
#include "Features/ControlPanel/VenueStatusPill.h"

#include <QHBoxLayout>

#include <cmath>

namespace Zadizo {

TitleStrip::TitleStrip(ControlPanelModel& model, double controlsWidth, QWidget* parent)
    : QWidget(parent), m_name(new ElidedText(QString(), Theme::body, Theme::text2, this)),
      m_pill(new VenueStatusPill(model, this))
{
    setObjectName(QStringLiteral("TitleStrip"));
    m_name->setObjectName(QStringLiteral("eventName"));
    setFixedHeight(height);
    auto* line = new QHBoxLayout(this);
    // Keeps the name 8 clear of the window's buttons, rounded to whole pixels: a controlsWidth of
    // 69.6 gives a margin of 78.
    line->setContentsMargins(static_cast<int>(std::lround(controlsWidth + 8)), 0, 12, 0);
    line->setSpacing(8);
    line->addWidget(m_name);
    // At least 8 between the name and the pill, besides the spacing.
    line->addItem(new QSpacerItem(8, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    line->addWidget(m_pill, 0, Qt::AlignVCenter);
    m_name->hide();
}

void TitleStrip::render(const PanelState& state)
{
    m_name->setVisible(state.event.has_value());
    if (state.event)
        m_name->setText(state.event->name);
    m_pill->render(state);
}

} // namespace Zadizo
