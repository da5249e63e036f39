/*
 * Styles a QCheckBox for the panel and lets code set its state silently.
 */
#include "DesignSystem/PanelCheckbox.h"

#include "DesignSystem/PlainMenuText.h"
#include "DesignSystem/Styling.h"
#include "DesignSystem/Theme.h"

#include <QSignalBlocker>

namespace Zadizo {

PanelCheckbox::PanelCheckbox(const QString& label, bool isOn, QWidget* parent) : QCheckBox(label, parent)
{
    setChecked(isOn);
    setFocusPolicy(Qt::NoFocus);
    Styling::textStyle(this, Theme::body);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Theme::text2);
    palette.setColor(QPalette::ButtonText, Theme::text2);
    setPalette(palette);
    // An ampersand in a QCheckBox label marks a shortcut letter, so the converted label replaces
    // the raw one passed to the base class.
    setText(plainMenuText(label));
}

void PanelCheckbox::setOn(bool on)
{
    const QSignalBlocker quiet(this);
    setChecked(on);
}

} // namespace Zadizo
