/*
 * Maps raw tokens to the names views use, so a view's meaning for a value can be pointed at
 * another token without touching the view. Several names may share one token and then change
 * together. The values are inline constexpr: they are ready at compile time, have no start-up
 * order to respect, and are one object across all translation units. Only the two colour functions
 * need code elsewhere.
 */
#pragma once

#include "DesignSystem/Tokens.h"

#include <QString>

#include <array>

// The names under which views use the tokens. Nothing else reads Tokens.
namespace Zadizo::Theme {

// Colours
inline constexpr QColor bgBase = Tokens::Color::bgBase;
inline constexpr QColor bgRaised = Tokens::Color::bgRaised;
// Fills and lines are translucent white, so their look depends on what lies beneath: over black,
// 0.06 gives a grey of about 15 out of 255.
inline constexpr QColor fillSubtle = Tokens::Color::fillSubtle;
inline constexpr QColor fillControl = Tokens::Color::fillControl;
inline constexpr QColor lineHairline = Tokens::Color::lineHairline;
inline constexpr QColor lineControl = Tokens::Color::lineControl;
inline constexpr QColor ink = Tokens::Color::ink;
inline constexpr QColor inkOnInk = Tokens::Color::inkOnInk;
// Shares its token with ink, so changing one changes the other.
inline constexpr QColor text1 = Tokens::Color::ink;
inline constexpr QColor text2 = Tokens::Color::ink2;
inline constexpr QColor text3 = Tokens::Color::ink3;
inline constexpr QColor on = Tokens::Color::on;
// The same green as on, at 0.16 opacity.
inline constexpr QColor onFill = Tokens::Color::onFill;
inline constexpr QColor stop = Tokens::Color::stop;
inline constexpr QColor scrimVenue = Tokens::Color::scrimVenue;
inline constexpr QColor lightVenue = Tokens::Color::lightVenue;

// Order matters: avatarColor indexes this array, so moving entries recolours existing positions.
// It reads the length from the array, so with six entries index 7 gives avatar2.
inline constexpr std::array<QColor, 6> avatarPalette{Tokens::Color::avatar1, Tokens::Color::avatar2,
                                                     Tokens::Color::avatar3, Tokens::Color::avatar4,
                                                     Tokens::Color::avatar5, Tokens::Color::avatar6};

// The palette entry for a position in a list; any integer maps into the palette.
QColor avatarColor(long long index);

// Text styles
inline constexpr Tokens::TextStyle caption = Tokens::Panel::caption;
inline constexpr Tokens::TextStyle micro = Tokens::Panel::micro;
inline constexpr Tokens::TextStyle body = Tokens::Panel::body;
// Same size as body, differing only in weight; row and title are likewise paired at 13.
inline constexpr Tokens::TextStyle bodyMedium = Tokens::Panel::bodyMedium;
inline constexpr Tokens::TextStyle row = Tokens::Panel::row;
inline constexpr Tokens::TextStyle title = Tokens::Panel::title;
inline constexpr Tokens::TextStyle clock = Tokens::Panel::clock;
// The code styles are monospaced with wide tracking, which adds to the text's width: 1.44 per
// character at size 12, 6.16 at size 28.
inline constexpr Tokens::TextStyle code = Tokens::Code::code;
inline constexpr Tokens::TextStyle codeLg = Tokens::Code::codeLg;
inline constexpr Tokens::TextStyle codeVenue = Tokens::Code::codeVenue;
// Venue styles are sized for a frame venueFrame wide and need scaling before use: at a width of
// 640 the scale is 0.5 and a size of 22 becomes 11.
inline constexpr Tokens::TextStyle venueFooter = Tokens::Venue::footer;
inline constexpr Tokens::TextStyle venueLabel = Tokens::Venue::label;
inline constexpr Tokens::TextStyle venueHolding = Tokens::Venue::holding;
inline constexpr Tokens::TextStyle venueWordmark = Tokens::Venue::wordmark;

// Shadows
inline constexpr Tokens::Shadow shadowPanel = Tokens::Shadows::panel;
// Softer in reach than shadowPanel: blur 16 and offset 12 against 30 and 24, with the same
// half-opaque black.
inline constexpr Tokens::Shadow shadowCard = Tokens::Shadows::card;

// Spacing
inline constexpr double space1 = Tokens::Space::space1;
inline constexpr double space2 = Tokens::Space::space2;
inline constexpr double space3 = Tokens::Space::space3;
inline constexpr double space4 = Tokens::Space::space4;
inline constexpr double space5 = Tokens::Space::space5;
inline constexpr double space6 = Tokens::Space::space6;
inline constexpr double space8 = Tokens::Space::space8;
inline constexpr double space10 = Tokens::Space::space10;
inline constexpr double space14 = Tokens::Space::space14;
// Padding and rowGutter both read space3 (12), so editing that token moves both.
inline constexpr double panelPadding = Tokens::Space::space3;
inline constexpr double inset = Tokens::Space::space2;
inline constexpr double rowGutter = Tokens::Space::space3;

// Sizes
inline constexpr double controlPanelWidth = Tokens::Size::panelWidth;
inline constexpr double rowHeight = Tokens::Size::row;
inline constexpr double compactRowHeight = Tokens::Size::rowCompact;
// Named differently from its token: this is rowAct, 56, the tallest of the four row heights.
inline constexpr double heroRowHeight = Tokens::Size::rowAct;
inline constexpr double quietRowHeight = Tokens::Size::rowQuiet;
inline constexpr double controlSm = Tokens::Size::controlSm;
inline constexpr double control = Tokens::Size::control;
inline constexpr double controlLg = Tokens::Size::controlLg;
inline constexpr double avatar = Tokens::Size::avatar;
inline constexpr double avatarAct = Tokens::Size::avatarAct;
inline constexpr double glyphUi = Tokens::Size::glyphUi;
inline constexpr double panelQr = Tokens::Size::panelQr;
// The divisor for the venue scale: a view 1920 wide has scale 1.5, which turns venueGlyph from 96
// into 144.
inline constexpr double venueFrame = Tokens::Size::venueFrame;
inline constexpr double venueGlyphHero = Tokens::Size::venueGlyphHero;
inline constexpr double venueGlyph = Tokens::Size::venueGlyph;
inline constexpr double venueGlyphFooter = Tokens::Size::venueGlyphFooter;
inline constexpr double venueBar = Tokens::Size::venueBar;
inline constexpr double venuePill = Tokens::Size::venuePill;
inline constexpr double venuePillSm = Tokens::Size::venuePillSm;
inline constexpr double venueJoinMark = Tokens::Size::venueJoinMark;
inline constexpr double venueJoinMarkLg = Tokens::Size::venueJoinMarkLg;
inline constexpr double venueJoinMarkXl = Tokens::Size::venueJoinMarkXl;
inline constexpr double venueLight = Tokens::Size::venueLight;

// Radii
inline constexpr double controlPanelRadius = Tokens::Radius::radiusLg;
// Radii step down from 18 for the panel to 12 here and 8 for insets.
inline constexpr double groupRadius = Tokens::Radius::radiusMd;
inline constexpr double insetRadius = Tokens::Radius::radiusSm;

// Durations, seconds
inline constexpr double fast = Tokens::Duration::fast;
// Qt animations take milliseconds, so these need multiplying by 1000: 0.2 becomes 200.
inline constexpr double base = Tokens::Duration::base;
inline constexpr double slow = Tokens::Duration::slow;
inline constexpr double drift = Tokens::Duration::drift;
// Slower means a longer duration: 32 seconds against 26 for drift.
inline constexpr double driftSlow = Tokens::Duration::driftSlow;
inline constexpr double markBeat = Tokens::Duration::markBeat;

// "#rrggbb", or "#rrggbbaa" when the colour is translucent (alpha last, unlike QColor::name).
QString css(const QColor& color);

} // namespace Zadizo::Theme
