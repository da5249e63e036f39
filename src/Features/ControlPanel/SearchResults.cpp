/*
 * Lists the matches of the pool's search on a card, followed by at most one closing row: a refused
 * address, an address to invite, or a note that nobody matched. The constructor builds all three
 * closing rows once and binds render(), which reads the model, updates the keyed match rows and
 * chooses which closing row shows. The Invite button passes no address; the model supplies it.
 */
#include "Features/ControlPanel/SearchResults.h"

#include "Core/BoundRender.h"
#include "DesignSystem/PanelRow.h"
#include "DesignSystem/RowStatus.h"
#include "DesignSystem/RowTitle.h"
#include "DesignSystem/StyledButton.h"
#include "DesignSystem/SymbolAvatar.h"
#include "DesignSystem/Theme.h"
#include "Features/ControlPanel/ControlPanelModel.h"
#include "Features/ControlPanel/SearchResultRow.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace Zadizo {

namespace {

// The switch has no default, so a compiler can warn when a new reason lacks its text; the empty
// return covers a value outside the enum.
QString refusalText(InviteRefusal reason)
{
    switch (reason) {
    case InviteRefusal::ownAddress:
        return QStringLiteral("That's your own address — you're the host");
    case InviteRefusal::alreadyInLineup:
        return QStringLiteral("Already invited to this event");
    }
    return {};
}

// Hands the row back as the result and its title through the reference, since render() changes the
// title later. The refused row passes an empty subtitle to be filled in there; the invitation
// passes none.
PanelRow* envelopeRow(double height, RowTitle*& title, Clock& clock, const std::optional<QString>& subtitle)
{
    auto* row = new PanelRow(height, Theme::rowGutter);
    row->addWidget(new SymbolAvatar(QStringLiteral("envelope"), Theme::avatar));
    row->addSpacing(8);
    title = new RowTitle(QString(), subtitle, Theme::row, false, clock);
    row->addWidget(title);
    return row;
}

} // namespace

SearchResults::SearchResults(ControlPanelModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    Clock& clock = model.clock();
    setObjectName("SearchResults");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);
    // A nested layout for the matches keeps them above the closing rows, however many come and go.
    auto* matches = new QVBoxLayout;
    matches->setSpacing(0);
    column->addLayout(matches);
    m_matches = keyedRows<SearchResultRow>(*matches, [this] { return new SearchResultRow(m_model); });

    m_refused = envelopeRow(Theme::rowHeight, m_refusedTitle, clock, QString());
    m_refused->setObjectName("refusedRow");
    m_refused->addStretch();
    column->addWidget(m_refused);

    m_candidate = envelopeRow(Theme::compactRowHeight, m_candidateTitle, clock, std::nullopt);
    m_candidate->setObjectName("inviteRow");
    m_candidate->addSpacing(8);
    m_candidate->addStretch();
    auto* invite = new StyledButton(ButtonStyles::capsulePrimarySmall, QStringLiteral("Invite"));
    invite->setObjectName("inviteButton");
    m_candidate->addWidget(invite);
    connect(invite, &QAbstractButton::clicked, this, [this] { m_model.invite(); });
    column->addWidget(m_candidate);

    m_nothing = new PanelRow(Theme::compactRowHeight, Theme::rowGutter);
    m_nothing->setObjectName("nothingFoundRow");
    m_nothing->addWidget(new RowStatus(QStringLiteral("No one by that name. Type an email to invite"),
                                       RowStatus::Tone::muted));
    m_nothing->addStretch();
    column->addWidget(m_nothing);

    // Bound last, because render() touches every row made above.
    bindRender(*this, [this] { render(); });
}

// Defined here, where SearchResultRow is a complete type; the header only declares it, and
// destroying m_matches may need the whole class.
SearchResults::~SearchResults() = default;

void SearchResults::render()
{
    const QList<Presenter> results = m_model.searchResults();
    m_matches->update(entriesOf(results, m_model.state()));

    const auto& refused = m_model.inviteRefused.get();
    const auto candidate = m_model.inviteCandidate();
    // Titles change when there is something to show; otherwise the old text stays in a hidden row.
    if (refused) {
        m_refusedTitle->setTitle(refused->address);
        m_refusedTitle->setSubtitle(refusalText(refused->reason));
    }
    if (candidate)
        m_candidateTitle->setTitle(*candidate);
    // A refusal wins over a candidate, and either wins over the note. With two matches and neither
    // of them, all three rows hide and the card ends with the matches.
    m_refused->setVisible(refused.has_value());
    m_candidate->setVisible(!refused && candidate);
    m_nothing->setVisible(!refused && !candidate && results.isEmpty());
}

void SearchResults::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), Theme::groupRadius, Theme::groupRadius);
    p.fillPath(card, Theme::bgRaised);
    // The border lies inside the card's edge.
    const QRectF edge = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Theme::lineControl, 1));
    p.setBrush(Qt::NoBrush);
    // A pen 1 wide covers half a point on either side of its path. The inset of 0.5 brings its
    // outer edge onto the card's, and the radius shrinks by the same 0.5 to keep the corners
    // concentric.
    p.drawRoundedRect(edge, Theme::groupRadius - 0.5, Theme::groupRadius - 0.5);
}

} // namespace Zadizo
