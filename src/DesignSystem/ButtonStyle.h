/*
 * Describes button looks as plain values: a struct for each look, a variant that holds one of
 * them, and constants for common settings. The struct's type picks the drawing rules, so even an
 * empty struct is a full choice. A new look needs a struct, a place in the variant and an overload
 * in the Builder of ButtonLook.cpp. A default-constructed ButtonStyle holds the variant's first
 * alternative, the regular primary capsule, so reordering the list changes that default.
 */
#pragma once

#include <variant>

namespace Zadizo {

// The looks a panel button can take. Each record holds only the settings of its look; what a button
// shows in a given state is ButtonLook::of(style, hovered, pressed).

enum class CapsuleSize { small, regular, large };

struct CapsulePrimaryButtonStyle
{
    CapsuleSize size = CapsuleSize::regular;
};

// Has no size setting; it is measured as a regular capsule.
struct CapsuleSecondaryButtonStyle
{
};

struct CapsuleStopButtonStyle
{
    CapsuleSize size = CapsuleSize::regular;
};

struct RowLinkButtonStyle
{
    // The stop tone fixes the label colour, while quiet lets it change on hover.
    enum class Tone { quiet, stop };
    Tone tone = Tone::quiet;
};

struct RowIconButtonStyle
{
    // Tones differ in label colour only; the circle's fill follows hover and press alike.
    enum class Tone { quiet, link, remove, stop };
    Tone tone = Tone::quiet;
    // Both height and width, so the diameter of the circle.
    double size = 24;
};

struct PanelRowButtonStyle
{
};

struct StatusPillButtonStyle
{
};

struct QRButtonStyle
{
    static constexpr double width = 34;
    // While true, enabled no longer affects the colours.
    bool showing = false;
    bool enabled = true;
};

using ButtonStyle = std::variant<CapsulePrimaryButtonStyle, CapsuleSecondaryButtonStyle,
                                 CapsuleStopButtonStyle, RowLinkButtonStyle, RowIconButtonStyle,
                                 PanelRowButtonStyle, StatusPillButtonStyle, QRButtonStyle>;

// The named styles callers pick from.
namespace ButtonStyles {
inline constexpr ButtonStyle capsulePrimary = CapsulePrimaryButtonStyle{CapsuleSize::regular};
inline constexpr ButtonStyle capsulePrimarySmall = CapsulePrimaryButtonStyle{CapsuleSize::small};
inline constexpr ButtonStyle capsulePrimaryLarge = CapsulePrimaryButtonStyle{CapsuleSize::large};
inline constexpr ButtonStyle capsuleSecondary = CapsuleSecondaryButtonStyle{};
inline constexpr ButtonStyle capsuleStop = CapsuleStopButtonStyle{CapsuleSize::regular};
inline constexpr ButtonStyle capsuleStopSmall = CapsuleStopButtonStyle{CapsuleSize::small};
inline constexpr ButtonStyle rowLink = RowLinkButtonStyle{RowLinkButtonStyle::Tone::quiet};
inline constexpr ButtonStyle rowLinkStop = RowLinkButtonStyle{RowLinkButtonStyle::Tone::stop};
inline constexpr ButtonStyle rowIcon = RowIconButtonStyle{RowIconButtonStyle::Tone::quiet, 24};
inline constexpr ButtonStyle rowIconLink = RowIconButtonStyle{RowIconButtonStyle::Tone::link, 24};
// Differs from rowIconLink only in its diameter, 28 instead of 24.
inline constexpr ButtonStyle rowIconLinkLarge = RowIconButtonStyle{RowIconButtonStyle::Tone::link, 28};
inline constexpr ButtonStyle rowIconRemove = RowIconButtonStyle{RowIconButtonStyle::Tone::remove, 24};
inline constexpr ButtonStyle rowIconStop = RowIconButtonStyle{RowIconButtonStyle::Tone::stop, 28};
inline constexpr ButtonStyle panelRow = PanelRowButtonStyle{};
inline constexpr ButtonStyle statusPill = StatusPillButtonStyle{};
} // namespace ButtonStyles

} // namespace Zadizo
