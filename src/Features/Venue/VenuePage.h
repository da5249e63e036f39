#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace Zadizo {

// The web view that holds the venue's receiver page, as the stream model drives it: a page to load, scripts
// to run in it, and what comes back. The model links no web engine; the views give it the real one.
class VenuePage
{
public:
    struct Hooks
    {
        // A load ended; only a successful one makes the page ready.
        std::function<void(bool ok)> loaded;
        // One text the page posted to its bridge.
        std::function<void(const QString& text)> posted;
        // The page's render process ended; the page shows nothing until it is loaded again.
        std::function<void()> gone;
    };

    virtual ~VenuePage() = default;

    // Loads the page's text with no base address.
    virtual void load(const QString& html) = 0;
    // Runs one script in the page's main frame; its result and errors are dropped.
    virtual void run(const QString& script) = 0;
};

using VenuePageFactory = std::function<std::unique_ptr<VenuePage>(VenuePage::Hooks hooks)>;

} // namespace Zadizo
