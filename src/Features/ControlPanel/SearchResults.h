#pragma once

#include "DesignSystem/KeyedRows.h"
#include "Features/ControlPanel/PresenterRowParts.h"

#include <QWidget>

#include <memory>

namespace Zadizo {

class ControlPanelModel;
class PanelRow;
class RowTitle;
class SearchResultRow;

// The matches of the pool's search on a card of their own, ending in the invitation's row: the refused
// address with its reason, the address to invite, or that nobody matched. It follows the model by itself,
// since it shows in the flyout's window, apart from the pool's tree.
class SearchResults : public QWidget
{
    Q_OBJECT

public:
    explicit SearchResults(ControlPanelModel& model, QWidget* parent = nullptr);
    ~SearchResults() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render();

    ControlPanelModel& m_model;
    std::unique_ptr<KeyedRows<PoolEntry, SearchResultRow>> m_matches;
    PanelRow* m_refused;
    RowTitle* m_refusedTitle;
    PanelRow* m_candidate;
    RowTitle* m_candidateTitle;
    PanelRow* m_nothing;
};

} // namespace Zadizo
