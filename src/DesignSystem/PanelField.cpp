/*
 * Draws a capsule around a frameless line edit and can shake both sideways. The line edit handles
 * typing, and its signals are passed on; an event filter on it catches Escape and focus changes. A
 * new shake number starts a swing: the ticker calls frame(), which places the editor again and
 * repaints, and both the editor and the capsule take their position from capsuleRect(). Once the
 * swing time is over, frame() stops the ticker.
 */
#include "DesignSystem/PanelField.h"

#include "DesignSystem/DrawingMargins.h"
#include "DesignSystem/Styling.h"
#include "DesignSystem/Theme.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include <chrono>
#include <cmath>
#include <numbers>

namespace Zadizo {

namespace {
constexpr double textInset = 12;
// QLineEdit keeps 2 pixels between its edge and the text of its own.
constexpr double editorOwnMargin = 2;
// The furthest the capsule moves to either side, in points.
constexpr double amplitude = 8;
} // namespace

PanelField::PanelField(const QString& placeholder, bool autofocus, bool isInline, Clock& clock,
                       QWidget* parent)
    : QWidget(parent), m_editor(new QLineEdit(this)), m_clock(clock), m_autofocus(autofocus),
      m_frames(clock, [this] { frame(); })
{
    m_editor->setFrame(false);
    m_editor->setPlaceholderText(placeholder);
    Styling::textStyle(m_editor, Theme::row);
    QPalette palette = m_editor->palette();
    // Lets the capsule painted by this widget show through the editor.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Theme::text1);
    palette.setColor(QPalette::PlaceholderText, Theme::text3);
    m_editor->setPalette(palette);
    m_editor->setTextMargins(0, 0, 0, 0);
    m_editor->installEventFilter(this);
    // Unlike textChanged, textEdited is not sent for setText(), so a text set by code is not
    // reported back as typing.
    connect(m_editor, &QLineEdit::textEdited, this, &PanelField::textEdited);
    connect(m_editor, &QLineEdit::returnPressed, this, &PanelField::submitted);
    // Giving focus to the field gives it to the editor.
    setFocusProxy(m_editor);
    // Qt focuses the first tab-focusable widget of a window that becomes active; a field that should
    // not take focus by itself takes it only from a click.
    if (!autofocus)
        m_editor->setFocusPolicy(Qt::ClickFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(static_cast<int>(height));
    // Both kinds are drawn with the margins; only a free-standing field counts them in its layout size.
    if (isInline)
        DrawingMargins::reserve(this, QMargins(static_cast<int>(margin), 0, static_cast<int>(margin), 0));
}

void PanelField::setPlaceholder(const QString& placeholder)
{
    m_editor->setPlaceholderText(placeholder);
}

QString PanelField::text() const
{
    return m_editor->text();
}

void PanelField::setText(const QString& text)
{
    // QLineEdit's setText() moves the cursor to the end and drops the undo history, so an equal
    // text is left alone.
    if (m_editor->text() != text)
        m_editor->setText(text);
}

bool PanelField::focused() const
{
    return m_editor->hasFocus();
}

double PanelField::shakeShiftAt(double value)
{
    // Three full swings for each step of 1, and no shift at whole numbers, where the field rests.
    // A value of 1/12 gives 8 to the right and 1/4 gives 8 to the left.
    return std::sin(value * std::numbers::pi * 6) * amplitude;
}

double PanelField::animatedValue() const
{
    if (!m_swingStart)
        return static_cast<double>(m_shake);
    const double t = std::chrono::duration<double>(m_clock.now() - *m_swingStart).count() / shakeSeconds;
    if (t >= 1)
        return static_cast<double>(m_shake);
    // Goes evenly from m_from to the new number: from 0 to 1, a quarter of the time gives 0.25. A
    // negative time counts as the start.
    return m_from + (static_cast<double>(m_shake) - m_from) * std::max(0.0, t);
}

double PanelField::shakeShift() const
{
    return shakeShiftAt(animatedValue());
}

void PanelField::setShake(std::int64_t shake)
{
    if (shake == m_shake)
        return;
    // Read before m_shake and the start time change, so that a shake arriving in mid-swing goes on
    // from the value reached: at 0.5 of the way to 1, a new number 2 runs from 0.5 to 2 without a
    // jump.
    m_from = animatedValue();
    m_shake = shake;
    m_swingStart = m_clock.now();
    m_frames.start();
    placeEditor();
}

void PanelField::frame()
{
    if (m_swingStart && m_clock.now() - *m_swingStart >= std::chrono::duration<double>(shakeSeconds)) {
        // The placeEditor() call after this one draws the field at rest, as no further frame will
        // come.
        m_swingStart.reset();
        m_frames.stop();
    }
    placeEditor();
}

QRectF PanelField::capsuleRect() const
{
    // The margins on both sides are the room in which the shift moves the capsule.
    return QRectF(margin + shakeShift(), 0, width() - 2 * margin, height);
}

void PanelField::placeEditor()
{
    const QRectF capsule = capsuleRect();
    // The editor starts 10 inside the capsule and adds 2 of its own, which puts the text at 12.
    const double inset = textInset - editorOwnMargin;
    m_editor->setGeometry(capsule.adjusted(inset, 0, -inset, 0).toRect());
    update();
}

QSize PanelField::sizeHint() const
{
    return QSize(static_cast<int>(Theme::controlPanelWidth), static_cast<int>(height));
}

// Room for the margins and text insets alone, with none for the text.
QSize PanelField::minimumSizeHint() const
{
    return QSize(static_cast<int>(2 * margin + 2 * textInset), static_cast<int>(height));
}

void PanelField::resizeEvent(QResizeEvent* event)
{
    placeEditor();
    QWidget::resizeEvent(event);
}

void PanelField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs on every show, so a field that is hidden and shown again takes the focus again.
    if (m_autofocus)
        m_editor->setFocus(Qt::OtherFocusReason);
}

bool PanelField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // The editor gets the focus event, but the border colour that depends on it is painted
            // here.
            update();
            break;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                Q_EMIT cancelled();
                // Consumes Escape, so neither the editor nor a parent such as a dialog acts on it
                // too.
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PanelField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = capsuleRect();
    QPainterPath ground;
    // A radius of half the height makes both ends full half circles.
    ground.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    p.fillPath(ground, Theme::bgBase);
    // The border lies inside the capsule.
    const QRectF edge = capsule.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(focused() ? Theme::text3 : Theme::lineControl, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(edge, edge.height() / 2, edge.height() / 2);
}

} // namespace Zadizo
