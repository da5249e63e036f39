#pragma once

#include "DesignSystem/PanelGroup.h"

class QLabel;

namespace Zadizo {

class StyledButton;

// A panel group that stands in for the whole panel: a symbol, a title, a short text and one primary button,
// centred one under the other.
class NoticeGroup : public PanelGroup
{
    Q_OBJECT

public:
    NoticeGroup(const QString& symbolName, const QString& title, const QString& text,
                const QString& buttonLabel, QWidget* parent = nullptr);

    QLabel* title() const { return m_title; }
    QLabel* text() const { return m_text; }
    StyledButton* button() const { return m_button; }

private:
    QLabel* m_title;
    QLabel* m_text;
    StyledButton* m_button;
};

} // namespace Zadizo
