#pragma once

#include <QString>

namespace Zadizo {

// The fonts the design system draws with, shipped inside the library so that nothing depends on the
// machine's fonts: Inter for text, JetBrains Mono for the monospaced design, Material Icons for symbols.
class DesignFonts
{
public:
    // Registers the shipped fonts with the application's font database; later calls do nothing.
    // Needs a QGuiApplication. True when every font loaded.
    static bool install();

    static QString sansFamily();
    static QString monoFamily();
    static QString symbolFamily();
};

} // namespace Zadizo
