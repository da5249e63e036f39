#pragma once

#include "Platform/Desktop/DesktopDisplays.h"
#include "Platform/Desktop/Screens.h"

class QScreen;

namespace Zadizo {

// The screens Qt reports for the running desktop.
class DesktopScreens : public Screens
{
    Q_OBJECT

public:
    explicit DesktopScreens(QObject* parent = nullptr);

    QList<ScreenInfo> list() const override;
    QString primary() const override;

private:
    void watch(QScreen* screen);

    DesktopDisplays m_displays;
};

} // namespace Zadizo
