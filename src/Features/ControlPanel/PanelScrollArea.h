#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace Zadizo {

// A vertical list that scrolls once it is taller than `limit`: as tall as its rows up to that, with a thin
// scroll bar while it scrolls. Clicks on it leave the keyboard where it is.
class PanelScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    // rows: the layout to stack the rows in, when it is to be a layout of the caller's own.
    explicit PanelScrollArea(int limit, QVBoxLayout* rows = nullptr, QWidget* parent = nullptr);

    // The stack of rows, spacing 0.
    QVBoxLayout* rows() const { return m_rows; }
    void setLimit(int limit);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVBoxLayout* m_rows;
    int m_limit;
};

// The rows of an open fold: at most `visible` compact rows high, the rest scrolls.
class FoldRows : public PanelScrollArea
{
    Q_OBJECT

public:
    explicit FoldRows(int visible, QWidget* parent = nullptr);

    void setRows(int rows);

    QSize sizeHint() const override;

private:
    int m_visible;
    int m_height = 0;
};

} // namespace Zadizo
