/*
 * Builds the approval page by putting the caller's two values into the placeholders of a template.
 */
#include "ApprovalPage.h"

#include "GuestPages.h"

namespace Zadizo {

QByteArray ApprovalPage::html(const QString& csrf, const QString& nonce)
{
    QByteArray page = GuestPages::approval();
    page.replace("@CSRF@", csrf.toLatin1());
    page.replace("@NONCE@", nonce.toLatin1());
    return page;
}

} // namespace Zadizo
