#include "Features/Venue/VenueView.h"

#include "App/AppConfig.h"
#include "DesignSystem/AbsoluteFrameTicker.h"
#include "DesignSystem/Glyph.h"
#include "DesignSystem/Theme.h"
#include "Features/Venue/JoinMarkDisc.h"
#include "Features/Venue/LostMark.h"

#include <QCache>
#include <QCoreApplication>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Zadizo {

namespace {

// Lengths in the units of a screen `Theme::venueFrame` wide; each is multiplied by the scale k
// before use, so at k = 0.5 the edge margin is 28.
constexpr double edgeMargin = 56;
constexpr double curtainSpacing = 32;
constexpr double nameAbove = 32;
constexpr double sponsorAbove = 16;
constexpr double pillAbove = 32;
constexpr double joinAbove = 32;
constexpr double joinSpacing = 56;
constexpr double footerSpacing = 16;

// Start and end as fractions of the view's width and height, and the period of one swing back and forth.
struct LightPath
{
    QPointF start;
    QPointF end;
    double period;
};
constexpr LightPath lightPaths[] = {
    {{0.3, 0.35}, {0.6, 0.6}, Theme::drift},
    {{0.75, 0.7}, {0.4, 0.25}, Theme::driftSlow},
};

double scaleFor(QSizeF size)
{
    // Height has no part in the scale, so a wide, flat view can be too short for its content.
    return size.width() / Theme::venueFrame;
}

// One light as an image, by its radius in device pixels: a gradient this large costs more to fill every
// frame than to copy. The two lights share it.
const QImage& lightSprite(int radius)
{
    // Each image costs 1, so up to four radii are kept, which lets views of different sizes
    // alternate without redrawing. The cache owns the images: a returned reference holds until a
    // later insert evicts it, so use it before asking for another radius.
    static QCache<int, QImage> sprites(4);
    if (const QImage* sprite = sprites.object(radius))
        return *sprite;
    auto* sprite = new QImage(2 * radius, 2 * radius, QImage::Format_ARGB32_Premultiplied);
    sprite->fill(Qt::transparent);
    {
        QPainter painter(sprite);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QPointF centre(radius, radius);
        QRadialGradient gradient(centre, radius);
        QColor clear = Theme::lightVenue;
        clear.setAlphaF(0);
        gradient.setColorAt(0, Theme::lightVenue);
        gradient.setColorAt(1, clear);
        painter.setBrush(gradient);
        painter.drawEllipse(centre, radius, radius);
    }
    sprites.insert(radius, sprite);
    return *sprite;
}

// Where each light stands depends only on the clock, so every drawing of a moment agrees.
void paintLights(QPainter& painter, QSizeF size, double k, double t)
{
    const double radius = Theme::venueLight * k;
    const QTransform& transform = painter.worldTransform();
    // The sprite is sized in device pixels so that it is not stretched: a radius of 100 on a
    // device with pixel ratio 2 under a 0.5 scale needs 100 pixels. The larger of the two axis
    // scales is taken, so neither axis is enlarged.
    const double deviceScale =
        (painter.device() ? painter.device()->devicePixelRatioF() : 1.0) *
        std::max(std::hypot(transform.m11(), transform.m12()), std::hypot(transform.m21(), transform.m22()));
    const int pixels = static_cast<int>(std::ceil(radius * deviceScale));
    if (pixels <= 0)
        return;
    const QImage& sprite = lightSprite(pixels);
    for (const LightPath& path : lightPaths) {
        // Runs from 0 to 1 and back over one period. A quarter of the way in it is 0.5, which puts
        // the first light at 0.3 + 0.3 * 0.5 = 0.45 of the width and 0.475 of the height.
        const double o = (1 - std::cos(2 * std::numbers::pi * t / path.period)) / 2;
        const QPointF centre((path.start.x() + (path.end.x() - path.start.x()) * o) * size.width(),
                             (path.start.y() + (path.end.y() - path.start.y()) * o) * size.height());
        painter.drawImage(QRectF(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)), sprite);
    }
}

QString hostText()
{
    return AppConfig::joinSiteHost();
}

VenueView::FooterLayout footerLayout(QSizeF size, double k, bool mark)
{
    const double glyphSide = mark ? Theme::venueGlyphFooter * k : 0;
    // Without the mark its gap goes too, and the host text starts at the margin: a view 1000 wide
    // at k = 1 leaves it 888.
    const double before = mark ? glyphSide + footerSpacing * k : 0;
    const double room = std::max(0.0, size.width() - 2 * edgeMargin * k - before);
    FittedText host = FittedText::fit(hostText(), Theme::venueFooter, k, room, 1, 1);
    // The taller of the two sets the row, whose bottom sits on the margin; the other is centred in
    // it.
    const double rowHeight = std::max(glyphSide, host.size().height());
    const double top = size.height() - edgeMargin * k - rowHeight;
    const double left = edgeMargin * k;
    VenueView::FooterLayout footer;
    if (mark)
        footer.glyph = QRectF(left, top + (rowHeight - glyphSide) / 2, glyphSide, glyphSide);
    const QRectF hostRect(left + before, top + (rowHeight - host.size().height()) / 2, host.size().width(),
                          host.size().height());
    footer.host = {std::move(host), hostRect};
    return footer;
}

void paintFooter(QPainter& painter, const VenueView::FooterLayout& footer)
{
    if (!footer.glyph.isEmpty())
        Glyph::paint(painter, footer.glyph, Theme::text3);
    footer.host.text.draw(painter, footer.host.rect, Qt::AlignLeft | Qt::AlignVCenter, Theme::text3);
}

void paintCurtain(QPainter& painter, QSizeF size, double t)
{
    const VenueView::CurtainLayout l = VenueView::curtainLayout(size);
    paintLights(painter, size, l.k, t);
    Glyph::paint(painter, l.glyph, Theme::ink);
    l.wordmark.text.draw(painter, l.wordmark.rect, Qt::AlignLeft | Qt::AlignVCenter, Theme::ink);
    paintFooter(painter, l.footer);
}

void paintHolding(QPainter& painter, QSizeF size, const VenueScene::Holding& holding,
                  const JoinMarkCode::Digits& digits, double t)
{
    const VenueView::HoldingLayout l = VenueView::holdingLayout(holding, size);
    paintLights(painter, size, l.k, t);
    Glyph::paint(painter, l.glyph, Theme::ink);
    l.name.text.draw(painter, l.name.rect, Qt::AlignHCenter | Qt::AlignTop, Theme::ink);
    if (l.sponsor)
        l.sponsor->text.draw(painter, l.sponsor->rect, Qt::AlignHCenter | Qt::AlignTop, Theme::text2);
    if (l.pill)
        ReconnectingPill::paint(painter, *l.pill, l.pillAt);
    if (l.join) {
        JoinMarkDisc::paint(painter, l.join->disc, digits, t);
        JoinColumn::paint(painter, l.join->column);
    }
    paintFooter(painter, l.footer);
}

void paintScene(QPainter& painter, QSizeF size, const VenueScene& scene, const JoinMarkCode::Digits& digits,
                double t)
{
    // The widget is marked opaque, so this fill must cover all of it or old pixels could stay.
    painter.fillRect(QRectF(QPointF(0, 0), size), Theme::bgBase);
    if (const auto* holding = scene.asHolding()) {
        paintHolding(painter, size, *holding, digits, t);
    } else if (const auto* live = scene.asLivePicture()) {
        const PlacedText name = VenueView::standInLayout(live->name, size);
        name.text.draw(painter, name.rect, Qt::AlignLeft | Qt::AlignVCenter, Theme::ink);
        if (live->lost)
            LostMark::paint(painter, size, live->name);
    } else {
        paintCurtain(painter, size, t);
    }
}

JoinMarkCode::Digits digitsOf(const VenueScene& scene)
{
    // Only a holding screen with a join block has a code; other scenes get the digits of an empty
    // one, which `paintHolding` does not draw.
    const auto* holding = scene.asHolding();
    return JoinMarkCode::digits(holding && holding->join ? holding->join->code : QString());
}

} // namespace

// `m_digits` is built from `m_scene`, which works because the scene is declared before it in the
// class.
VenueView::VenueView(Clock& clock, QWidget* parent)
    : QWidget(parent), m_digits(digitsOf(m_scene)), m_ticker(new AbsoluteFrameTicker(*this, clock))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    follow();
}

void VenueView::setScene(const VenueScene& scene)
{
    if (scene == m_scene)
        return;
    m_scene = scene;
    m_digits = digitsOf(scene);
    follow();
    update();
}

void VenueView::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    follow();
}

double VenueView::time() const
{
    return m_ticker->time();
}

// A live picture's stand-in has nothing that moves.
void VenueView::follow()
{
    m_ticker->setStill(m_compact || m_scene.asLivePicture());
}

void VenueView::paint(QPainter& painter, QSizeF size, const VenueScene& scene, double t)
{
    paintScene(painter, size, scene, digitsOf(scene), t);
}

void VenueView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintScene(painter, QSizeF(size()), m_scene, m_digits, m_ticker->time());
}

VenueView::CurtainLayout VenueView::curtainLayout(QSizeF size)
{
    const double k = scaleFor(size);
    const double glyphSide = Theme::venueGlyphHero * k;
    const double room = std::max(0.0, size.width() - glyphSide - curtainSpacing * k);
    FittedText wordmark = FittedText::fit(QCoreApplication::translate("Curtain", "zadizo"),
                                          Theme::venueWordmark, k, room, 1, 1);
    // Glyph, gap and word are centred as one row: a row 600 wide in a view of 1000 starts at 200.
    // The word's rectangle is measured before the text is moved into the result.
    const double rowWidth = glyphSide + curtainSpacing * k + wordmark.size().width();
    const double left = (size.width() - rowWidth) / 2;
    const double middle = size.height() / 2;
    const QRectF glyph(left, middle - glyphSide / 2, glyphSide, glyphSide);
    const QRectF wordRect(glyph.right() + curtainSpacing * k, middle - wordmark.size().height() / 2,
                          wordmark.size().width(), wordmark.size().height());
    return {k, glyph, {std::move(wordmark), wordRect}, footerLayout(size, k, false)};
}

VenueView::HoldingLayout VenueView::holdingLayout(const VenueScene::Holding& holding, QSizeF size)
{
    const double k = scaleFor(size);
    const double room = std::max(0.0, size.width() - 2 * edgeMargin * k);
    const double centre = size.width() / 2;
    const auto centred = [&](double width, double top, double height) {
        return QRectF(centre - width / 2, top, width, height);
    };

    // The footer hangs from the bottom edge and is complete here, so the shift at the end leaves
    // it out.
    HoldingLayout l{k, {}, {}, {}, {}, {}, {}, footerLayout(size, k, true)};
    // Laid out from 0 down, then moved so the column stands in the middle of the screen.
    double y = 0;
    const double glyphSide = Theme::venueGlyph * k;
    l.glyph = centred(glyphSide, y, glyphSide);
    y += glyphSide + nameAbove * k;

    FittedText name = FittedText::fit(holding.name, Theme::venueHolding, k, room, 2, 0.5);
    l.name.rect = centred(name.size().width(), y, name.size().height());
    l.name.text = std::move(name);
    y = l.name.rect.bottom();

    // Each optional block adds its own gap along with its height, so an absent one leaves no hole.
    if (holding.sponsor) {
        y += sponsorAbove * k;
        FittedText sponsor = FittedText::fit(*holding.sponsor, Theme::venueLabel, k, room, 1, 0.6);
        const QRectF rect = centred(sponsor.size().width(), y, sponsor.size().height());
        l.sponsor = PlacedText{std::move(sponsor), rect};
        y = rect.bottom();
    }
    if (holding.reconnecting) {
        y += pillAbove * k;
        l.pill = ReconnectingPill::layout(*holding.reconnecting, k, ReconnectingPill::Place::onHolding, room);
        l.pillAt = QPointF(centre - l.pill->size.width() / 2, y);
        y += l.pill->size.height();
    }
    if (holding.join) {
        y += joinAbove * k;
        const double side = Theme::venueJoinMarkLg * k;
        // The column is laid out at the origin first, because the pair can be centred only once
        // its real width is known. With a disc of 200, the gap of 56 and a column of 300 at k = 1,
        // the pair is 556 wide: the disc starts 278 left of the centre and the column 22 left of
        // it.
        const double columnRoom = std::max(0.0, room - side - joinSpacing * k);
        JoinColumn::Layout column =
            JoinColumn::layout(holding.join->code, k, QRectF(0, 0, columnRoom, side), false);
        const double width = side + joinSpacing * k + column.rect.width();
        const QRectF disc(centre - width / 2, y, side, side);
        column.moveBy(QPointF(disc.right() + joinSpacing * k, y));
        l.join = JoinBlockLayout{disc, std::move(column)};
        y += side;
    }

    // Here y is the column's full height: 500 in a view of 900 moves everything down by 200. A
    // column taller than the view gets a negative shift and overflows top and bottom alike. A
    // block added above must be moved here too.
    const double shift = (size.height() - y) / 2;
    const auto move = [shift](QRectF& r) { r.translate(0, shift); };
    move(l.glyph);
    move(l.name.rect);
    if (l.sponsor)
        move(l.sponsor->rect);
    l.pillAt.ry() += shift;
    if (l.join) {
        move(l.join->disc);
        l.join->column.moveBy(QPointF(0, shift));
    }
    return l;
}

PlacedText VenueView::standInLayout(const QString& name, QSizeF size)
{
    const double k = scaleFor(size);
    const double room = std::max(0.0, size.width() - 2 * edgeMargin * k);
    FittedText text = FittedText::fit(name, Theme::venueHolding, k, room, 2, 0.5);
    // Takes the full room rather than the text's width, as the name is drawn from the left margin;
    // only the height is centred, so a text 100 high in a view of 900 starts at 400.
    const QRectF rect(edgeMargin * k, (size.height() - text.size().height()) / 2, room, text.size().height());
    return {std::move(text), rect};
}

} // namespace Zadizo
