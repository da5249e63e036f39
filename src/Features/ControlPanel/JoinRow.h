#pragma once

#include "DesignSystem/PanelRow.h"
#include "DesignSystem/PlainTextClipboard.h"

#include <utility>

class QLabel;

namespace Zadizo {

class ControlPanelModel;
class CopyOnHover;
class ElidedText;
class JoinButtonFace;
class StyledButton;
struct PanelState;

// The audience's way in: the join code and the join link, each copied by a click, and the button that puts
// the code on the venue screen for a while, counting down while it shows.
class JoinRow : public PanelRow
{
    Q_OBJECT

public:
    JoinRow(ControlPanelModel& model, PlainTextClipboard& clipboard = PlainTextClipboard::system(),
            QWidget* parent = nullptr);

    // Shows state.event; reads the model's join code deadline.
    void render(const PanelState& state);

    // The link as the row shows it: the host, "/…/" and the last path segment; a text that is no address
    // with a host, whole.
    static QString shortUrl(const QString& joinUrl);

    // What the code button shows while the code is up: the seconds left, such as "29s"; empty otherwise.
    QString countdown() const;

private:
    ControlPanelModel& m_model;
    QLabel* m_code;
    CopyOnHover* m_codeCopy;
    ElidedText* m_link;
    CopyOnHover* m_linkCopy;
    JoinButtonFace* m_face;
    StyledButton* m_qrButton;
    // The button's look as last rendered: showing, enabled.
    std::pair<bool, bool> m_look{false, true};
};

} // namespace Zadizo
