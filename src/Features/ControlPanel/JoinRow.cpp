/*
 * Fills a row with the join code, the shortened link and a button that puts the code on the venue
 * screen or takes it off. A click goes to the model; render() then reads the showing flag and the
 * deadline back and passes them to the button's face. The face runs its own one-second ticker
 * while the code shows, so the countdown moves on without a render of the row.
 */
#include "Features/ControlPanel/JoinRow.h"

#include "DesignSystem/CopyOnHover.h"
#include "DesignSystem/ElidedText.h"
#include "DesignSystem/FrameTicker.h"
#include "DesignSystem/PlainLabel.h"
#include "DesignSystem/PlainToolTip.h"
#include "DesignSystem/StyledButton.h"
#include "DesignSystem/Styling.h"
#include "DesignSystem/Symbols.h"
#include "DesignSystem/Theme.h"
#include "Features/ControlPanel/ControlPanelModel.h"
#include "Features/Venue/JoinCountdown.h"

#include <QLabel>
#include <QPainter>
#include <QUrl>

#include <chrono>

namespace Zadizo {

namespace {

// The micro size and design, semibold.
constexpr Tokens::TextStyle microSemibold{Theme::micro.size, Tokens::Weight::semibold, Theme::micro.tracking,
                                          Theme::micro.mono};

// The last segment of an address's path as a file system would name it: trailing slashes do not count, and
// a path of slashes alone is "/".
QString lastPathComponent(const QString& path)
{
    // Returned here, since below an empty path would look like one made of slashes and become "/".
    if (path.isEmpty())
        return path;
    qsizetype end = path.size();
    while (end > 0 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    if (end == 0)
        return QStringLiteral("/");
    // For "/join/AB12/" end is 10, the slash before the segment is at 5 and the result is "AB12".
    // With no slash lastIndexOf() gives -1, so the segment starts at 0.
    const qsizetype start = path.lastIndexOf(QLatin1Char('/'), end - 1) + 1;
    return path.mid(start, end - start);
}

} // namespace

// The code button's label: the QR symbol, or the countdown while the code shows, ticking every second on
// the panel's clock.
class JoinButtonFace final : public QWidget
{
public:
    JoinButtonFace(Clock& clock, QWidget* parent = nullptr)
        : QWidget(parent), m_clock(clock), m_ticks(
                                               clock, [this] { refresh(); }, std::chrono::seconds(1))
    {
        // One size for the symbol and the countdown, so the face keeps its width when it switches
        // between them.
        setFixedSize(static_cast<int>(QRButtonStyle::width), 24);
    }

    // until: the code's deadline while it shows.
    void show(bool showing, const std::optional<QDateTime>& until)
    {
        m_until = until;
        // A running ticker is left alone, so repeated renders do not restart its second.
        if (showing && !m_ticks.running())
            m_ticks.start();
        else if (!showing)
            m_ticks.stop();
        // Set before refresh(), which reads it: with false the countdown text becomes empty.
        m_showing = showing;
        refresh();
    }
    QString countdown() const { return m_showing ? m_countdown : QString(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = palette().color(QPalette::WindowText);
        if (!m_showing) {
            Symbols::draw(p, QRectF(rect()), u"qrcode", Theme::title.size, color);
            return;
        }
        // Digits of equal width, so the text stands still as it counts down.
        Styling::textStyle(p, microSemibold);
        p.setPen(color);
        const QFontMetricsF m(p.font());
        const double width = Styling::equalDigitsWidth(p.font(), m_countdown);
        const QPointF baseline((this->width() - width) / 2, (height() - m.height()) / 2 + m.ascent());
        Styling::drawEqualDigits(p, baseline, m_countdown);
    }

private:
    void refresh()
    {
        // Worked out afresh from the deadline and the wall clock, so a late tick does not make the
        // countdown drift.
        const QString text = m_showing ? JoinCountdown::text(m_until, m_clock.wallNow()) : QString();
        // Ticks that leave the text as it was cause no repaint.
        if (text != m_countdown) {
            m_countdown = text;
            update();
        }
    }

    Clock& m_clock;
    FrameTicker m_ticks;
    bool m_showing = false;
    std::optional<QDateTime> m_until;
    QString m_countdown;
};

JoinRow::JoinRow(ControlPanelModel& model, PlainTextClipboard& clipboard, QWidget* parent)
    : PanelRow(Theme::quietRowHeight, Theme::rowGutter, parent), m_model(model)
{
    setObjectName(QStringLiteral("JoinRow"));
    QLabel* join = PlainLabel::make(QStringLiteral("Join:"), microSemibold, Theme::text3);
    join->setContentsMargins(0, 0, 8, 0);
    addWidget(join);

    m_code = PlainLabel::make(QString(), Theme::code, Theme::text2);
    m_code->setObjectName(QStringLiteral("joinCode"));
    m_codeCopy =
        new CopyOnHover(QString(), QStringLiteral("Copy the join code"), m_code, model.clock(), clipboard);
    m_codeCopy->setObjectName(QStringLiteral("copyJoinCode"));
    addWidget(m_codeCopy);

    m_link = new ElidedText(QString(), Theme::body, Theme::text2);
    m_link->setObjectName(QStringLiteral("joinLink"));
    m_linkCopy =
        new CopyOnHover(QString(), QStringLiteral("Copy the join link"), m_link, model.clock(), clipboard);
    m_linkCopy->setObjectName(QStringLiteral("copyJoinLink"));
    addSpacing(8);
    addWidget(m_linkCopy);
    addSpacing(8);
    addStretch();

    m_face = new JoinButtonFace(model.clock());
    m_qrButton = new StyledButton(QRButtonStyle{}, m_face);
    m_qrButton->setObjectName(QStringLiteral("qrButton"));
    addWidget(m_qrButton);
    connect(m_qrButton, &QAbstractButton::clicked, this, [this] {
        if (m_model.joinShowing())
            m_model.hideJoin();
        else
            m_model.showJoin();
    });
}

void JoinRow::render(const PanelState& state)
{
    if (!state.event)
        return;
    m_code->setText(state.event->joinCode);
    m_codeCopy->setValue(state.event->joinCode);
    m_link->setText(shortUrl(state.event->joinUrl));
    // The copy gets the whole address, while the row shows the short form.
    m_linkCopy->setValue(state.event->joinUrl);

    const bool enabled = state.venue.isConnected();
    const bool showing = m_model.joinShowing();
    // The style is replaced just when the look changes. m_look starts as not showing and enabled,
    // so a first render with that look keeps the style from the constructor.
    if (m_look != std::pair(showing, enabled)) {
        m_look = {showing, enabled};
        m_qrButton->setButtonStyle(QRButtonStyle{showing, enabled});
    }
    m_qrButton->setEnabled(enabled);
    // A missing venue screen comes first, even if the code still counts as showing.
    PlainToolTip::set(m_qrButton, !enabled ? QStringLiteral("No venue screen to show the code on")
                                  : showing
                                      ? QStringLiteral("Take the join code off the venue")
                                      : QStringLiteral("Show the join code on the venue for 30 seconds"));
    m_face->show(showing, m_model.joinShowingUntil());
}

QString JoinRow::shortUrl(const QString& joinUrl)
{
    const QUrl url(joinUrl, QUrl::StrictMode);
    // Strict parsing makes a malformed text invalid, so it is shown as it came.
    if (!url.isValid() || url.host().isEmpty())
        return joinUrl;
    return url.host() + QStringLiteral("/…/") + lastPathComponent(url.path(QUrl::FullyDecoded));
}

QString JoinRow::countdown() const
{
    return m_face->countdown();
}

} // namespace Zadizo
