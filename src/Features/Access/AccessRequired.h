#pragma once

#include "App/AppConfig.h"
#include "DesignSystem/NoticeGroup.h"

#include <QUrl>

#include <optional>

namespace Zadizo {

class UrlOpener;

// The invite-only screen: "Request Access" writes to the contact address in the desktop's mail program.
class AccessRequired : public NoticeGroup
{
    Q_OBJECT

public:
    explicit AccessRequired(UrlOpener& opener, QString contactAddress = AppConfig::contactEmail(),
                            QWidget* parent = nullptr);

    // The mail link to an address; absent when "mailto:" and the address make no valid address.
    static std::optional<QUrl> mailLink(const QString& address);

private:
    UrlOpener& m_opener;
    QString m_contactAddress;
};

} // namespace Zadizo
