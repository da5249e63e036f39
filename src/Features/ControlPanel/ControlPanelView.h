#pragma once

#include "DesignSystem/PlainTextClipboard.h"
#include "MenuBarShell/PanelContext.h"

#include <QWidget>

namespace Zadizo {

class AccessRequired;
class AuthPanel;
class ControlPanelModel;
class EventGroup;
class HandoverGroup;
class LaunchGroup;
class MacPower;
class PanelGroup;
class PresenterPool;
class ScreenPreview;
class TitleStrip;
class UpdateRequired;
class UpdateRow;
class UrlOpener;

// The floating panel's whole content: the title strip over the screen the panel's gate chooses (a required
// update, sign-in, invite-only, connecting, or the panel proper), and in the panel proper the venue preview
// with the launch group while no event runs, else the event group with the presenter pool, or with the
// handover above it while the controls go to a phone. Every section is made once; one bound render reads
// the models and shows, hides and updates them.
class ControlPanelView : public QWidget
{
    Q_OBJECT

public:
    // model: the panel's model, and through it the session, sign-in, access and version models; power: the
    // computer's power reading for the handover's checks; opener: where "Request Access" writes its mail;
    // context: what the floating panel tells its content (the flyout, the room its buttons take); clipboard:
    // where the join row and the pool copy to. Everything must outlive the view.
    ControlPanelView(ControlPanelModel& model, const MacPower& power, UrlOpener& opener,
                     const PanelContext& context,
                     PlainTextClipboard& clipboard = PlainTextClipboard::system(), QWidget* parent = nullptr);

private:
    void render();

    ControlPanelModel& m_model;
    TitleStrip* m_title;
    UpdateRequired* m_updateRequired;
    AuthPanel* m_auth;
    AccessRequired* m_access;
    PanelGroup* m_connecting;
    PanelGroup* m_previewGroup;
    ScreenPreview* m_preview;
    LaunchGroup* m_launch;
    PanelGroup* m_updateGroup;
    UpdateRow* m_update;
    HandoverGroup* m_handover;
    EventGroup* m_event;
    PresenterPool* m_pool;
};

} // namespace Zadizo
