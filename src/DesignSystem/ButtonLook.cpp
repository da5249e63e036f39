/*
 * Turns a button style and its hover and press state into the values to draw. ButtonLook::of()
 * visits the variant with a Builder, whose overload for the held style fills in a fresh
 * ButtonLook; the capsule buttons start from a shared base. Nothing is stored between calls, so
 * the same input gives the same look. Fields an overload leaves alone keep the defaults from the
 * header, and some of those carry meaning, such as a zero height.
 */
#include "DesignSystem/ButtonLook.h"

#include "DesignSystem/Theme.h"

namespace Zadizo {

namespace {

// Alpha 0, so nothing shows behind the label.
constexpr QColor clear = QColor(QColor::Rgb, 0, 0, 0, 0);

struct CapsuleMeasures
{
    double height;
    double inset;
};

// Large differs from regular in height only; the inset stays 16.
CapsuleMeasures measures(CapsuleSize size)
{
    switch (size) {
    case CapsuleSize::small:
        return {24, 12};
    case CapsuleSize::regular:
        return {28, 16};
    case CapsuleSize::large:
        return {32, 16};
    }
    // Reached only by a value outside the enumerators, which is measured as regular.
    return {28, 16};
}

ButtonLook capsule(CapsuleSize size)
{
    ButtonLook look;
    const CapsuleMeasures m = measures(size);
    look.height = m.height;
    look.insetLeading = look.insetTrailing = m.inset;
    look.textStyle = Theme::title;
    return look;
}

// Needs one overload for each alternative of ButtonStyle; std::visit doesn't compile if one is
// lacking.
struct Builder
{
    bool hovered;
    bool pressed;

    // Hovering changes nothing here; only a press does.
    ButtonLook operator()(const CapsulePrimaryButtonStyle& s) const
    {
        ButtonLook look = capsule(s.size);
        look.label = Theme::inkOnInk;
        look.fill = pressed ? Theme::text2 : Theme::ink;
        return look;
    }

    ButtonLook operator()(const CapsuleSecondaryButtonStyle&) const
    {
        ButtonLook look = capsule(CapsuleSize::regular);
        look.label = Theme::text1;
        // Pressed is tested first, because a button under the pointer is usually hovered and
        // pressed at once.
        look.fill = pressed ? Theme::fillSubtle : hovered ? Theme::lineControl : Theme::fillControl;
        return look;
    }

    ButtonLook operator()(const CapsuleStopButtonStyle& s) const
    {
        ButtonLook look = capsule(s.size);
        look.label = Theme::inkOnInk;
        // Pressed, label and red fill vanish entirely and a grey capsule stands in their place.
        look.fill = pressed ? Theme::text2 : Theme::stop;
        look.labelVisible = !pressed;
        return look;
    }

    ButtonLook operator()(const RowLinkButtonStyle& s) const
    {
        ButtonLook look;
        look.textStyle = Theme::bodyMedium;
        look.height = 28;
        look.insetLeading = look.insetTrailing = 8;
        // Hover and press share one fill; only hover brightens the quiet label below.
        look.fill = hovered || pressed ? Theme::fillSubtle : clear;
        if (s.tone == RowLinkButtonStyle::Tone::stop)
            look.label = Theme::stop;
        else
            look.label = hovered ? Theme::text1 : Theme::text2;
        return look;
    }

    ButtonLook operator()(const RowIconButtonStyle& s) const
    {
        ButtonLook look;
        look.shape = ButtonLook::Shape::circle;
        look.hitsShapeOnly = true;
        // The font only, weight raised: no tracking.
        look.textStyle = Tokens::TextStyle{Theme::bodyMedium.size, Tokens::Weight::semibold, 0, false};
        // Height and width are equal, so the circle's diameter is the style's size, and the insets
        // can stay 0.
        look.height = look.fixedWidth = s.size;
        look.fill = hovered || pressed ? Theme::fillControl : clear;
        using Tone = RowIconButtonStyle::Tone;
        switch (s.tone) {
        case Tone::quiet:
            look.label = Theme::text1;
            break;
        case Tone::link:
            look.label = hovered ? Theme::text1 : Theme::text2;
            break;
        case Tone::remove:
            // The stop colour appears only on hover, while the stop tone below wears it all the
            // time.
            look.label = hovered ? Theme::stop : Theme::text2;
            break;
        case Tone::stop:
            look.label = Theme::stop;
            break;
        }
        return look;
    }

    // Height, width and text style stay unset, so the row takes its label's size and the caller's
    // font.
    ButtonLook operator()(const PanelRowButtonStyle&) const
    {
        ButtonLook look;
        look.shape = ButtonLook::Shape::roundedRect;
        look.cornerRadius = 8;
        look.fill = pressed ? Theme::fillControl : hovered ? Theme::fillSubtle : clear;
        look.label = Theme::text1;
        return look;
    }

    ButtonLook operator()(const StatusPillButtonStyle&) const
    {
        ButtonLook look;
        look.hitsShapeOnly = true;
        look.textStyle = Theme::body;
        look.height = 24;
        look.insetLeading = 8;
        look.insetTrailing = 10;
        look.label = hovered ? Theme::text1 : Theme::text2;
        // At rest the pill keeps a visible fill, unlike the row buttons, which are clear until
        // hovered.
        look.fill = hovered || pressed ? Theme::fillControl : Theme::bgRaised;
        return look;
    }

    ButtonLook operator()(const QRButtonStyle& s) const
    {
        ButtonLook look;
        look.shape = ButtonLook::Shape::roundedRect;
        look.cornerRadius = 8;
        look.hitsShapeOnly = true;
        look.height = 24;
        look.fixedWidth = QRButtonStyle::width;
        // Showing outranks enabled: a button that is showing but disabled still gets the on
        // colours. Hover and press play no part.
        if (s.showing) {
            look.label = Theme::inkOnInk;
            look.fill = Theme::on;
        } else if (s.enabled) {
            look.label = Theme::text1;
            look.fill = Theme::fillControl;
        } else {
            look.label = Theme::text3;
            look.fill = Theme::fillSubtle;
        }
        return look;
    }
};

} // namespace

ButtonLook ButtonLook::of(const ButtonStyle& style, bool hovered, bool pressed)
{
    return std::visit(Builder{hovered, pressed}, style);
}

} // namespace Zadizo
