#pragma once

#include "Core/Clock.h"
#include "DesignSystem/StyledButton.h"
#include "Features/Update/UpdateModel.h"

namespace Zadizo {

class RowTitle;

// A newer version to get: the whole row opens its release page.
class UpdateRow : public StyledButton
{
    Q_OBJECT

public:
    explicit UpdateRow(UpdateModel& update, Clock& clock, QWidget* parent = nullptr);

    void render(const UpdateModel::Release& release);

private:
    UpdateRow(UpdateModel& update, RowTitle* title, QWidget* parent);

    UpdateModel& m_update;
    RowTitle* m_title;
};

} // namespace Zadizo
