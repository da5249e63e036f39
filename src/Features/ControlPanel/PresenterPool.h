#pragma once

#include "DesignSystem/KeyedRows.h"
#include "DesignSystem/PanelGroup.h"
#include "DesignSystem/PlainTextClipboard.h"
#include "Features/ControlPanel/PresenterRowParts.h"
#include "Features/ControlPanel/QueueDrag.h"
#include "MenuBarShell/PanelFlyoutAction.h"

#include <QPointer>
#include <QRect>

#include <memory>
#include <optional>

namespace Zadizo {

class ControlPanelModel;
class DismissedRow;
class FoldRow;
class FoldRows;
class HostRow;
class InsertionLine;
class PanelField;
class PanelRow;
class PanelScrollArea;
class PresentedRow;
class QueueRow;
class RequestRow;
class SearchResults;

// The event's people under the search and invite field: the host, who has presented, the queue (dragged to
// reorder), the requests to present and the dismissed ones. The field's matches hang under it in the
// panel's flyout, or lie over the pool where there is none.
class PresenterPool : public PanelGroup
{
    Q_OBJECT

public:
    static constexpr int queueLimit = 168;
    static constexpr int foldRowsVisible = 3;

    // flyout: the panel's, where the matches hang under the field; without one they lie over the pool.
    PresenterPool(ControlPanelModel& model, std::optional<PanelFlyoutAction> flyout,
                  PlainTextClipboard& clipboard = PlainTextClipboard::system(), QWidget* parent = nullptr);
    ~PresenterPool() override;

    // Reads the model's field, fold and invitation state besides the snapshot.
    void render(const PanelState& state);

    const std::optional<QueueDrag>& drag() const { return m_drag; }
    // The field's row in the panel's root view; empty until it shows.
    QRect fieldFrame() const { return m_fieldFrame; }
    PanelField* field() const { return m_field; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncFlyout();
    void measureFieldFrame();
    void watchFieldFrame();
    void placeQueue();
    void placeInlineResults();
    void dragged(const QueueRow& row, double offset);
    void dropped(const QueueRow& row);

    ControlPanelModel& m_model;
    std::optional<PanelFlyoutAction> m_flyout;
    std::optional<QueueDrag> m_drag;
    QRect m_fieldFrame;
    // The search text the flyout was last shown or hidden for.
    std::optional<QString> m_syncedSearch;
    // The queue as the last render saw it.
    QList<Presenter> m_queue;
    bool m_refocusField = false;

    PanelRow* m_fieldRow = nullptr;
    PanelField* m_field = nullptr;
    QWidget* m_stack = nullptr;
    HostRow* m_host = nullptr;
    QWidget* m_presentedEmpty = nullptr;
    FoldRow* m_presentedFold = nullptr;
    QWidget* m_presentedList = nullptr;
    QWidget* m_presentedEnd = nullptr;
    PanelScrollArea* m_queueArea = nullptr;
    InsertionLine* m_insertion = nullptr;
    FoldRow* m_requestsFold = nullptr;
    FoldRows* m_requestList = nullptr;
    FoldRow* m_dismissedFold = nullptr;
    FoldRows* m_dismissedList = nullptr;
    SearchResults* m_inlineResults = nullptr;

    std::unique_ptr<KeyedRows<PoolEntry, PresentedRow>> m_presented;
    std::unique_ptr<KeyedRows<PoolEntry, QueueRow>> m_queueRows;
    std::unique_ptr<KeyedRows<PoolEntry, RequestRow>> m_requests;
    std::unique_ptr<KeyedRows<PoolEntry, DismissedRow>> m_dismissed;
};

} // namespace Zadizo
