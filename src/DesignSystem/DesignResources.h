#pragma once

#include <QString>

#include <optional>

namespace Zadizo {

// Finds the design system's resource bundle: a directory shipped with the program that holds
// Resources/glyph.svg. Installed, it lies in ../share/zadizo beside the program's folder; run from
// the build tree, the library's build folder holds a copy.
class DesignResources
{
public:
    static inline const QString bundleName = QStringLiteral("DedadiRuviVez_DesignSystem.bundle");

    // The places that may hold the bundle, in the order they are tried. Absent ones are skipped.
    struct Candidates
    {
        std::optional<QString> programResources; // <program dir>/../share/zadizo
        std::optional<QString> libraryResources; // where the library was built
        std::optional<QString> programDir;       // the program's own folder
    };

    // The bundle directory, found once per process. A missing bundle stops the process.
    static const QString& bundle();

    // The lookup, for given places: the program's resources first; failing that, every candidate in
    // order. Stops the process when none holds the bundle.
    static QString locate(const Candidates& candidates);
    static Candidates installed();
};

} // namespace Zadizo
