#pragma once

#include "DesignSystem/PlainTextClipboard.h"
#include "Features/ControlPanel/PresenterRowParts.h"

#include <QPointF>

#include <functional>
#include <optional>

namespace Zadizo {

class CrossFade;
class HoverFlag;
class RowStatus;

// A presenter still to come: bring up, copy the join link of an invited one, remove after a confirm step;
// dragged by its body to reorder (the pool decides what the drag does).
class QueueRow : public PresenterRow
{
    Q_OBJECT

public:
    // A press becomes a drag once the pointer has moved this far.
    static constexpr double dragThreshold = 4;

    QueueRow(ControlPanelModel& model, PlainTextClipboard& clipboard, QWidget* parent = nullptr);
    ~QueueRow() override;

    void setEntry(const PoolEntry& entry);

    bool hovering() const;
    bool removing() const { return m_removing; }

    // Drawn on a ground of its own while dragged, so it covers the rows it passes.
    void setLifted(bool lifted);
    bool lifted() const { return m_lifted; }

    // Whether a press on the row may start a drag.
    void setDraggable(bool draggable);
    // The drag's vertical translation so far, on every move once it is recognised.
    std::function<void(double)> dragged;
    // The recognised drag ended.
    std::function<void()> dropped;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    void copyLink();

    PlainTextClipboard& m_clipboard;
    bool m_removing = false;
    bool m_draggable = false;
    bool m_lifted = false;
    // Where the press began, in global coordinates: the row itself moves while it is dragged.
    std::optional<QPointF> m_pressAt;
    bool m_dragging = false;

    HoverFlag* m_hover;
    StyledButton* m_removeIcon;
    Padded* m_removeIconRoom;
    CrossFade* m_trailing;
    StyledButton* m_copyLink;
    RowStatus* m_status;
    Padded* m_statusRoom;
    StyledButton* m_bringUp;
    StyledButton* m_remove;
    StyledButton* m_keep;
};

} // namespace Zadizo
