/*
 * Paints the rounded fill and optional border, and keeps the content at its own set size instead
 * of stretching it to the surface. Content, anchor, content size and surface size all feed
 * placeContent, which runs again whenever one of them is set or changes, so the setters may come
 * in any order.
 */
#include "MenuBarShell/PanelSurfaceView.h"

#include <QPainter>
#include <QPainterPath>

namespace Zadizo {

PanelSurfaceView::PanelSurfaceView(const PanelStyle& style, QWidget* parent) : QWidget(parent), m_style(style)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void PanelSurfaceView::setContent(QWidget* content)
{
    m_content = content;
    content->setParent(this);
    placeContent();
}

void PanelSurfaceView::setAnchorTop(bool top)
{
    m_anchorTop = top;
    placeContent();
}

void PanelSurfaceView::setContentSize(const QSize& size)
{
    m_contentSize = size;
    placeContent();
}

void PanelSurfaceView::placeContent()
{
    if (!m_content)
        return;
    // Negative while the surface is shorter than bottom-held content: 300 against 500 gives -200,
    // clipping the top.
    const int y = m_anchorTop ? 0 : height() - m_contentSize.height();
    m_content->setGeometry(0, y, m_contentSize.width(), m_contentSize.height());
}

void PanelSurfaceView::resizeEvent(QResizeEvent*)
{
    placeContent();
}

void PanelSurfaceView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path, so half its width is kept inside the widget.
    const double inset = m_style.edge ? m_style.edgeWidth / 2 : 0;
    const QRectF shape = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(shape, m_style.cornerRadius, m_style.cornerRadius);
    painter.fillPath(path, m_style.fill);
    if (m_style.edge && m_style.edgeWidth > 0) {
        painter.setPen(QPen(*m_style.edge, m_style.edgeWidth));
        painter.drawPath(path);
    }
}

} // namespace Zadizo
