// Writes the design system's values as CSS custom properties, so the service's pages draw with the same
// colours, radii and code style as the application without a second copy of them. Run by the build.
#include "DesignSystem/Theme.h"

#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {
using namespace Zadizo;

// At most six significant digits without trailing zeros: 12.0 becomes "12px" and 0.5 becomes
// "0.5px".
QString px(double points)
{
    return QString::number(points, 'g', 6) + QStringLiteral("px");
}

// Any weight other than DemiBold and Medium, Bold included, comes out as 400, so a theme that uses
// another one needs a case here.
QString fontWeight(QFont::Weight weight)
{
    return QString::number(weight == QFont::DemiBold ? 600 : weight == QFont::Medium ? 500 : 400);
}
} // namespace

int main(int argc, char** argv)
{
    // Wrong usage exits with 2 and a failed write with 1; either one is an error to the calling
    // build.
    if (argc != 2) {
        std::fprintf(stderr, "usage: zadizo-page-theme OUTPUT.css\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::fprintf(stderr, "zadizo-page-theme: cannot write %s\n", argv[1]);
        return 1;
    }
    QTextStream out(&file);
    const auto colour = [&](const char* name, const QColor& c) {
        out << "  --" << name << ": " << Theme::css(c) << ";\n";
    };
    out << ":root {\n";
    colour("bg-base", Theme::bgBase);
    colour("bg-raised", Theme::bgRaised);
    colour("fill-subtle", Theme::fillSubtle);
    colour("fill-control", Theme::fillControl);
    colour("line-hairline", Theme::lineHairline);
    colour("line-control", Theme::lineControl);
    colour("ink", Theme::ink);
    colour("ink-on-ink", Theme::inkOnInk);
    colour("text1", Theme::text1);
    colour("text2", Theme::text2);
    colour("text3", Theme::text3);
    colour("on", Theme::on);
    colour("on-fill", Theme::onFill);
    colour("stop", Theme::stop);
    out << "  --radius-inset: " << px(Theme::insetRadius) << ";\n";
    out << "  --radius-group: " << px(Theme::groupRadius) << ";\n";
    out << "  --radius-panel: " << px(Theme::controlPanelRadius) << ";\n";
    // The horizontal offset is fixed at 0; the theme supplies the vertical offset, the blur and
    // the colour.
    const Tokens::Shadow card = Theme::shadowCard;
    out << "  --shadow-card: 0 " << px(card.y) << ' ' << px(card.radius) << ' ' << Theme::css(card.color)
        << ";\n";
    // The theme's value is in seconds: 0.2 would be written as 200ms.
    out << "  --fast: " << Theme::fast * 1000 << "ms;\n";
    // Weight, size, then families is the order the CSS `font` shorthand requires. It cannot carry
    // letter spacing, so the tracking gets a property of its own.
    out << "  --code-lg: " << fontWeight(Theme::codeLg.weight) << ' ' << px(Theme::codeLg.size)
        << " \"JetBrains Mono\", ui-monospace, monospace;\n";
    out << "  --code-lg-tracking: " << px(Theme::codeLg.tracking) << ";\n";
    out << "}\n";
    // The stream buffers its text, so without this flush the error check below could run before a
    // full disk had been noticed.
    out.flush();
    return file.error() == QFileDevice::NoError ? 0 : 1;
}
