#pragma once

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
    bool open() const { return m_open; }
    bool hovering() const { return m_hovering; }
    QColor titleColor() const;
    QColor chevronColor() const;
    QString chevron() const;
    double trailingInset() const { return m_count ? 12 : 8; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setHovering(bool hovering);
    QFont titleFont() const;
    double contentWidth() const;

    QString m_title;
    bool m_open;
    std::optional<std::int64_t> m_count;
    bool m_hovering = false;
};

} // namespace Zadizo
