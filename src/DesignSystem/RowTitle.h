#pragma once

#include "Core/Clock.h"
#include "DesignSystem/Tokens.h"

#include <QWidget>

#include <optional>

namespace Zadizo {

class MarqueeText;

// The title block at the start of a row: a title and an optional subtitle, one line each, scrolling
// while hovered when they do not fit.
class RowTitle : public QWidget
{
    Q_OBJECT

public:
    RowTitle(const QString& title, const std::optional<QString>& subtitle, const Tokens::TextStyle& style,
             bool dimmed, Clock& clock = Clock::system(), QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // Adds, changes or removes the subtitle line.
    void setSubtitle(const std::optional<QString>& subtitle);
    void setDimmed(bool dimmed);

    MarqueeText* titleLine() const { return m_title; }
    // Absent without a subtitle.
    MarqueeText* subtitleLine() const { return m_subtitle; }

private:
    QColor titleColor() const;
    QColor subtitleColor() const;

    Clock& m_clock;
    bool m_dimmed;
    MarqueeText* m_title;
    MarqueeText* m_subtitle = nullptr;
};

} // namespace Zadizo
