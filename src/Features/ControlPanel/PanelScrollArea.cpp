/*
 * Keeps a scrolling list as high as its rows up to a limit. The vertical size policy is fixed, so
 * the surrounding layout takes the height from sizeHint, and a change of rows or limit has to call
 * updateGeometry to have it read again. Fold rows replace the measured height with one worked out
 * from a row count.
 */
#include "Features/ControlPanel/PanelScrollArea.h"

#include "DesignSystem/Theme.h"

#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace Zadizo {

PanelScrollArea::PanelScrollArea(int limit, QVBoxLayout* rows, QWidget* parent)
    : QScrollArea(parent), m_rows(rows ? rows : new QVBoxLayout), m_limit(limit)
{
    // A scroll area takes focus on a click by default, which would take the caret from the search field.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // setWidget turns on the content widget's background fill, and the content inherits this
    // palette; the transparent colours keep that fill from covering what lies behind the list.
    QPalette clear = palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 16px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(Theme::css(Theme::text3)));

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    content->setLayout(m_rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    setWidget(content);
    content->installEventFilter(this);
}

void PanelScrollArea::setLimit(int limit)
{
    if (limit == m_limit)
        return;
    m_limit = limit;
    updateGeometry();
}

QSize PanelScrollArea::sizeHint() const
{
    const QSize content = widget()->sizeHint();
    // With a limit of 120, rows 90 high give 90 and nothing scrolls, while rows 200 high give 120
    // and the rest scrolls.
    return QSize(content.width(), std::min(content.height(), m_limit));
}

QSize PanelScrollArea::minimumSizeHint() const
{
    // The width may shrink to nothing but the height may not. sizeHint is virtual, so fold rows
    // supply their own height here.
    return QSize(0, sizeHint().height());
}

bool PanelScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    // The rows changed: the area's own height follows.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    // The base class also filters the content widget to keep its scroll bars in step, so the event
    // must go on to it.
    return QScrollArea::eventFilter(watched, event);
}

FoldRows::FoldRows(int visible, QWidget* parent) : PanelScrollArea(0, nullptr, parent), m_visible(visible) {}

void FoldRows::setRows(int rows)
{
    // With 5 visible, 3 rows give three row heights and 8 rows give five. The row height is cut to
    // a whole number before it is multiplied.
    const int height = std::min(rows, m_visible) * static_cast<int>(Theme::compactRowHeight);
    if (height == m_height)
        return;
    m_height = height;
    setLimit(height);
    updateGeometry();
}

QSize FoldRows::sizeHint() const
{
    return QSize(PanelScrollArea::sizeHint().width(), m_height);
}

} // namespace Zadizo
