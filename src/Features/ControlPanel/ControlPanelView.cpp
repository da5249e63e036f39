/*
 * Stacks the panel's sections under the title strip and decides which of them stand. The
 * constructor makes the sections, leaves them hidden in one column and binds render() as its last
 * step. render() takes the gate and the state from the model, works out a few conditions from them
 * and hands the same state to the sections that need it. Two sections sit in a wrapping group:
 * there the group is shown or hidden while the widget inside it is updated.
 */
#include "Features/ControlPanel/ControlPanelView.h"

#include "Core/BoundRender.h"
#include "DesignSystem/PanelGroup.h"
#include "DesignSystem/PanelRow.h"
#include "DesignSystem/RowStatus.h"
#include "DesignSystem/Theme.h"
#include "Features/Access/AccessRequired.h"
#include "Features/Auth/AuthPanel.h"
#include "Features/ControlPanel/ControlPanelModel.h"
#include "Features/ControlPanel/EventGroup.h"
#include "Features/ControlPanel/Inset.h"
#include "Features/ControlPanel/LaunchGroup.h"
#include "Features/ControlPanel/PresenterPool.h"
#include "Features/ControlPanel/ScreenPreview.h"
#include "Features/ControlPanel/TitleStrip.h"
#include "Features/ControlPanel/UpdateRow.h"
#include "Features/Handover/HandoverGroup.h"
#include "Features/Update/UpdateRequired.h"

#include <QVBoxLayout>

#include <cmath>
#include <variant>

namespace Zadizo {

namespace {

PanelGroup* groupOf(QWidget* row)
{
    auto* group = new PanelGroup;
    group->addRow(row);
    return group;
}

PanelGroup* connectingGroup()
{
    auto* row = new PanelRow(Theme::rowHeight, Theme::rowGutter);
    // Without a stretch the row centres its one item.
    row->addWidget(new RowStatus(QStringLiteral("Connecting…"), RowStatus::Tone::muted));
    PanelGroup* group = groupOf(row);
    group->setObjectName(QStringLiteral("connectingGroup"));
    return group;
}

} // namespace

ControlPanelView::ControlPanelView(ControlPanelModel& model, const MacPower& power, UrlOpener& opener,
                                   const PanelContext& context, PlainTextClipboard& clipboard,
                                   QWidget* parent)
    : QWidget(parent), m_model(model), m_title(new TitleStrip(model, context.panelWindowControlsWidth)),
      m_updateRequired(new UpdateRequired(model.update)), m_auth(new AuthPanel(model.auth, model.clock())),
      m_access(new AccessRequired(opener)), m_connecting(connectingGroup()),
      m_preview(new ScreenPreview(model)), m_launch(new LaunchGroup(model)),
      m_update(new UpdateRow(model.update, model.clock())), m_handover(new HandoverGroup(model, power)),
      m_event(new EventGroup(model, clipboard)),
      m_pool(new PresenterPool(model, context.panelFlyout, clipboard))
{
    setObjectName(QStringLiteral("ControlPanelView"));
    setFixedWidth(static_cast<int>(std::lround(Theme::controlPanelWidth)));
    m_previewGroup = groupOf(inset(m_preview, QMargins(8, 0, 8, 0)));
    m_previewGroup->setObjectName(QStringLiteral("previewGroup"));
    m_updateGroup = groupOf(m_update);
    m_updateGroup->setObjectName(QStringLiteral("updateGroup"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_title);

    // The screens under the strip, in the order they stand when several show.
    auto* gated = new QVBoxLayout;
    const int pad = static_cast<int>(std::lround(Theme::panelPadding));
    gated->setContentsMargins(pad, 0, pad, pad);
    gated->setSpacing(pad);
    for (QWidget* section :
         std::initializer_list<QWidget*>{m_updateRequired, m_auth, m_access, m_connecting, m_previewGroup,
                                         m_launch, m_updateGroup, m_handover, m_event, m_pool}) {
        // Hidden explicitly, so that showing the panel does not bring the sections up with it;
        // render() makes them visible.
        section->hide();
        gated->addWidget(section);
    }
    // The sections become children of the view here, as the inner layout had no parent widget when
    // they were added to it.
    column->addLayout(gated);

    // Bound last, because render() uses the section pointers, and the two wrapping groups are set
    // in this body.
    bindRender(*this, [this] { render(); });
}

void ControlPanelView::render()
{
    using Model = ControlPanelModel;
    // The gate holds one alternative at a time, so the gate screens and the panel proper exclude
    // each other.
    const Model::Gate gate = m_model.gate();
    const PanelState state = m_model.state();
    m_title->render(state);

    const bool open = std::holds_alternative<Model::Open>(gate);
    const bool event = state.event.has_value();
    const bool handingOver = open && event && state.handingOver();
    // Stays empty unless the gate is open, no event runs and the lineup is idle. The conditions
    // short-circuit, so the update model is not asked for a release when the row could not show.
    std::optional<UpdateModel::Release> available;
    if (open && !event && m_model.lineup.idle())
        available = m_model.update.available();

    // Each section shows what it reads only while it shows, so a hidden one wakes no render.
    const auto section = [](QWidget* view, bool shows, const auto& render) {
        // Updated before it is made visible, so a section does not appear with its former content.
        if (shows)
            render();
        view->setVisible(shows);
    };
    section(m_updateRequired, std::holds_alternative<Model::UpdateRequired>(gate),
            [this] { m_updateRequired->render(); });
    section(m_auth, std::holds_alternative<Model::SignedOut>(gate), [this] { m_auth->render(); });
    section(m_access, std::holds_alternative<Model::AccessDenied>(gate), [] {});
    section(m_connecting, std::holds_alternative<Model::Connecting>(gate), [] {});
    section(m_previewGroup, open && !event, [&] { m_preview->render(state); });
    section(m_launch, open && !event, [&] { m_launch->render(state); });
    // The dereference relies on section() calling the lambda just when the flag, has_value(), is
    // true.
    section(m_updateGroup, available.has_value(), [&] { m_update->render(*available); });
    section(m_handover, handingOver, [&] { m_handover->render(state); });
    section(m_event, open && event, [&] { m_event->render(state); });
    // With an event running and a handover under way, the handover and event groups show and the
    // pool is hidden; once handingOver() is false, the pool shows and the handover goes.
    section(m_pool, open && event && !handingOver, [&] { m_pool->render(state); });
}

} // namespace Zadizo
