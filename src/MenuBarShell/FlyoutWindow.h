#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <optional>

class QScrollArea;
class QWidget;

namespace Zadizo {

class Compositing;
class Screens;

// A frameless window under an area of the floating panel, as wide as the area and as tall as its content
// up to the room left on the screen; taller content scrolls.
class FlyoutWindow : public QObject
{
    Q_OBJECT

public:
    // parent: the panel, which outlives the flyout, as do screens and compositing.
    FlyoutWindow(QWidget* parent, Screens& screens, Compositing& compositing);
    ~FlyoutWindow() override;

    // area: in desktop coordinates. Takes the content. With no room under the area the flyout is hidden.
    void show(const QRect& area, QWidget* content);
    void hide();
    // Keeps the flyout under the panel when the panel moves.
    void followParent(const QPoint& delta);

    QWidget* window() const { return m_window; }
    QWidget* content() const { return m_content; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The frame for the current content; none when there is no room.
    std::optional<QRect> frameFor(int contentHeight) const;
    void setContent(QWidget* content);
    void refit();

    QPointer<QWidget> m_parent;
    Screens& m_screens;
    QWidget* m_window = nullptr;
    QScrollArea* m_scroll = nullptr;
    QObject* m_viewport = nullptr; // compared only: it may be mid-destruction when it reports
    QPointer<QWidget> m_content;
    QRect m_area; // the area hung under, in desktop coordinates
};

} // namespace Zadizo
