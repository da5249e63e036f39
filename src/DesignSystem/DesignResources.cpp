/*
 * Picks the first candidate place that holds the design bundle as a directory and returns its
 * absolute, cleaned path. bundle() feeds installed() into locate() once and keeps the answer for
 * the process.
 */
#include "DesignSystem/DesignResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Zadizo {

namespace {

std::optional<QString> open(const std::optional<QString>& place)
{
    // An absent place and one without the bundle both end in nullopt, so the callers simply go on
    // to the next.
    if (!place)
        return std::nullopt;
    const QString path = QDir(*place).filePath(DesignResources::bundleName);
    if (!QFileInfo(path).isDir())
        return std::nullopt;
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The wider lookup, used when the program's resources hold no bundle.
QString module(const DesignResources::Candidates& c)
{
    for (const auto* place : {&c.programResources, &c.libraryResources, &c.programDir}) {
        if (auto found = open(*place))
            return *found;
    }
    qFatal("unable to find bundle named DedadiRuviVez_DesignSystem");
}

} // namespace

QString DesignResources::locate(const Candidates& candidates)
{
    if (auto found = open(candidates.programResources))
        return *found;
    return module(candidates);
}

DesignResources::Candidates DesignResources::installed()
{
    Candidates c;
    const QString programDir = QCoreApplication::applicationDirPath();
    if (!programDir.isEmpty()) {
        c.programResources = QDir(programDir).filePath(QStringLiteral("../share/zadizo"));
        c.programDir = programDir;
    }
#ifdef ZADIZO_DESIGN_BUILD_RESOURCES
    c.libraryResources = QStringLiteral(ZADIZO_DESIGN_BUILD_RESOURCES);
#endif
    return c;
}

const QString& DesignResources::bundle()
{
    // The first call fixes the answer, so it must come after the application object exists:
    // without one applicationDirPath() is empty and both program places stay absent.
    static const QString found = locate(installed());
    return found;
}

} // namespace Zadizo
