#pragma once

#include "DesignSystem/PlainTextClipboard.h"
#include "DesignSystem/Theme.h"
#include "MenuBarShell/PanelStyle.h"
#include "TestClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>

// Looking at the panel's views as the host meets them: laid out at the panel's width, what shows from top to
// bottom, and a picture of it. Header only, for view tests (the panel fixture itself links no widgets).
namespace Zadizo::Test {

// A clipboard that keeps every text put on it.
class RecordingClipboard final : public PlainTextClipboard
{
public:
    QStringList puts;
    bool put(const QString& text) override
    {
        puts.append(text);
        return true;
    }
};

// Runs what the models and the views have queued: renders, tasks, layouts.
inline void settleViews()
{
    for (int i = 0; i < 3; ++i) {
        TestClock::settle();
        QCoreApplication::processEvents();
    }
}

// The floating panel's look, for views shown in a real panel.
inline PanelStyle panelLook()
{
    PanelStyle style;
    style.cornerRadius = Theme::controlPanelRadius;
    style.fill = Theme::bgBase;
    style.edge = Theme::lineControl;
    style.edgeWidth = 1;
    return style;
}

// The width a section gets in the panel: the panel's width less its padding on both sides.
inline int panelContentWidth()
{
    return static_cast<int>(std::lround(Theme::controlPanelWidth - 2 * Theme::panelPadding));
}

// Shows the view on its own at the panel's content width, as tall as it asks to be for that width, with
// every pending layout done.
inline void layOut(QWidget& view)
{
    const int width = panelContentWidth();
    if (!view.isVisible())
        view.show();
    for (int pass = 0; pass < 8; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const int height = view.hasHeightForWidth() ? view.heightForWidth(width) : view.sizeHint().height();
        if (view.size() == QSize(width, height))
            break;
        view.resize(width, height);
        QCoreApplication::sendPostedEvents();
    }
}

// The descendants that show and that `pick` takes, top to bottom, then left to right.
inline QList<QWidget*> shownInOrder(QWidget& view, const std::function<bool(QWidget*)>& pick)
{
    layOut(view);
    QList<QWidget*> shown;
    for (QWidget* w : view.findChildren<QWidget*>())
        if (w->isVisibleTo(&view) && pick(w))
            shown.append(w);
    std::stable_sort(shown.begin(), shown.end(), [&view](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapTo(&view, QPoint()), pb = b->mapTo(&view, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return shown;
}

// The view as the panel shows it: at the content width, on the panel's ground with its padding, 380 points
// wide, one pixel per point; written to $ZADIZO_TEST_OUTPUT/<name>.png.
inline QImage writePanelShot(QWidget& view, const QString& name)
{
    layOut(view);
    const int pad = static_cast<int>(std::lround(Theme::panelPadding));
    QImage image(panelContentWidth() + 2 * pad, view.height() + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    image.fill(Theme::bgBase);
    view.render(&image, QPoint(pad, pad), QRegion(), QWidget::DrawChildren);
    const QString dir = qEnvironmentVariable("ZADIZO_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(dir);
    image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

} // namespace Zadizo::Test
