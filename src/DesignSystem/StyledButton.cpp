/*
 * Draws a button from a ButtonLook that is derived again from the style, hover and pressed state
 * each time it is needed. The face is a text, a symbol or a content widget: the first two are
 * painted here, while a content widget sits in a layout and is handed its colour and visibility.
 * Each way of building the button ends in applyMeasures, which sets sizes and then calls
 * lookChanged; hover, press and release call lookChanged alone.
 */
#include "DesignSystem/StyledButton.h"

#include "DesignSystem/Styling.h"
#include "DesignSystem/Symbols.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace Zadizo {

namespace {

// Used for both filling and hit testing, so the clickable shape matches the painted one.
QPainterPath shapePath(const ButtonLook& look, const QRectF& r)
{
    QPainterPath path;
    switch (look.shape) {
    case ButtonLook::Shape::capsule: {
        // Half the shorter side rounds the ends fully: 100 by 32 gets radius 16.
        const double radius = std::min(r.width(), r.height()) / 2.0;
        path.addRoundedRect(r, radius, radius);
        break;
    }
    case ButtonLook::Shape::circle: {
        // The circle takes the shorter side and is centred: in 40 by 32 it is 32 across and starts
        // at x 4.
        const double d = std::min(r.width(), r.height());
        path.addEllipse(QRectF(r.center().x() - d / 2, r.center().y() - d / 2, d, d));
        break;
    }
    case ButtonLook::Shape::roundedRect:
        path.addRoundedRect(r, look.cornerRadius, look.cornerRadius);
        break;
    }
    return path;
}

// Symbols sit at the label font's pixel size, which a point-sized caller font only has once resolved.
int pixelSize(const QFont& font)
{
    // A font set in points reports a pixel size of -1, so the resolved font is asked instead.
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

} // namespace

// The part shared by all kinds of button. It sets no measures, because the face is not known yet;
// the caller must set the face and then call applyMeasures.
StyledButton::StyledButton(Bare, const ButtonStyle& style, QWidget* parent)
    : QAbstractButton(parent), m_style(style)
{
    m_hover = new HoverFlag(this, [this] { lookChanged(); });
    setFocusPolicy(Qt::NoFocus);
    // A press has to reach lookChanged, not just a repaint, because the content widget holds its
    // own palette and visibility.
    connect(this, &QAbstractButton::pressed, this, &StyledButton::lookChanged);
    connect(this, &QAbstractButton::released, this, &StyledButton::lookChanged);
}

StyledButton::~StyledButton()
{
    // Deleted while the button is still whole, since its callback runs lookChanged, which reads
    // this class's members.
    delete m_hover;
}

StyledButton::StyledButton(const ButtonStyle& style, const QString& text, QWidget* parent)
    : StyledButton(Bare{}, style, parent)
{
    m_text = text;
    applyMeasures();
}

StyledButton::StyledButton(const ButtonStyle& style, QWidget* content, QWidget* parent)
    : StyledButton(Bare{}, style, parent)
{
    m_content = content;
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(content);
    // With a fixed width the content keeps its own size in the middle instead of being stretched
    // across.
    if (look().fixedWidth > 0)
        layout->setAlignment(content, Qt::AlignCenter);
    QSizePolicy policy = content->sizePolicy();
    // lookChanged may hide the content, and a layout gives no room to a hidden widget unless its
    // policy retains the size.
    policy.setRetainSizeWhenHidden(true);
    content->setSizePolicy(policy);
    applyMeasures();
}

StyledButton* StyledButton::symbol(const ButtonStyle& style, const QString& symbolName, QWidget* parent)
{
    // A factory, because a constructor would take the same parameter types as the one for a text.
    auto* button = new StyledButton(Bare{}, style, parent);
    button->m_symbol = symbolName;
    button->applyMeasures();
    return button;
}

void StyledButton::setButtonStyle(const ButtonStyle& style)
{
    m_style = style;
    applyMeasures();
}

void StyledButton::setLabel(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The width follows the text when the look fixes none, so the layout is told before the
    // repaint.
    updateGeometry();
    update();
}

ButtonLook StyledButton::look() const
{
    return ButtonLook::of(m_style, hovering(), isDown());
}

void StyledButton::applyMeasures()
{
    // Measures are the same in every state, so hovering and pressing never lay anything out again.
    const ButtonLook look = this->look();
    // For height and fixedWidth, zero or less means that the look sets none.
    const bool fixedHeight = look.height > 0;
    if (auto* l = layout())
        l->setContentsMargins(std::lround(look.insetLeading), 0, std::lround(look.insetTrailing), 0);
    if (look.fixedWidth > 0)
        setFixedWidth(std::lround(look.fixedWidth));
    if (fixedHeight)
        setFixedHeight(std::lround(look.height));
    // Only a content button in the panel-row style without a fixed width may grow; the others stay
    // at their hint's width.
    const bool growsWide =
        m_content && look.fixedWidth <= 0 && std::holds_alternative<PanelRowButtonStyle>(m_style);
    setSizePolicy(growsWide ? QSizePolicy::Preferred : QSizePolicy::Fixed,
                  fixedHeight ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    // Without a text style the content keeps its own font.
    if (m_content && look.textStyle)
        m_content->setFont(Styling::font(*look.textStyle));
    updateGeometry();
    lookChanged();
}

void StyledButton::lookChanged()
{
    const ButtonLook look = this->look();
    if (m_content) {
        QPalette palette = m_content->palette();
        // Labels draw with WindowText and button-like widgets with ButtonText, so both roles get
        // the colour.
        palette.setColor(QPalette::WindowText, look.label);
        palette.setColor(QPalette::ButtonText, look.label);
        m_content->setPalette(palette);
        m_content->setVisible(look.labelVisible);
    }
    update();
}

QFont StyledButton::labelFont(const ButtonLook& look) const
{
    return look.textStyle ? Styling::font(*look.textStyle) : font();
}

QSizeF StyledButton::labelSize(const ButtonLook& look) const
{
    const QFont f = labelFont(look);
    if (!m_symbol.isEmpty()) {
        // The symbol is measured in the symbol font that paintEvent's draw call sizes the same
        // way, not in the label font.
        const QFontMetricsF m(Symbols::font(pixelSize(f)));
        return QSizeF(m.horizontalAdvance(Symbols::character(m_symbol)), m.height());
    }
    const QFontMetricsF m(f);
    return QSizeF(m.horizontalAdvance(m_text), m.height());
}

QSize StyledButton::sizeHint() const
{
    const ButtonLook look = this->look();
    // A content widget's own hint leaves out its fixed size (a 40-point row): take it as a layout would.
    const QSizeF label = m_content ? QSizeF(m_content->sizeHint()
                                                .expandedTo(m_content->minimumSize())
                                                .boundedTo(m_content->maximumSize()))
                                   : labelSize(look);
    // A fixed width already includes the insets. Otherwise a label of 50.3 with insets of 12 and
    // 12 makes 74.3, rounded up to 75 below.
    const double width =
        look.fixedWidth > 0 ? look.fixedWidth : label.width() + look.insetLeading + look.insetTrailing;
    const double height = look.height > 0 ? look.height : label.height();
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

QSize StyledButton::minimumSizeHint() const
{
    // The hint is also the minimum, so a layout does not squeeze a button with a Preferred policy
    // below its label.
    return sizeHint();
}

void StyledButton::paintEvent(QPaintEvent*)
{
    const ButtonLook look = this->look();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    if (look.fill.alpha() > 0)
        p.fillPath(shapePath(look, r), look.fill);
    // A content widget paints itself as a child on top of the fill, so only a text or a symbol is
    // drawn below.
    if (!look.labelVisible || m_content)
        return;
    const QRectF labelRect = r.adjusted(look.insetLeading, 0, -look.insetTrailing, 0);
    const QFont f = labelFont(look);
    if (!m_symbol.isEmpty()) {
        Symbols::draw(p, labelRect, m_symbol, pixelSize(f), look.label);
        return;
    }
    p.setFont(f);
    p.setPen(look.label);
    p.drawText(labelRect, Qt::AlignCenter | Qt::TextSingleLine, m_text);
}

bool StyledButton::hitButton(const QPoint& pos) const
{
    const ButtonLook look = this->look();
    if (!look.hitsShapeOnly)
        return rect().contains(pos);
    // Tests the pixel's centre, not its corner: in a 40 by 40 circle, position 0,0 becomes
    // 0.5,0.5, about 27.6 from the centre and outside the radius of 20, so the click misses.
    return shapePath(look, rect()).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

} // namespace Zadizo
