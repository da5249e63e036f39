/*
 * Hosts the stream model's web view while this widget lives, on a plain ground that shows alone
 * when the page is not a `WebVenuePage`.
 */
#include "VenueStreamView.h"

#include "DesignSystem/Theme.h"
#include "VenueStreamModel.h"
#include "WebVenuePage.h"

#include <QVBoxLayout>
#include <QWebEngineView>

namespace Zadizo {

VenueStreamView::VenueStreamView(VenueStreamModel& stream, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VenueStreamView"));
    QPalette ground = palette();
    ground.setColor(QPalette::Window, Theme::bgBase);
    setPalette(ground);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (auto* page = dynamic_cast<WebVenuePage*>(&stream.view())) {
        m_web = page->widget();
        layout->addWidget(m_web);
        m_web->show();
    }
}

VenueStreamView::~VenueStreamView()
{
    // Qt deletes child widgets with their parent, so the web view is detached before the base
    // destructor runs.
    if (m_web) {
        m_web->hide();
        m_web->setParent(nullptr);
    }
}

} // namespace Zadizo
