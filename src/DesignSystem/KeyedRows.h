#pragma once

#include <QBoxLayout>
#include <QHash>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace Zadizo {

// The rows of a list that comes from snapshots, kept by id. A row whose id stays keeps its widget, so
// hover, a drag in progress, keyboard focus and a half-done confirm survive every snapshot; a new id gets
// a new row, a gone id loses its row, the order follows the data (rows are moved, never remade) and only
// a row whose value changed is applied again. The layout holds these rows and nothing else.
template<class Value, class Row = QWidget> class KeyedRows
{
public:
    struct Hooks
    {
        std::function<QString(const Value&)> id;
        // A row for an id seen for the first time; apply() follows at once.
        std::function<Row*(const Value&)> make;
        // Shows a value on its row: once after make(), then on every change of the value.
        std::function<void(Row&, const Value&)> apply;
    };

    KeyedRows(QBoxLayout& layout, Hooks hooks) : m_layout(layout), m_hooks(std::move(hooks)) {}
    KeyedRows(const KeyedRows&) = delete;
    KeyedRows& operator=(const KeyedRows&) = delete;

    // Takes the list in its new order. A repeated id keeps its first place; later copies are dropped.
    template<class Range> void update(const Range& values)
    {
        std::vector<QString> order;
        QSet<QString> seen;
        for (const Value& value : values) {
            QString id = m_hooks.id(value);
            if (seen.contains(id))
                continue;
            seen.insert(id);
            auto found = m_entries.find(id);
            if (found == m_entries.end()) {
                Row* row = m_hooks.make(value);
                found = m_entries.insert(id, Entry{row, value});
                m_hooks.apply(*row, value);
            } else if (!(found->value == value)) {
                found->value = value;
                m_hooks.apply(*found->row, value);
            }
            order.push_back(std::move(id));
        }
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (seen.contains(it.key())) {
                ++it;
                continue;
            }
            delete it->row;
            it = m_entries.erase(it);
        }
        for (int place = 0; place < static_cast<int>(order.size()); ++place) {
            Row* row = this->row(order[place]);
            if (m_layout.indexOf(row) == place)
                continue;
            m_layout.removeWidget(row);
            m_layout.insertWidget(place, row);
        }
        m_order = std::move(order);
    }

    // The row of an id, or null.
    Row* row(const QString& id) const
    {
        const auto found = m_entries.constFind(id);
        return found == m_entries.cend() ? nullptr : found->row;
    }
    // The rows in the order of the last update.
    std::vector<Row*> rows() const
    {
        std::vector<Row*> result;
        for (const QString& id : m_order)
            result.push_back(row(id));
        return result;
    }
    std::size_t size() const { return m_order.size(); }

private:
    struct Entry
    {
        Row* row = nullptr;
        Value value{};
    };

    QBoxLayout& m_layout;
    Hooks m_hooks;
    QHash<QString, Entry> m_entries;
    std::vector<QString> m_order;
};

} // namespace Zadizo
