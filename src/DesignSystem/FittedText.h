#pragma once

#include "DesignSystem/Tokens.h"

#include <QFont>
#include <QSizeF>
#include <QStringList>

class QColor;
class QPainter;
class QRectF;

namespace Zadizo {

// A text set to fit a width in at most a number of lines: wrapped at word boundaries first, then set
// smaller, down to a minimum scale of its size, and at that size cut with "…" after the last whole
// user-perceived character that fits. Line breaks in the text count as blanks.
class FittedText
{
public:
    // The style at the venue scale k, as Styling::font gives it, is the full size.
    static FittedText fit(const QString& text, const Tokens::TextStyle& style, double k, double width,
                          int maxLines, double minimumScale);

    const QFont& font() const { return m_font; }
    // The size drawn, against the full size: minimumScale to 1 (to the whole pixel).
    double scale() const { return m_scale; }
    const QStringList& lines() const { return m_lines; }
    bool cut() const { return m_cut; }
    // The widest line by the lines' height.
    QSizeF size() const { return m_size; }

    // Draws the lines as a block placed in rect by the alignment, each line aligned on its own.
    void draw(QPainter& painter, const QRectF& rect, Qt::Alignment alignment, const QColor& color) const;

private:
    QFont m_font;
    double m_scale = 1;
    QStringList m_lines;
    bool m_cut = false;
    QSizeF m_size{0, 0};
};

} // namespace Zadizo
