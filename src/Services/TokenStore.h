#pragma once

#include "Platform/System/SecretStore.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace Zadizo {

// The session token in one secret item. The item is read once when the store is made; after that load()
// answers from memory, and save() and clear() change memory at once and reach the secret service later, in
// call order. Copies address the same item and share what was read and what is pending.
class TokenStore
{
public:
    TokenStore(QString service, QString account, std::shared_ptr<SecretStore> secrets);

    const QString& service() const;
    const QString& account() const;

    // Empty when there is no token, it cannot be read, or the first read has not finished yet.
    std::optional<QString> load() const;
    void save(const QString& token) const;
    void clear() const;

    bool isLoaded() const;
    // Calls done on the main thread once nothing is pending: the first read and every save and clear have
    // finished.
    void whenSettled(std::function<void()> done) const;

    friend bool operator==(const TokenStore& a, const TokenStore& b)
    {
        return a.service() == b.service() && a.account() == b.account();
    }

    // The stored bytes as a token: empty unless they are valid UTF-8.
    static std::optional<QString> tokenFrom(const SecretStore::Read& read);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace Zadizo
