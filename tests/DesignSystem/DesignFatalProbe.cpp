// Runs one resource lookup or drawing in a process of its own, so that tests can watch it stop.
//   DesignFatalProbe bundle <program resources> <library resources> <program dir>   ("-" for absent)
//   DesignFatalProbe glyph <bundle dir>
//   DesignFatalProbe symbol <name>
#include "DesignSystem/BrandAsset.h"
#include "DesignSystem/DesignResources.h"
#include "DesignSystem/Symbols.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

using namespace Zadizo;

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    if (args.size() == 5 && args[1] == QLatin1String("bundle")) {
        const auto place = [](const QString& arg) {
            return arg == QLatin1String("-") ? std::nullopt : std::optional<QString>(arg);
        };
        out << DesignResources::locate({place(args[2]), place(args[3]), place(args[4])}) << "\n";
        return 0;
    }
    if (args.size() == 3 && args[1] == QLatin1String("glyph")) {
        out << BrandAsset::glyphFrom(args[2], QSize(16, 16)).width() << "\n";
        return 0;
    }
    if (args.size() == 3 && args[1] == QLatin1String("symbol")) {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        Symbols::draw(painter, QRectF(0, 0, 32, 32), args[2], 12, Qt::white);
        out << "drawn\n";
        return 0;
    }
    return 2;
}
