/*
 * Draws the sign-in state as one clickable row and turns a click into a command to the sign-in
 * model. The constructor builds the widgets once; render() afterwards changes only texts and
 * visibility. The panel keeps no copy of the state, so drawing and clicking each ask the model
 * anew.
 */
#include "Features/Auth/AuthPanel.h"

#include "DesignSystem/Glyph.h"
#include "DesignSystem/PanelRow.h"
#include "DesignSystem/ProgressSpinner.h"
#include "DesignSystem/RowTitle.h"
#include "DesignSystem/StyledButton.h"
#include "DesignSystem/SymbolAvatar.h"
#include "DesignSystem/Theme.h"
#include "Features/Auth/AuthModel.h"

#include <array>
#include <optional>
#include <variant>

namespace Zadizo {

namespace {
constexpr double leadingSize = 22;
} // namespace

// Leaves the title empty and picks no leading item, so render() has to run before the row shows
// anything meaningful.
AuthPanel::AuthPanel(AuthModel& auth, Clock& clock, QWidget* parent) : PanelGroup(parent), m_auth(auth)
{
    setObjectName(QStringLiteral("AuthPanel"));
    auto* line = new PanelRow(Theme::rowHeight, Theme::rowGutter);
    m_glyph = new Glyph(leadingSize, line);
    m_spinner = new ProgressSpinner(leadingSize, clock, line);
    m_failed = new SymbolAvatar(QStringLiteral("exclamationmark.triangle.fill"), leadingSize, line);
    m_glyph->setObjectName(QStringLiteral("glyph"));
    m_spinner->setObjectName(QStringLiteral("spinner"));
    m_failed->setObjectName(QStringLiteral("failedSymbol"));
    m_title = new RowTitle(QString(), QString(), Theme::title, false, clock, line);
    m_title->setObjectName(QStringLiteral("title"));
    for (QWidget* leading : leadingItems())
        line->addWidget(leading);
    line->addSpacing(8);
    line->addWidget(m_title);
    line->addStretch();
    m_row = new StyledButton(ButtonStyles::panelRow, line, this);
    m_row->setObjectName(QStringLiteral("signInRow"));
    connect(m_row, &StyledButton::clicked, this, &AuthPanel::clicked);
    addRow(m_row);
}

// The constructor fills the line from this list and render() switches visibility over it, so an
// item added here takes part in both.
std::array<QWidget*, 3> AuthPanel::leadingItems() const
{
    return {m_glyph, m_spinner, m_failed};
}

void AuthPanel::render()
{
    // What one state asks of the row. leading has to be one of leadingItems(), or no item would
    // show.
    struct Row
    {
        QString title;
        QString subtitle;
        QWidget* leading = nullptr;
    };
    // One overload for each state; nullopt means that the state has no row at all.
    struct Rows
    {
        const AuthPanel& panel;
        std::optional<Row> operator()(AuthModel::SignedOut) const
        {
            return Row{QStringLiteral("Sign in to Zadizo"), QStringLiteral("Sign in to run your events"),
                       panel.m_glyph};
        }
        std::optional<Row> operator()(const AuthModel::Authorizing& s) const
        {
            return Row{QStringLiteral("Approve in your browser"),
                       QStringLiteral("Code: ") + s.userCode + QStringLiteral(" · click to cancel"),
                       panel.m_spinner};
        }
        std::optional<Row> operator()(const AuthModel::Failed& s) const
        {
            return Row{QStringLiteral("Sign-in failed"), s.text, panel.m_failed};
        }
        std::optional<Row> operator()(const AuthModel::SignedIn&) const { return std::nullopt; }
    };
    const std::optional<Row> row = std::visit(Rows{*this}, m_auth.state());
    m_row->setVisible(row.has_value());
    // The old texts stay in the hidden row until a state with a row overwrites them.
    if (!row)
        return;
    m_title->setTitle(row->title);
    m_title->setSubtitle(row->subtitle);
    for (QWidget* leading : leadingItems())
        leading->setVisible(leading == row->leading);
}

void AuthPanel::clicked()
{
    // What the row offers now, not when it was last drawn.
    struct Act
    {
        AuthModel& auth;
        void operator()(AuthModel::SignedOut) const { auth.signIn(); }
        void operator()(const AuthModel::Authorizing&) const { auth.cancel(); }
        // Trying again takes two clicks: this one returns to SignedOut, the next starts a new
        // sign-in. signOut() rather than cancel(), because a sign-in that failed at its last step
        // has already saved its token, which has to go too.
        void operator()(const AuthModel::Failed&) const { auth.signOut(); }
        // The state may have changed since the row was drawn, so a late click can land here; it
        // must do nothing.
        void operator()(const AuthModel::SignedIn&) const {}
    };
    std::visit(Act{m_auth}, m_auth.state.peek());
}

} // namespace Zadizo
