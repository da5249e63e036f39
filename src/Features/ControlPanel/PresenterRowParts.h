#pragma once

#include "DesignSystem/KeyedRows.h"
#include "DesignSystem/PanelRow.h"
#include "DesignSystem/StyledButton.h"
#include "Features/ControlPanel/PanelState.h"

#include <QWidget>

#include <functional>
#include <memory>

class QHBoxLayout;

namespace Zadizo {

class ControlPanelModel;
class GripAvatar;
class InitialsAvatar;
class RowTitle;

// What a presenter row shows: the person and the avatar colour the pool gives them.
struct PoolEntry
{
    Presenter presenter;
    qsizetype index = 0;

    friend bool operator==(const PoolEntry&, const PoolEntry&) = default;
};

// The people of one list with the colours the snapshot gives them.
QList<PoolEntry> entriesOf(const QList<Presenter>& people, const PanelState& state);

// Rows of one kind kept by presenter id in `layout`; make() builds a row, setEntry() shows a person on it.
template<class Row>
std::unique_ptr<KeyedRows<PoolEntry, Row>> keyedRows(QBoxLayout& layout, std::function<Row*()> make)
{
    using Rows = KeyedRows<PoolEntry, Row>;
    return std::make_unique<Rows>(
        layout, typename Rows::Hooks{[](const PoolEntry& e) { return e.presenter.id; },
                                     [make = std::move(make)](const PoolEntry&) { return make(); },
                                     [](Row& row, const PoolEntry& e) { row.setEntry(e); }});
}

// The start every presenter's row shares: a compact row with the avatar, 8 points, the shown name; then
// the row's own parts, with a flexible space of at least 8 before the trailing ones.
class PresenterRow : public PanelRow
{
    Q_OBJECT

public:
    enum class Avatar { initials, ghost, grip };

    const Presenter& presenter() const { return m_entry.presenter; }

protected:
    PresenterRow(Avatar avatar, bool dimmed, ControlPanelModel& model, QWidget* parent);

    void addTrailingSpace();
    // Shows the person's initials, colour and name.
    void showPerson(const PoolEntry& entry);
    InitialsAvatar* initials() const { return m_initials; }
    GripAvatar* grip() const { return m_grip; }
    RowTitle* title() const { return m_title; }

    ControlPanelModel& m_model;
    PoolEntry m_entry;

private:
    InitialsAvatar* m_initials = nullptr;
    GripAvatar* m_grip = nullptr;
    RowTitle* m_title;
};

// The status word of a presenter, as the request, queue and search rows say it.
QString statusLabel(const Presenter& presenter);

// One item with room before and after it, shown and hidden together with that room.
class Padded : public QWidget
{
    Q_OBJECT

public:
    Padded(QWidget* item, int leading, int trailing, QWidget* parent = nullptr);

    void setPadding(int leading, int trailing);
    QWidget* item() const { return m_item; }

private:
    QHBoxLayout* m_line;
    QWidget* m_item;
};

// Admits a request to present (also a dismissed one) and empties the search.
void admit(ControlPanelModel& model, const QString& id);

// Puts a presenter who has presented back into the queue: the one `id` names at the click.
StyledButton* requeueButton(ControlPanelModel& model, std::function<QString()> id, QWidget* parent = nullptr);
void setRequeueHelp(StyledButton& button, const Presenter& presenter);

} // namespace Zadizo
