#pragma once

#include "VenuePage.h"

#include <memory>

class QWebEngineView;

namespace Zadizo {

class PageBridge;

// The receiver page in a web view of its own: black under the page, videos that start without a click, and
// the page's "bridge" message handler carried over a web channel.
class WebVenuePage final : public VenuePage
{
public:
    explicit WebVenuePage(Hooks hooks);
    ~WebVenuePage() override;
    WebVenuePage(const WebVenuePage&) = delete;
    WebVenuePage& operator=(const WebVenuePage&) = delete;

    void load(const QString& html) override;
    void run(const QString& script) override;

    // The view to place in a window; it belongs to this page and outlives any window that shows it.
    QWebEngineView* widget() const { return m_view.get(); }

    static VenuePageFactory factory();

    // Before the QApplication is made: the web engine shares GL contexts with the widgets, and as root it
    // cannot start its sandbox, so only then it runs without.
    static void prepareProcess();

private:
    Hooks m_hooks;
    std::unique_ptr<PageBridge> m_bridge;
    std::unique_ptr<QWebEngineView> m_view;
};

} // namespace Zadizo
