#pragma once

#include <QPointer>
#include <QWidget>

namespace Zadizo {

class VenueStreamModel;

// Shows the stream model's web view, filling the widget. The web view stays the model's: a view made anew
// shows the page that already runs.
class VenueStreamView final : public QWidget
{
public:
    explicit VenueStreamView(VenueStreamModel& stream, QWidget* parent = nullptr);
    ~VenueStreamView() override;

private:
    QPointer<QWidget> m_web;
};

} // namespace Zadizo
