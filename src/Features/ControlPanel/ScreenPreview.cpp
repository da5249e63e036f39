/*
 * Draws the venue screen small in the control panel, or a card in its place while none is
 * connected. ScreenPreview::render() picks between two children that cover the same rectangle:
 * VenueMiniature paints the scene and the join card, NoScreen offers a detected display. The
 * miniature runs a one-second timer on the model's clock while it holds a code; showing it without
 * a code stops the timer. A click in NoScreen goes back through a callback to
 * VenueActions::connect().
 */
#include "Features/ControlPanel/ScreenPreview.h"

#include "DesignSystem/AbsoluteFrameTicker.h"
#include "DesignSystem/OnTag.h"
#include "DesignSystem/PlainLabel.h"
#include "DesignSystem/StyledButton.h"
#include "DesignSystem/Styling.h"
#include "DesignSystem/Symbols.h"
#include "DesignSystem/Theme.h"
#include "Features/ControlPanel/ControlPanelModel.h"
#include "Features/ControlPanel/VenueActions.h"
#include "Features/Venue/JoinCard.h"
#include "Features/Venue/JoinCountdown.h"
#include "Features/Venue/JoinMarkCode.h"
#include "Features/Venue/VenueRoot.h"
#include "Features/Venue/VenueView.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>
#include <functional>

namespace Zadizo {

namespace {

constexpr double cornerRadius = 8;
constexpr int tagPadding = 8;

// The preview's frame, also where it is clipped.
QPainterPath frame()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, ScreenPreview::width, ScreenPreview::height), cornerRadius,
                        cornerRadius);
    return path;
}

QLabel* label(const QString& text, const Tokens::TextStyle& style, const QColor& color, QWidget* parent)
{
    QLabel* l = PlainLabel::make(text, style, color, parent);
    l->setAlignment(Qt::AlignHCenter);
    return l;
}

} // namespace

// The venue picture as the venue window draws it, laid out at the small size and magnified, with the join
// card while the code shows. Its lights and ring stand still; the card's countdown runs.
class VenueMiniature final : public QWidget
{
public:
    VenueMiniature(Clock& clock, QWidget* parent)
        : QWidget(parent), m_clock(clock), m_ticker(new AbsoluteFrameTicker(*this, clock)),
          m_tag(new OnTag(QStringLiteral("Venue screen"), this))
    {
        setObjectName(QStringLiteral("VenueMiniature"));
        m_ticker->setStill(true);
        m_tag->setObjectName(QStringLiteral("venueTag"));
    }
    // The timer's callback captures this, so it must not outlive the widget.
    ~VenueMiniature() override { stopCountdown(); }

    // code: the join card's, absent while no card shows.
    void show(const VenueScene& scene, const std::optional<QString>& code,
              const std::optional<QDateTime>& until)
    {
        // Compared before m_code is overwritten below: the digits are worked out again when the
        // code changes, not on every render.
        if (code != m_code)
            m_digits = JoinMarkCode::digits(code.value_or(QString()));
        m_scene = scene;
        m_code = code;
        m_until = until;
        // At most one timer runs. Showing the same or another code while it runs leaves its beat
        // alone; the new deadline is picked up from m_until at the next tick.
        if (m_code && !m_timer)
            m_timer = m_clock.startTimer(std::chrono::seconds(1), [this] { tick(); });
        else if (!m_code)
            stopCountdown();
        // Set at once, so a new card or a changed deadline does not wait up to a second for the
        // next tick.
        m_countdown = m_code ? JoinCountdown::text(m_until, m_clock.wallNow()) : QString();
        update();
    }
    bool showsJoinCard() const { return m_code.has_value(); }
    const QString& countdown() const { return m_countdown; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const QSize tag = m_tag->sizeHint();
        // Bottom left corner. In a preview 192 high, a tag 20 high would sit at y = 192 - 8 - 20 =
        // 164.
        m_tag->setGeometry(tagPadding, height() - tagPadding - tag.height(), tag.width(), tag.height());
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The clip is set before scaling because frame() is in widget points; set after it, the
        // path would be magnified too and cut nothing at the right and bottom.
        painter.setClipPath(frame());
        // 340 / 228 is about 1.49. The layout height of 129 grows by the same factor to about
        // 192.4, so one scale serves both axes.
        const double scale = ScreenPreview::width / ScreenPreview::layoutWidth;
        painter.scale(scale, scale);
        const QSizeF size(ScreenPreview::layoutWidth, ScreenPreview::layoutHeight);
        const double t = m_ticker->time();
        VenueView::paint(painter, size, m_scene, t);
        if (m_code)
            JoinCard::paint(painter, size, *m_code, m_digits, t, m_countdown);
    }

private:
    void tick()
    {
        // Starts the next second's timer and replaces the id that has just fired, so m_timer stays
        // set while a card shows and stopCountdown() can cancel the pending one.
        m_timer = m_clock.startTimer(std::chrono::seconds(1), [this] { tick(); });
        const QString text = JoinCountdown::text(m_until, m_clock.wallNow());
        // Repaints when the text has changed, so a countdown that stands at the same text costs no
        // drawing.
        if (text != m_countdown) {
            m_countdown = text;
            update();
        }
    }
    void stopCountdown()
    {
        // Zero means no timer is running, so a repeated call does nothing.
        if (m_timer)
            m_clock.stopTimer(m_timer);
        m_timer = 0;
    }

    Clock& m_clock;
    AbsoluteFrameTicker* m_ticker;
    OnTag* m_tag;
    VenueScene m_scene;
    std::optional<QString> m_code;
    JoinMarkCode::Digits m_digits{};
    std::optional<QDateTime> m_until;
    QString m_countdown;
    Clock::TimerId m_timer = 0;
};

// In place of the miniature while no venue screen is connected: what the room sees (nothing, or the
// presenters' "hang tight" while an event runs) and the display to connect, if one is detected.
class NoScreen final : public QWidget
{
public:
    NoScreen(std::function<void(const VenueScreen&)> connect, QWidget* parent)
        : QWidget(parent), m_connect(std::move(connect))
    {
        setObjectName(QStringLiteral("NoScreen"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        // This stretch and the one after the items share the spare height, which centres the
        // column vertically.
        column->addStretch();

        auto* symbol = label(Symbols::character(u"tv.slash"), Theme::clock, Theme::text2, this);
        symbol->setFont(Symbols::font(Theme::clock.size));
        symbol->setContentsMargins(0, 0, 0, 4);
        m_title = label({}, Theme::title, Theme::text1, this);
        m_title->setObjectName(QStringLiteral("noScreenTitle"));
        m_line = label({}, Theme::micro, Theme::text3, this);
        m_line->setObjectName(QStringLiteral("noScreenLine"));
        m_hint = label({}, Theme::bodyMedium, Theme::text2, this);
        m_hint->setObjectName(QStringLiteral("noScreenHint"));
        m_hint->setContentsMargins(0, 8, 0, 0);

        // The button sits in a widget of its own so that hiding the row also takes away the 8
        // points of margin above it.
        m_buttonRow = new QWidget(this);
        auto* buttonLine = new QVBoxLayout(m_buttonRow);
        buttonLine->setContentsMargins(0, 8, 0, 0);
        m_button = new StyledButton(ButtonStyles::capsulePrimary, QString(), m_buttonRow);
        m_button->setObjectName(QStringLiteral("connectButton"));
        buttonLine->addWidget(m_button, 0, Qt::AlignHCenter);
        QObject::connect(m_button, &QAbstractButton::clicked, this, [this] {
            // The button's row is hidden while nothing is detected; the check keeps a click that
            // arrives anyway from reading an empty optional.
            if (m_detected)
                m_connect(*m_detected);
        });

        // The braced list needs a single element type, hence the casts from QLabel*; m_buttonRow
        // is a QWidget* already.
        for (QWidget* item : {static_cast<QWidget*>(symbol), static_cast<QWidget*>(m_title),
                              static_cast<QWidget*>(m_line), static_cast<QWidget*>(m_hint), m_buttonRow})
            column->addWidget(item, 0, Qt::AlignHCenter);
        column->addStretch();
    }

    // lost: an event runs; detected: a display that could carry the venue.
    void show(bool lost, const std::optional<VenueScreen>& detected)
    {
        // Kept for the click handler, which connects the display named in the latest call.
        m_detected = detected;
        m_title->setText(lost ? QStringLiteral("Venue screen lost") : QStringLiteral("No venue screen"));
        m_line->setText(lost ? QStringLiteral("Presenters see “hang tight”")
                             : QStringLiteral("Nothing is showing anywhere yet"));
        m_hint->setText(lost ? QStringLiteral("Select your venue screen here when it's back")
                             : QStringLiteral("Select your venue screen here when it's connected"));
        // Without a detected display the label keeps its former name, which goes unseen because
        // the row is hidden below.
        if (detected)
            m_button->setLabel(QStringLiteral("Connect ") + detected->name);
        // The hint and the button exclude each other: either there is a display to connect, or a
        // line saying to wait for one.
        m_hint->setVisible(!detected);
        m_buttonRow->setVisible(detected.has_value());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(frame(), Theme::fillSubtle);
    }

private:
    std::function<void(const VenueScreen&)> m_connect;
    std::optional<VenueScreen> m_detected;
    QLabel* m_title;
    QLabel* m_line;
    QLabel* m_hint;
    QWidget* m_buttonRow;
    StyledButton* m_button;
};

ScreenPreview::ScreenPreview(ControlPanelModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_miniature(new VenueMiniature(model.clock(), this)),
      m_noScreen(
          new NoScreen([this](const VenueScreen& screen) { VenueActions::connect(m_model, screen); }, this))
{
    setObjectName(QStringLiteral("ScreenPreview"));
    // Qt lays widgets out on whole points; the picture itself is drawn at the exact height.
    const QSize size(int(width), int(std::lround(height)));
    // 340 * 129 / 228 is about 192.37, so the widget becomes 340 by 192 points.
    setFixedSize(size);
    m_miniature->setGeometry(QRect(QPoint(0, 0), size));
    m_noScreen->setGeometry(QRect(QPoint(0, 0), size));
}

// Call this after every change of the panel state or of the join code's showing; apart from the
// miniature's countdown, nothing here refreshes itself.
void ScreenPreview::render(const PanelState& state)
{
    const bool connected = state.venue.isConnected();
    if (connected) {
        // Reading state.event->joinCode below relies on this being false without an event, which
        // is why the event's presence is passed in.
        const bool card =
            VenueRoot::showsJoinCard(state.scene, state.event.has_value(), m_model.joinShowing());
        m_miniature->show(state.scene, card ? std::optional(state.event->joinCode) : std::nullopt,
                          m_model.joinShowingUntil());
    } else {
        const auto* detected = std::get_if<VenueState::Detected>(&state.venue.value());
        m_noScreen->show(state.event.has_value(), detected ? std::optional(detected->screen) : std::nullopt);
        // The hidden miniature still gets the scene, but no code: that stops its timer and empties
        // the countdown, so nothing ticks behind the card.
        m_miniature->show(state.scene, std::nullopt, std::nullopt);
    }
    m_miniature->setVisible(connected);
    m_noScreen->setVisible(!connected);
}

bool ScreenPreview::showsJoinCard() const
{
    // Asks about visibility relative to this widget, so the answer holds even while the panel
    // around it is hidden.
    return m_miniature->isVisibleTo(this) && m_miniature->showsJoinCard();
}

QString ScreenPreview::countdown() const
{
    // Empty while the miniature holds no code.
    return m_miniature->countdown();
}

} // namespace Zadizo
