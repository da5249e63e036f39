#pragma once

#include "Platform/System/SecretStore.h"

#include <QMap>
#include <QPair>
#include <QStringList>

namespace Zadizo::Test {

// Secret items in memory. Calls complete on a later turn of the main queue; a test may make the service
// fail or hold completions back to see what callers do meanwhile.
class FakeSecretStore final : public SecretStore
{
public:
    using Key = QPair<QString, QString>; // service, account

    void read(const QString& service, const QString& account, std::function<void(Read)> done) override;
    void write(const QString& service, const QString& account, const QByteArray& data,
               std::function<void(Outcome)> done) override;
    void remove(const QString& service, const QString& account, std::function<void(Outcome)> done) override;

    // Completions held back while paused run in order on resume().
    void pause() { m_paused = true; }
    void resume();

    QMap<Key, QByteArray> items;
    // Every call fails and changes nothing, as without a secret service.
    bool unavailable = false;
    // Only writes fail, as when a collection refuses new items.
    bool writesFail = false;
    // The outcome of each next write in turn (true: it fails), before writesFail applies.
    QList<bool> nextWritesFail;
    // "read", "write", "remove", in the order the calls were made.
    QStringList calls;

private:
    void complete(std::function<void()> work);

    bool m_paused = false;
    std::vector<std::function<void()>> m_held;
};

} // namespace Zadizo::Test
