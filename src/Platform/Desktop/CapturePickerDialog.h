#pragma once

#include "Core/Displays.h"
#include "Platform/Desktop/X11CaptureSources.h"

#include <QDialog>

#include <memory>
#include <optional>

class QListWidget;
class QPushButton;
class QTabWidget;

namespace Zadizo {

// Our stand-in for a system screen-sharing picker: one window or one display, each with a small live
// picture. The caller decides what is offered; the dialog only shows it and tells what was chosen.
class CapturePickerDialog : public QDialog
{
    Q_OBJECT

public:
    struct Choice
    {
        enum class Kind { Window, Display } kind;
        quint32 id = 0;
    };

    // Displays are in X pixels. note, when not empty, is one line above the lists (why some of the desktop
    // cannot be offered).
    CapturePickerDialog(std::unique_ptr<X11CaptureSources> sources, const QList<CaptureWindowInfo>& windows,
                        const QList<OnlineDisplay>& displays, const QString& note, QWidget* parent = nullptr);
    ~CapturePickerDialog() override;

    // What the host chose; set once the dialog was accepted.
    std::optional<Choice> choice() const { return m_choice; }

private:
    QListWidget* makeList(const QString& objectName);
    void refreshThumbnails();
    QListWidget* currentList() const;

    std::unique_ptr<X11CaptureSources> m_sources;
    QList<OnlineDisplay> m_displays;
    QTabWidget* m_tabs = nullptr;
    QListWidget* m_windowList = nullptr;
    QListWidget* m_displayList = nullptr;
    QPushButton* m_share = nullptr;
    std::optional<Choice> m_choice;
};

} // namespace Zadizo
