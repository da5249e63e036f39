#pragma once

#include "Core/Clock.h"
#include "DesignSystem/PanelGroup.h"

#include <array>

namespace Zadizo {

class AuthModel;
class Glyph;
class ProgressSpinner;
class RowTitle;
class StyledButton;
class SymbolAvatar;

// The sign-in screen: one row by the sign-in state, which starts, cancels or clears the sign-in; empty once
// signed in.
class AuthPanel : public PanelGroup
{
    Q_OBJECT

public:
    AuthPanel(AuthModel& auth, Clock& clock, QWidget* parent = nullptr);

    // Shows AuthModel::state.
    void render();

private:
    void clicked();
    // One shows at a time, by the state.
    std::array<QWidget*, 3> leadingItems() const;

    AuthModel& m_auth;
    StyledButton* m_row;
    Glyph* m_glyph;
    ProgressSpinner* m_spinner;
    SymbolAvatar* m_failed;
    RowTitle* m_title;
};

} // namespace Zadizo
