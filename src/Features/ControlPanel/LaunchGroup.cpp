/*
 * Offers the ways to start an event: relaunching the last one, launching a prepared one, or
 * filling in the form for a new one. Input flows into the model (fold flags, name, audience
 * option), and render() sets the widgets again from the model and the state. The offer rows go
 * through two keyed lists, one for the ended event and one for the drafts, built with the same
 * hooks.
 */
#include "Features/ControlPanel/LaunchGroup.h"

#include "DesignSystem/FoldRow.h"
#include "DesignSystem/GroupLabel.h"
#include "DesignSystem/PanelCheckbox.h"
#include "DesignSystem/PanelField.h"
#include "DesignSystem/PanelRow.h"
#include "DesignSystem/StyledButton.h"
#include "DesignSystem/Styling.h"
#include "DesignSystem/Theme.h"
#include "Features/ControlPanel/ControlPanelModel.h"
#include "Features/ControlPanel/PanelText.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>
#include <initializer_list>

namespace Zadizo {

namespace {

// Keeps the name field to what the service takes, so that nothing typed is lost when a launch clears the
// form: control characters and line breaks (a pasted tab or line) become spaces, and the text stops at the
// service's length, after the last whole character.
class EventNameValidator final : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override
    {
        // Swaps one character for one, so the length and the cursor position still hold after this
        // loop.
        for (QChar& c : input) {
            const auto category = c.category();
            if (category == QChar::Other_Control || category == QChar::Separator_Line ||
                category == QChar::Separator_Paragraph)
                c = QLatin1Char(' ');
        }
        input = PanelText::limited(input, ControlPanelModel::eventNameLimit);
        // The cut may leave the cursor past the end: position 8 in a text cut to 5 becomes 5.
        pos = std::min(pos, static_cast<int>(input.size()));
        // Never rejects: the line edit takes over the corrected text and cursor, so typing or
        // pasting too much is trimmed instead of refused.
        return Acceptable;
    }
};

QWidget* rowList(QWidget* parent)
{
    auto* list = new QWidget(parent);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return list;
}

// The hooks give an offer's id as its key, make a row inside the list, and refill an existing row
// from an offer. They keep the model by reference and the list by pointer, so both must outlive
// them.
KeyedRows<OfferRow::Offer, OfferRow>::Hooks offerHooks(ControlPanelModel& model, QWidget* list)
{
    return {
        [](const OfferRow::Offer& offer) { return offer.id; },
        [&model, list](const OfferRow::Offer& offer) { return new OfferRow(model, offer, list); },
        [](OfferRow& row, const OfferRow::Offer& offer) { row.setOffer(offer); },
    };
}

QBoxLayout& column(QWidget* list)
{
    // The unchecked cast holds for widgets made by rowList(), which installs a QVBoxLayout.
    return *static_cast<QBoxLayout*>(list->layout());
}

} // namespace

// Each list widget must be initialised before its keyed rows, whose initialiser takes the widget's
// layout and hands the widget to the hooks. The fold's fixed "1 past event" fits because the state
// carries a single last ended event.
LaunchGroup::LaunchGroup(ControlPanelModel& model, QWidget* parent)
    : PanelGroup(parent), m_model(model),
      m_pastFold(new FoldRow(QStringLiteral("1 past event"), false, std::nullopt, this)),
      m_justEnded(new GroupLabel(QStringLiteral("Just ended"), this)), m_endedRows(rowList(this)),
      m_ended(column(m_endedRows), offerHooks(model, m_endedRows)),
      m_today(new GroupLabel(QStringLiteral("Today"), this)), m_draftRows(rowList(this)),
      m_drafts(column(m_draftRows), offerHooks(model, m_draftRows)),
      m_quickLaunchFold(new FoldRow(QStringLiteral("Quickstart new event"), false, std::nullopt, this)),
      m_newEvent(new GroupLabel(QStringLiteral("New event"), this)), m_form(new QWidget(this))
{
    setObjectName(QStringLiteral("LaunchGroup"));
    m_pastFold->setObjectName(QStringLiteral("pastFold"));
    m_justEnded->setObjectName(QStringLiteral("justEndedLabel"));
    m_today->setObjectName(QStringLiteral("todayLabel"));
    m_quickLaunchFold->setObjectName(QStringLiteral("quickLaunchFold"));
    m_newEvent->setObjectName(QStringLiteral("newEventLabel"));
    m_form->setObjectName(QStringLiteral("launchForm"));

    auto* nameRow = new PanelRow(44, 8, m_form);
    m_name = new PanelField(QString(), false, true, model.clock(), nameRow);
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->editor()->setValidator(new EventNameValidator(m_name));
    m_launch = new StyledButton(ButtonStyles::capsulePrimaryLarge, QStringLiteral("Launch"), nameRow);
    m_launch->setObjectName(QStringLiteral("launchButton"));
    // The stretch factor gives the field the width that the button leaves.
    nameRow->addWidget(m_name, 1);
    nameRow->addSpacing(8);
    nameRow->addWidget(m_launch);

    auto* optionsRow = new PanelRow(Theme::compactRowHeight, Theme::rowGutter, m_form);
    m_audience = new PanelCheckbox(QStringLiteral("Allow audience join"), false, optionsRow);
    m_audience->setObjectName(QStringLiteral("audienceCheckbox"));
    optionsRow->addWidget(m_audience);
    optionsRow->addStretch();

    m_warning = new QLabel(
        QStringLiteral(
            "No venue screen is connected. Presenters can still join; connect the screen when it's ready."),
        m_form);
    m_warning->setObjectName(QStringLiteral("noVenueWarning"));
    m_warning->setTextFormat(Qt::PlainText);
    m_warning->setWordWrap(true);
    m_warning->setContentsMargins(12, 0, 12, 8);
    Styling::textStyle(m_warning, Theme::body);
    QPalette palette = m_warning->palette();
    palette.setColor(QPalette::WindowText, Theme::text1);
    m_warning->setPalette(palette);

    auto* formColumn = new QVBoxLayout(m_form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(0);
    formColumn->addWidget(nameRow);
    formColumn->addWidget(optionsRow);
    formColumn->addWidget(m_warning);

    // The blocks stack in this order; render() changes their visibility and not their place.
    for (QWidget* block : std::initializer_list<QWidget*>{m_pastFold, m_justEnded, m_endedRows, m_today,
                                                          m_draftRows, m_quickLaunchFold, m_newEvent, m_form})
        addRow(block);

    // A click flips the flag in the model; the fold itself opens when render() passes the flag to
    // setOpen().
    connect(m_pastFold, &FoldRow::clicked, this, [this] { m_model.pastOpen = !m_model.pastOpen.peek(); });
    connect(m_quickLaunchFold, &FoldRow::clicked, this,
            [this] { m_model.quickLaunchOpen = !m_model.quickLaunchOpen.peek(); });
    connect(m_name, &PanelField::textEdited, this, [this](const QString& text) { m_model.draftName = text; });
    // Submitting the field and clicking the button take the same path, so the warning step applies
    // to both.
    connect(m_name, &PanelField::submitted, this, [this] { m_model.launchOrWarn(); });
    connect(m_launch, &StyledButton::clicked, this, [this] { m_model.launchOrWarn(); });
    connect(m_audience, &PanelCheckbox::toggled, this, [this](bool on) { m_model.audienceJoining = on; });
}

void LaunchGroup::render(const PanelState& state)
{
    const bool drafts = !state.drafts.isEmpty();
    const bool offers = state.offers();
    const bool pastOpen = m_model.pastOpen();
    const bool quickLaunchOpen = m_model.quickLaunchOpen();

    // The event that ended last: under its own label, or folded away behind today's drafts.
    m_pastFold->setVisible(state.lastEnded && drafts);
    m_pastFold->setOpen(pastOpen);
    m_justEnded->setVisible(state.lastEnded && !drafts);
    QList<OfferRow::Offer> ended;
    // With drafts and pastOpen false the list stays empty and the event is folded away; with
    // pastOpen true, or without drafts, it holds one relaunch offer.
    if (state.lastEnded && (!drafts || pastOpen))
        ended.append({state.lastEnded->name, QStringLiteral("Ended · same lineup and links"),
                      OfferRow::Action::relaunch, state.lastEnded->id});
    m_ended.update(ended);

    m_today->setVisible(drafts);
    QList<OfferRow::Offer> prepared;
    for (const PreparedEvent& draft : state.drafts)
        prepared.append({draft.name, draft.when, OfferRow::Action::launch, draft.id});
    m_drafts.update(prepared);

    // With nothing else to launch the form stands open under its label; otherwise it folds.
    m_quickLaunchFold->setVisible(offers);
    m_quickLaunchFold->setOpen(quickLaunchOpen);
    m_newEvent->setVisible(!offers);
    // Without offers the form shows whatever quickLaunchOpen says; with offers it follows that
    // flag.
    m_form->setVisible(!offers || quickLaunchOpen);

    m_name->setPlaceholder(state.defaultEventName());
    // Writes the model's name back into the field, so a name cleared in the model empties the
    // field too.
    m_name->setText(m_model.draftName());
    m_audience->setOn(m_model.audienceJoining());
    // Needs both the earlier warning and a missing screen: when a screen connects, the button
    // returns to "Launch" and the warning goes, though launchWarned is not reset here.
    const bool warned = m_model.launchWarned() && !state.venue.isConnected();
    m_launch->setLabel(warned ? QStringLiteral("Launch anyway") : QStringLiteral("Launch"));
    m_warning->setVisible(warned);
}

} // namespace Zadizo
