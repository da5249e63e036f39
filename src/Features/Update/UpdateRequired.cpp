/*
 * Shows a notice whose button leads to the download page of the required release. A click reads
 * UpdateModel::required at that moment and passes it to openDownload, while render only puts the
 * version on the button.
 */
#include "Features/Update/UpdateRequired.h"

#include "DesignSystem/StyledButton.h"
#include "Features/Update/UpdateModel.h"

namespace Zadizo {

namespace {
QString buttonLabel(const QString& version)
{
    return QStringLiteral("Get Zadizo ") + version;
}
} // namespace

UpdateRequired::UpdateRequired(UpdateModel& update, QWidget* parent)
    : NoticeGroup(QStringLiteral("arrow.down.circle"), QStringLiteral("Update Required"),
                  QStringLiteral("This version can't run events any more."), buttonLabel(QString()), parent),
      m_update(update)
{
    setObjectName(QStringLiteral("UpdateRequired"));
    button()->setObjectName(QStringLiteral("downloadButton"));
    connect(button(), &StyledButton::clicked, this, [this] {
        // The address comes from the service: the model opens only a web page.
        if (const auto release = m_update.required.peek())
            m_update.openDownload(*release);
    });
}

void UpdateRequired::render()
{
    // Without a required release the label stays as it was, at first the text with no version.
    if (const auto& release = m_update.required())
        button()->setLabel(buttonLabel(release->version));
}

} // namespace Zadizo
