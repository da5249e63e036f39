#pragma once

#include "MenuBarShell/PanelStyle.h"

#include <QWidget>

namespace Zadizo {

// The panel's rounded surface. It holds the hosted content at its top or bottom edge, so that while the
// window's height animates the content stays with the edge that does not move.
class PanelSurfaceView : public QWidget
{
    Q_OBJECT

public:
    PanelSurfaceView(const PanelStyle& style, QWidget* parent = nullptr);

    void setContent(QWidget* content);
    void setAnchorTop(bool top);
    // The content's frame inside the surface.
    void setContentSize(const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeContent();

    PanelStyle m_style;
    QWidget* m_content = nullptr;
    QSize m_contentSize{0, 0};
    bool m_anchorTop = true;
};

} // namespace Zadizo
