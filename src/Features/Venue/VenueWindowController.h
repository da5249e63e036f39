#pragma once

#include "Core/Displays.h"

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace Zadizo {

// The black window that covers the venue display and holds the venue's content. It lets clicks through,
// stays on top on every desktop and stays out of the task bar. Main thread only.
class VenueWindowController final
{
public:
    // makeContent is called once for each window made, and the window owns what it returns.
    VenueWindowController(Displays& displays, std::function<QWidget*()> makeContent);
    ~VenueWindowController();
    VenueWindowController(const VenueWindowController&) = delete;
    VenueWindowController& operator=(const VenueWindowController&) = delete;

    // Puts the window on the display, or drops it when there is none, no screen shows it or it is not safe.
    // alone: the venue holds the only screen; the window is raised above ours and the pointer parked in the
    // display's bottom-right corner, out of the picture.
    void sync(std::optional<DisplayID> id, bool alone);

    QWidget* window() const;

    // Marks a widget that lives beyond the window (the page's web view, the capture view): dropping the
    // window takes it out first, hidden and without a parent, so it is not destroyed with the window.
    static void keepAcrossDrops(QWidget& widget);

private:
    void drop();
    void create();

    Displays& m_displays;
    std::function<QWidget*()> m_makeContent;
    std::unique_ptr<QWidget> m_window;
};

} // namespace Zadizo
