/*
 * Keeps secrets in a map and answers through callbacks, posted to the main queue or held back
 * while paused. Each operation records its name at once but touches the map only when its
 * completion runs, so a test can change items or unavailable in between. The completions capture
 * the store itself, which must still exist when they run.
 */
#include "FakeSecretStore.h"

#include "Core/MainQueue.h"

namespace Zadizo::Test {

void FakeSecretStore::read(const QString& service, const QString& account, std::function<void(Read)> done)
{
    calls << QStringLiteral("read");
    complete([this, key = Key(service, account), done = std::move(done)] {
        if (unavailable)
            return done({Outcome::Failed, {}});
        if (!items.contains(key))
            return done({Outcome::NotFound, {}});
        done({Outcome::Done, items.value(key)});
    });
}

void FakeSecretStore::write(const QString& service, const QString& account, const QByteArray& data,
                            std::function<void(Outcome)> done)
{
    calls << QStringLiteral("write");
    // Decided at the call, not at completion, so the scripted outcomes are used up in call order
    // even while paused.
    const bool fails = nextWritesFail.isEmpty() ? writesFail : nextWritesFail.takeFirst();
    complete([this, key = Key(service, account), data, fails, done = std::move(done)] {
        if (unavailable || fails)
            return done(Outcome::Failed);
        items.insert(key, data);
        done(Outcome::Done);
    });
}

void FakeSecretStore::remove(const QString& service, const QString& account,
                             std::function<void(Outcome)> done)
{
    calls << QStringLiteral("remove");
    complete([this, key = Key(service, account), done = std::move(done)] {
        if (unavailable)
            return done(Outcome::Failed);
        done(items.remove(key) > 0 ? Outcome::Done : Outcome::NotFound);
    });
}

void FakeSecretStore::resume()
{
    m_paused = false;
    // The list is emptied before posting, so each held completion is posted once.
    auto held = std::exchange(m_held, {});
    for (auto& work : held)
        MainQueue::post(std::move(work));
}

void FakeSecretStore::complete(std::function<void()> work)
{
    if (m_paused)
        m_held.push_back(std::move(work));
    else
        MainQueue::post(std::move(work));
}

} // namespace Zadizo::Test
