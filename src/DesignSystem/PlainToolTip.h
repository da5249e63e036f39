#pragma once

#include <QString>

class QWidget;

namespace Zadizo {

// Qt shows a tooltip as rich text whenever it looks like markup; these show it as written.
class PlainToolTip
{
public:
    static void set(QWidget* widget, const QString& text);
    static QString markup(const QString& text);
};

} // namespace Zadizo
