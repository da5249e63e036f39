#pragma once

#include "Platform/System/SecretStore.h"

namespace Zadizo {

// The freedesktop Secret Service through QtKeychain. Its plaintext fallback stays off, so without a secret
// service every call fails rather than writing a file.
class KeychainSecretStore final : public SecretStore
{
public:
    void read(const QString& service, const QString& account, std::function<void(Read)> done) override;
    void write(const QString& service, const QString& account, const QByteArray& data,
               std::function<void(Outcome)> done) override;
    void remove(const QString& service, const QString& account, std::function<void(Outcome)> done) override;
};

} // namespace Zadizo
