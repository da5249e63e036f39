#pragma once

#include "DesignSystem/NoticeGroup.h"

namespace Zadizo {

class UpdateModel;

// The screen of a version too old to run events: its button opens the required release's download page.
class UpdateRequired : public NoticeGroup
{
    Q_OBJECT

public:
    explicit UpdateRequired(UpdateModel& update, QWidget* parent = nullptr);

    // Shows UpdateModel::required.
    void render();

private:
    UpdateModel& m_update;
};

} // namespace Zadizo
