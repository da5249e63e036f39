/*
 * Hosts one child widget and tells a callback when its wanted size changes: a layout request or a
 * new root leads to reportSize, which drops repeats of the size last sent.
 */
#include "MenuBarShell/SizeTrackingHostingView.h"

#include <QEvent>
#include <QVBoxLayout>

namespace Zadizo {

SizeTrackingHostingView::SizeTrackingHostingView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The host follows the root's size; the layout only fills the host and passes size changes up.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
}

void SizeTrackingHostingView::setRootView(QWidget* root)
{
    if (root == m_root)
        return;
    // Deletion waits for the event loop, so a root can be replaced from within its own signal
    // handler.
    if (m_root)
        m_root->deleteLater();
    m_root = root;
    if (root) {
        root->setParent(this);
        layout()->addWidget(root);
        root->show();
    }
    reportSize();
}

QSize SizeTrackingHostingView::fittingSize(const QWidget& widget, int width)
{
    // A given width comes after the clamping and overrides it: hint 50 with minimum 80 gives 80,
    // but width 60 then gives 60.
    QSize hint = widget.sizeHint().expandedTo(widget.minimumSize()).boundedTo(widget.maximumSize());
    if (width >= 0)
        hint.setWidth(width);
    if (widget.hasHeightForWidth())
        hint.setHeight(widget.heightForWidth(hint.width()));
    return hint.expandedTo(QSize(0, 0));
}

QSize SizeTrackingHostingView::fittingSize() const
{
    return m_root ? fittingSize(*m_root) : QSize(0, 0);
}

void SizeTrackingHostingView::reportSize()
{
    const QSize size = fittingSize();
    if (size == m_lastReported)
        return;
    // Stored before the call, so a callback that leads back here with an unchanged size stops at
    // the comparison.
    m_lastReported = size;
    if (onSizeChange)
        onSizeChange(size);
}

bool SizeTrackingHostingView::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest)
        reportSize();
    return handled;
}

} // namespace Zadizo
