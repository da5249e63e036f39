#pragma once

#include <QColor>
#include <QFont>

// The raw visual vocabulary. Only Theme reads these tables; views take their values from Theme.
namespace Zadizo::Tokens {

// An sRGB colour from components between 0 and 1, built at compile time. QColor keeps 16 bits per
// channel, so the components survive to well below one step of 1/255.
constexpr QColor srgb(double red, double green, double blue, double opacity = 1.0)
{
    const auto channel = [](double v) { return static_cast<ushort>(v * 65535.0 + 0.5); };
    return QColor(QColor::Rgb, channel(opacity), channel(red), channel(green), channel(blue));
}

// A drop shadow; it is always applied with no horizontal offset.
struct Shadow
{
    QColor color;
    double radius; // blur radius, points
    double y;      // vertical offset, points, downwards
};

// Weights as the styles name them.
namespace Weight {
inline constexpr QFont::Weight regular = QFont::Normal;
inline constexpr QFont::Weight medium = QFont::Medium;
inline constexpr QFont::Weight semibold = QFont::DemiBold;
} // namespace Weight

struct TextStyle
{
    double size; // points, drawn as pixels
    QFont::Weight weight;
    double tracking = 0; // extra spacing between characters, points
    bool mono = false;   // the monospaced design of the system font

    // The font of size and weight, in the monospaced design when mono; tracking is not part of it.
    QFont font() const;

    bool operator==(const TextStyle&) const = default;
};

namespace Color {
inline constexpr QColor bgBase = srgb(0, 0, 0, 1);
inline constexpr QColor bgRaised = srgb(0.071, 0.071, 0.071, 1);
inline constexpr QColor fillSubtle = srgb(1, 1, 1, 0.06);
inline constexpr QColor fillControl = srgb(1, 1, 1, 0.10);
inline constexpr QColor lineHairline = srgb(1, 1, 1, 0.08);
inline constexpr QColor lineControl = srgb(1, 1, 1, 0.12);
inline constexpr QColor ink = srgb(0.961, 0.961, 0.953, 1);
inline constexpr QColor ink2 = srgb(0.655, 0.655, 0.655, 1);
inline constexpr QColor ink3 = srgb(0.42, 0.42, 0.42, 1);
inline constexpr QColor inkOnInk = srgb(0, 0, 0, 1);
inline constexpr QColor on = srgb(0.204, 0.827, 0.6, 1);
inline constexpr QColor onFill = srgb(0.204, 0.827, 0.6, 0.16);
inline constexpr QColor stop = srgb(1, 0.353, 0.373, 1);
inline constexpr QColor scrimVenue = srgb(0, 0, 0, 0.8);
inline constexpr QColor lightVenue = srgb(1, 1, 1, 0.04);
inline constexpr QColor avatar1 = srgb(0.369, 0.612, 0.937, 1);
inline constexpr QColor avatar2 = srgb(0.71, 0.514, 0.91, 1);
inline constexpr QColor avatar3 = srgb(0.937, 0.553, 0.663, 1);
inline constexpr QColor avatar4 = srgb(0.486, 0.514, 0.922, 1);
inline constexpr QColor avatar5 = srgb(0.816, 0.498, 0.839, 1);
inline constexpr QColor avatar6 = srgb(0.42, 0.78, 0.839, 1);
} // namespace Color

namespace Space {
inline constexpr double space1 = 4;
inline constexpr double space2 = 8;
inline constexpr double space3 = 12;
inline constexpr double space4 = 16;
inline constexpr double space5 = 20;
inline constexpr double space6 = 24;
inline constexpr double space8 = 32;
inline constexpr double space10 = 40;
inline constexpr double space14 = 56;
} // namespace Space

namespace Size {
// Panel
inline constexpr double panelWidth = 380;
inline constexpr double row = 40;
inline constexpr double rowCompact = 32;
inline constexpr double rowAct = 56;
inline constexpr double rowQuiet = 28;
inline constexpr double controlSm = 24;
inline constexpr double control = 28;
inline constexpr double controlLg = 32;
inline constexpr double avatar = 22;
inline constexpr double avatarAct = 32;
inline constexpr double glyphUi = 16;
inline constexpr double panelQr = 144;
// Venue, laid out for a screen venueFrame wide and scaled to the real width
inline constexpr double venueFrame = 1280;
inline constexpr double venueGlyphHero = 132;
inline constexpr double venueGlyph = 96;
inline constexpr double venueGlyphFooter = 24;
inline constexpr double venueBar = 6;
inline constexpr double venuePill = 52;
inline constexpr double venuePillSm = 44;
inline constexpr double venueJoinMark = 80;
inline constexpr double venueJoinMarkLg = 160;
inline constexpr double venueJoinMarkXl = 320;
inline constexpr double venueLight = 400;
} // namespace Size

namespace Radius {
inline constexpr double radiusSm = 8;
inline constexpr double radiusMd = 12;
inline constexpr double radiusLg = 18;
} // namespace Radius

namespace Duration {
inline constexpr double fast = 0.15;
inline constexpr double base = 0.2;
inline constexpr double slow = 0.3;
inline constexpr double drift = 26;
inline constexpr double driftSlow = 32;
inline constexpr double markBeat = 3;
} // namespace Duration

namespace Shadows {
inline constexpr Shadow panel{srgb(0, 0, 0, 0.5), 30, 24};
inline constexpr Shadow card{srgb(0, 0, 0, 0.5), 16, 12};
} // namespace Shadows

namespace Panel {
inline constexpr TextStyle caption{10, Weight::semibold, 0, false};
inline constexpr TextStyle micro{11, Weight::regular, 0, false};
inline constexpr TextStyle body{12, Weight::regular, 0, false};
inline constexpr TextStyle bodyMedium{12, Weight::medium, 0, false};
inline constexpr TextStyle row{13, Weight::medium, 0, false};
inline constexpr TextStyle title{13, Weight::semibold, 0, false};
inline constexpr TextStyle clock{18, Weight::medium, -0.18, false};
} // namespace Panel

namespace Venue {
inline constexpr TextStyle footer{22, Weight::regular, 0, false};
inline constexpr TextStyle label{22, Weight::medium, 0, false};
inline constexpr TextStyle holding{64, Weight::semibold, -1.92, false};
inline constexpr TextStyle wordmark{112, Weight::semibold, -4.48, false};
} // namespace Venue

namespace Code {
inline constexpr TextStyle code{12, Weight::medium, 1.44, true};
inline constexpr TextStyle codeLg{28, Weight::medium, 6.16, true};
inline constexpr TextStyle codeVenue{44, Weight::medium, 7.04, true};
} // namespace Code

} // namespace Zadizo::Tokens
