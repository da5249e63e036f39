/*
 * Fades and scales two overlapping faces by one number, the progress from 0 (first face) to 1
 * (second). setSecond() notes where the progress stands, sets the new target and starts the
 * ticker; frame() then applies the progress on each tick until the settling time has passed.
 * applyProgress() turns it into visibility, opacity and scale through effects installed on the
 * faces and on the growing item, and place() lays the faces out.
 */
#include "Features/ControlPanel/CrossFade.h"

#include <QEvent>
#include <QGraphicsEffect>
#include <QPainter>

#include <chrono>
#include <cmath>
#include <numbers>

namespace Zadizo {

// Draws a widget at an opacity and a scale about its centre; off while both are 1, so a face at rest is
// drawn directly.
class FadeScaleEffect : public QGraphicsEffect
{
public:
    explicit FadeScaleEffect(QObject* parent) : QGraphicsEffect(parent) { setEnabled(false); }

    void set(double opacity, double scale)
    {
        m_opacity = opacity;
        m_scale = scale;
        setEnabled(opacity < 1 || scale < 1);
        update();
    }

protected:
    void draw(QPainter* painter) override
    {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
        // The pixmap counts device pixels, the painter logical ones: 80 pixels at a ratio of 2 are
        // 40 wide here.
        const QSizeF size = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
        const QPointF centre = QPointF(offset) + QPointF(size.width() / 2, size.height() / 2);
        painter->save();
        painter->setOpacity(m_opacity);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // Moving the centre to the origin, scaling and moving back keeps the centre where it is.
        painter->translate(centre);
        painter->scale(m_scale, m_scale);
        painter->translate(-centre);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    double m_opacity = 1;
    double m_scale = 1;
};

CrossFade::CrossFade(QWidget* first, QWidget* second, QWidget* grows, Clock& clock, QWidget* parent)
    : QWidget(parent), m_first(first), m_second(second), m_clock(clock), m_frames(clock, [this] { frame(); })
{
    first->setParent(this);
    second->setParent(this);
    m_firstFade = new FadeScaleEffect(first);
    first->setGraphicsEffect(m_firstFade);
    m_secondFade = new FadeScaleEffect(second);
    second->setGraphicsEffect(m_secondFade);
    // Qt draws one effect per widget, so the growing item carries its own fade and scale.
    m_grow = new FadeScaleEffect(grows);
    grows->setGraphicsEffect(m_grow);
    first->installEventFilter(this);
    second->installEventFilter(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    applyProgress();
}

double CrossFade::springAt(double seconds)
{
    if (seconds <= 0)
        return 0;
    const double omega = 2 * std::numbers::pi / response;
    // Starts at rest and nears 1 without overshooting: after 0.1 s omega * seconds is pi, which
    // gives about 0.82.
    return 1 - (1 + omega * seconds) * std::exp(-omega * seconds);
}

double CrossFade::progress() const
{
    if (!m_start)
        return m_target;
    const double t = std::chrono::duration<double>(m_clock.now() - *m_start).count();
    if (t >= settleSeconds)
        return m_target;
    return m_from + (m_target - m_from) * springAt(t);
}

void CrossFade::setSecond(bool second)
{
    const double target = second ? 1 : 0;
    if (target == m_target)
        return;
    // Read before the target and the start change, since progress() depends on both. A reversal at
    // 0.82 thus runs from 0.82 back to 0 instead of jumping to 1 first.
    m_from = progress();
    m_target = target;
    m_start = m_clock.now();
    m_frames.start();
    applyProgress();
}

void CrossFade::frame()
{
    if (m_start && m_clock.now() - *m_start >= std::chrono::duration<double>(settleSeconds)) {
        // Cleared before applyProgress(), so that moving() is false there and the face that has
        // faded out gets hidden.
        m_start.reset();
        m_frames.stop();
    }
    applyProgress();
}

void CrossFade::applyProgress()
{
    const double p = progress();
    const bool firstShows = moving() || m_target < 0.5;
    const bool secondShows = moving() || m_target > 0.5;
    // Compared before the visibility changes below. isVisibleTo() answers for the face within this
    // widget, even while the panel itself is hidden.
    const bool sizeChanges =
        firstShows != m_first->isVisibleTo(this) || secondShows != m_second->isVisibleTo(this);
    m_first->setVisible(firstShows);
    m_second->setVisible(secondShows);
    m_firstFade->set(1 - p, 1);
    // The second face's other items fade with it; the growing one scales as well.
    m_secondFade->set(p, 1);
    // Opacity stays 1 because the second face's effect already fades this item; the scale is 0.95
    // at half way.
    m_grow->set(1, growFrom + (1 - growFrom) * p);
    if (sizeChanges)
        updateGeometry();
    place();
}

QSize CrossFade::sizeHint() const
{
    QSize size(0, 0);
    if (m_first->isVisibleTo(this))
        size = size.expandedTo(m_first->sizeHint());
    if (m_second->isVisibleTo(this))
        size = size.expandedTo(m_second->sizeHint());
    return size;
}

QSize CrossFade::minimumSizeHint() const
{
    return sizeHint();
}

bool CrossFade::eventFilter(QObject* watched, QEvent* event)
{
    // A face whose content changed size.
    if (event->type() == QEvent::LayoutRequest && (watched == m_first || watched == m_second)) {
        updateGeometry();
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void CrossFade::resizeEvent(QResizeEvent*)
{
    place();
}

void CrossFade::place()
{
    // Each face at its own size, at the trailing end, centred in height.
    for (QWidget* face : {m_first, m_second}) {
        const QSize size = face->sizeHint();
        // A face 80 wide in a place 120 wide starts at x = 40, so both faces share the right edge.
        face->setGeometry(width() - size.width(), (height() - size.height()) / 2, size.width(),
                          size.height());
    }
}

} // namespace Zadizo
