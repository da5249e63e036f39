#pragma once

#include <QLoggingCategory>

// The application's only log categories; nothing else is logged. Info is on by default and debug off;
// QT_LOGGING_RULES changes either.
namespace Zadizo {

// The venue's keep-awake hold: taken and released.
Q_DECLARE_LOGGING_CATEGORY(venueAwakeLog)
// The venue page's own notes.
Q_DECLARE_LOGGING_CATEGORY(venueStreamLog)

} // namespace Zadizo
