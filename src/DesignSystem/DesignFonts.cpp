#include "DesignSystem/DesignFonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

namespace Zadizo {

namespace {

struct Registered
{
    bool complete = false;
    QString sans = QStringLiteral("Inter");
    QString mono = QStringLiteral("JetBrains Mono");
    QString symbols = QStringLiteral("Material Icons");
};

// Family of the first file of a group that loads; the fallback name stays when none does.
bool addGroup(const QStringList& files, QString& family)
{
    bool all = true;
    bool first = true;
    for (const QString& file : files) {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/zadizo/fonts/") + file);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            all = false;
            continue;
        }
        if (first)
            family = families.first();
        first = false;
    }
    return all;
}

// Used on the main thread. Without an application there is no font database yet: nothing is kept, so
// the first call after the application exists registers.
Registered& registered()
{
    static Registered r;
    static bool done = false;
    if (done || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return r;
    done = true;
    const bool sans = addGroup({QStringLiteral("Inter-Regular.otf"), QStringLiteral("Inter-Medium.otf"),
                                QStringLiteral("Inter-SemiBold.otf")},
                               r.sans);
    const bool mono =
        addGroup({QStringLiteral("JetBrainsMono-Regular.ttf"), QStringLiteral("JetBrainsMono-Medium.ttf"),
                  QStringLiteral("JetBrainsMono-SemiBold.ttf")},
                 r.mono);
    const bool symbols = addGroup({QStringLiteral("MaterialIcons-Regular.ttf")}, r.symbols);
    r.complete = sans && mono && symbols;
    return r;
}

} // namespace

bool DesignFonts::install()
{
    return registered().complete;
}

QString DesignFonts::sansFamily()
{
    return registered().sans;
}

QString DesignFonts::monoFamily()
{
    return registered().mono;
}

QString DesignFonts::symbolFamily()
{
    return registered().symbols;
}

} // namespace Zadizo
