/*
 * Fills a notice with the invite-only wording and, at each click on its button, builds a mail link
 * from the stored contact address; when no link can be built, the click does nothing.
 */
#include "Features/Access/AccessRequired.h"

#include "Core/UrlOpener.h"
#include "DesignSystem/StyledButton.h"

namespace Zadizo {

AccessRequired::AccessRequired(UrlOpener& opener, QString contactAddress, QWidget* parent)
    : NoticeGroup(QStringLiteral("lock"), QStringLiteral("Invite Only"),
                  QStringLiteral("Zadizo is invite-only right now.\nAsk us and we'll switch you on."),
                  QStringLiteral("Request Access"), parent),
      m_opener(opener), m_contactAddress(std::move(contactAddress))
{
    setObjectName(QStringLiteral("AccessRequired"));
    button()->setObjectName(QStringLiteral("requestAccessButton"));
    connect(button(), &StyledButton::clicked, this, [this] {
        // A mail link, not a web page: the general open, which hands it to the mail program.
        if (const auto link = mailLink(m_contactAddress))
            m_opener.open(*link);
    });
}

std::optional<QUrl> AccessRequired::mailLink(const QString& address)
{
    // Strict mode refuses malformed text that the default mode would try to repair, so a bad
    // address ends as nullopt below and never as an altered one.
    const QUrl link(QStringLiteral("mailto:") + address, QUrl::StrictMode);
    if (!link.isValid())
        return std::nullopt;
    return link;
}

} // namespace Zadizo
