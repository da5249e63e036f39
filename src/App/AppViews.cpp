// LOCAL DEVELOPMENT ONLY: replaced by the real root views once they are on main.
#include "App/AppDelegate.h"
#include "Core/BoundRender.h"
#include "Features/Auth/AuthPanel.h"
#include "Features/ControlPanel/ControlPanelModel.h"
#include "Features/ControlPanel/LaunchGroup.h"
#include "Features/ControlPanel/PresenterPool.h"
#include "Features/Handover/HandoverGroup.h"
#include "Features/Handover/PhoneControl.h"
#include "Features/Venue/VenueStreamView.h"
#include "Features/Venue/VenueWindowController.h"

#include <QVBoxLayout>

namespace Zadizo {

AppViews AppViews::standard()
{
    AppViews views;
    views.panel = [](AppDelegate& app, const PanelContext& context) -> QWidget* {
        auto* root = new QWidget();
        root->setObjectName("DevRoot");
        auto* layout = new QVBoxLayout(root);
        layout->setContentsMargins(12, 40, 12, 12);
        auto& model = app.controlPanel();
        auto* auth = new AuthPanel(app.auth(), model.clock(), root);
        auto* launch = new LaunchGroup(model, root);
        auto* pool = new PresenterPool(model, context.panelFlyout, PlainTextClipboard::system(), root);
        auto* handover = new HandoverGroup(model, app.macPower(), root);
        layout->addWidget(auth);
        layout->addWidget(launch);
        layout->addWidget(pool);
        layout->addWidget(handover);
        bindRender(*root, [&model, auth, launch, pool, handover] {
            const PanelState s = model.state();
            auth->render();
            const bool event = s.event.has_value();
            launch->setVisible(!event);
            pool->setVisible(event);
            handover->setVisible(event && s.handingOver());
            if (!event)
                launch->render(s);
            else
                pool->render(s);
            if (s.handingOver())
                handover->render(s);
        });
        return root;
    };
    views.venue = [](AppDelegate& app) -> QWidget* { return new VenueStreamView(app.stream()); };
    return views;
}

} // namespace Zadizo
