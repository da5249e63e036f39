/*
 * Builds a clickable row from a title and a "Get" mark, puts the release's version under the title
 * at render, and has the update model open the download on a click. The click uses the release the
 * model holds at that moment, not the one last rendered, and does nothing if it holds none.
 */
#include "Features/ControlPanel/UpdateRow.h"

#include "DesignSystem/PanelRow.h"
#include "DesignSystem/RowStatus.h"
#include "DesignSystem/RowTitle.h"
#include "DesignSystem/Theme.h"

namespace Zadizo {

namespace {

PanelRow* line(RowTitle* title)
{
    auto* row = new PanelRow(Theme::rowHeight, Theme::rowGutter);
    row->addWidget(title);
    row->addStretch();
    row->addWidget(new RowStatus(QStringLiteral("Get"), RowStatus::Tone::strong));
    return row;
}

} // namespace

UpdateRow::UpdateRow(UpdateModel& update, Clock& clock, QWidget* parent)
    : UpdateRow(update,
                new RowTitle(QStringLiteral("Update available"), QString(), Theme::title, false, clock),
                parent)
{
}

// The title is made before this constructor runs, because the base class, through line(), and
// m_title both need the same pointer.
UpdateRow::UpdateRow(UpdateModel& update, RowTitle* title, QWidget* parent)
    : StyledButton(ButtonStyles::panelRow, line(title), parent), m_update(update), m_title(title)
{
    setObjectName(QStringLiteral("UpdateRow"));
    title->setObjectName(QStringLiteral("updateTitle"));
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The address comes from the service: the model opens only a web page.
        if (const auto release = m_update.available.peek())
            m_update.openDownload(*release);
    });
}

void UpdateRow::render(const UpdateModel::Release& release)
{
    m_title->setSubtitle(QStringLiteral("Zadizo ") + release.version);
}

} // namespace Zadizo
