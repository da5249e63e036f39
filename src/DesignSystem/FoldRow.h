#pragma once

#include "DesignSystem/HoverFlag.h"

#include <QAbstractButton>

#include <cstdint>
#include <optional>

namespace Zadizo {

// The header of a collapsible list: with a count, a pill and a title; without one, a titled divider.
// A click emits clicked(); the caller flips what `open` shows.
class FoldRow : public QAbstractButton
{
    Q_OBJECT

public:
    FoldRow(const QString& title, bool open, std::optional<std::int64_t> count, QWidget* parent = nullptr);

    void setOpen(bool open);
    // The title of a count that is part of it ("3 presented").
    void setTitle(const QString& title);
    // With a count the row shows a pill and the bolder title; without one, a titled divider.
    void setCount(std::optional<std::int64_t> count);
    QString title() const { return m_title; }
    bool open() const { return m_open; }
    bool hovering() const { return m_hover->value(); }
    QColor titleColor() const;
    QColor chevronColor() const;
    QString chevron() const;
    double trailingInset() const { return m_count ? 12 : 8; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;
    double contentWidth() const;

    QString m_title;
    bool m_open;
    std::optional<std::int64_t> m_count;
    HoverFlag* m_hover;
};

} // namespace Zadizo
