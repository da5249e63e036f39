#pragma once

#include <QByteArray>
#include <QString>

namespace Zadizo {

// The browser page at the verification address: the user code, e-mail and password; approve or deny.
class ApprovalPage
{
public:
    // `csrf` is echoed by the page's script in a header; `nonce` is the only script the page may run.
    // Nothing from the request is written into the page.
    static QByteArray html(const QString& csrf, const QString& nonce);
};

} // namespace Zadizo
