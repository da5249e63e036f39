#include "DesignSystem/CopyOnHover.h"

#include "DesignSystem/PlainTextClipboard.h"
#include "DesignSystem/PlainToolTip.h"
#include "DesignSystem/Styling.h"
#include "DesignSystem/Symbols.h"
#include "DesignSystem/Theme.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <memory>

namespace Zadizo {

CopyOnHover::CopyOnHover(const QString& value, const QString& help, QWidget* content, Clock& clock,
                         PlainTextClipboard& clipboard, QWidget* parent)
    : QAbstractButton(parent), m_value(value), m_content(content), m_clock(clock), m_clipboard(clipboard),
      m_hover(new HoverFlag(this, [this] { refresh(); }))
{
    setFocusPolicy(Qt::NoFocus);
    // Children of a button take ButtonText for their text; the content keeps the colours it was given.
    setBackgroundRole(QPalette::Window);
    PlainToolTip::set(this, help);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    // Hidden content keeps its place, so the button never changes size.
    QSizePolicy policy = content->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    content->setSizePolicy(policy);
    connect(this, &QAbstractButton::clicked, this, &CopyOnHover::copy);
}

CopyOnHover::~CopyOnHover()
{
    delete m_hover;
    for (Clock::TimerId id : m_timers)
        m_clock.stopTimer(id);
}

void CopyOnHover::setHelp(const QString& help)
{
    PlainToolTip::set(this, help);
}

CopyOnHover::Shows CopyOnHover::shows() const
{
    if (m_copied)
        return Shows::copied;
    return hovering() ? Shows::copySymbol : Shows::content;
}

void CopyOnHover::copy()
{
    // "Copied" only for a copy that really happened; a failed write leaves the copy symbol up.
    if (!m_clipboard.put(m_value))
        return;
    m_copied = true;
    refresh();
    // Every copy runs its own timer and the first to end clears the feedback.
    const auto delay =
        std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(feedbackSeconds));
    auto id = std::make_shared<Clock::TimerId>(0);
    *id = m_clock.startTimer(delay, [this, id] {
        std::erase(m_timers, *id);
        m_copied = false;
        refresh();
    });
    m_timers.push_back(*id);
}

void CopyOnHover::refresh()
{
    m_content->setVisible(shows() == Shows::content);
    update();
}

QSize CopyOnHover::sizeHint() const
{
    return m_content->sizeHint();
}

QSize CopyOnHover::minimumSizeHint() const
{
    return m_content->minimumSizeHint();
}

void CopyOnHover::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    switch (shows()) {
    case Shows::content:
        break;
    case Shows::copySymbol:
        Symbols::draw(p, QRectF(rect()), u"doc.on.doc", Theme::bodyMedium.size, Theme::text1);
        break;
    case Shows::copied:
        Styling::textStyle(p, Theme::caption);
        p.setPen(Theme::text1);
        p.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, tr("Copied"));
        break;
    }
}

} // namespace Zadizo
