/*
 * Holds a token in memory and carries changes over to a SecretStore as steps in a queue, one at a
 * time. save and clear change the memory copy at once and queue the store work, so load answers
 * without waiting. The first step, queued on construction, reads the stored token. Each finished
 * step posts the next through the main queue, and once none is left the waiters from whenSettled
 * are called.
 */
#include "Services/TokenStore.h"

#include "Core/MainQueue.h"

#include <QStringDecoder>

#include <deque>
#include <utility>
#include <variant>
#include <vector>

namespace Zadizo {

namespace {

struct LoadStep
{
};
struct WriteStep
{
    QByteArray data;
};
struct RemoveStep
{
};
using Step = std::variant<LoadStep, WriteStep, RemoveStep>;

} // namespace

struct TokenStore::State : std::enable_shared_from_this<State>
{
    QString service;
    QString account;
    std::shared_ptr<SecretStore> secrets;
    std::optional<QString> token;
    // Means that the first read has ended, whether or not it found a token.
    bool loaded = false;
    // Set by any save or clear: a slower first read must not undo it.
    bool changedSinceStart = false;
    std::deque<Step> steps;
    bool running = false;
    std::vector<std::function<void()>> settledWaiters;

    // Starts the step before returning if the queue is idle; otherwise the running step's
    // completion gets to it.
    void enqueue(Step step)
    {
        steps.push_back(std::move(step));
        if (!running)
            runNext();
    }

    void runNext()
    {
        if (steps.empty()) {
            running = false;
            // The list is taken out first because a waiter may call save or whenSettled, which can
            // change it during the loop; running is already false, so such a save starts the queue
            // again.
            auto waiters = std::exchange(settledWaiters, {});
            for (auto& waiter : waiters)
                waiter();
            return;
        }
        running = true;
        Step step = std::move(steps.front());
        // Popped before the backend is called, so steps holds only later work, which the failed
        // write case relies on.
        steps.pop_front();
        // Every completion comes back through the main queue, so a backend that answers at once cannot nest.
        auto self = shared_from_this();
        // The captured self keeps the state alive until the step's completion has run.
        auto next = [self] { MainQueue::post([self] { self->runNext(); }); };
        if (std::holds_alternative<LoadStep>(step)) {
            secrets->read(service, account, [self, next](SecretStore::Read read) {
                if (!self->changedSinceStart)
                    self->token = tokenFrom(read);
                self->loaded = true;
                next();
            });
        } else if (auto* write = std::get_if<WriteStep>(&step)) {
            // Steps still waiting belong to a later save or clear, whose result must stand: if A's
            // write fails while B's removal and write are queued, token remains B.
            secrets->write(service, account, write->data, [self, next](SecretStore::Outcome outcome) {
                // A failed write leaves nothing stored (the removal before it has run), so nothing is
                // remembered.
                if (outcome != SecretStore::Outcome::Done && self->steps.empty())
                    self->token.reset();
                next();
            });
        } else {
            secrets->remove(service, account, [next](SecretStore::Outcome) { next(); });
        }
    }
};

TokenStore::TokenStore(QString service, QString account, std::shared_ptr<SecretStore> secrets)
    : m_state(std::make_shared<State>())
{
    m_state->service = std::move(service);
    m_state->account = std::move(account);
    m_state->secrets = std::move(secrets);
    // Comes last, since the read starts within this call and uses the three fields set above.
    m_state->enqueue(LoadStep{});
}

const QString& TokenStore::service() const
{
    return m_state->service;
}

const QString& TokenStore::account() const
{
    return m_state->account;
}

std::optional<QString> TokenStore::load() const
{
    return m_state->token;
}

void TokenStore::save(const QString& token) const
{
    m_state->token = token;
    m_state->changedSinceStart = true;
    // The removal goes first, so the old token is gone from the store before the new one is
    // written.
    m_state->enqueue(RemoveStep{});
    m_state->enqueue(WriteStep{token.toUtf8()});
}

void TokenStore::clear() const
{
    m_state->token.reset();
    m_state->changedSinceStart = true;
    m_state->enqueue(RemoveStep{});
}

bool TokenStore::isLoaded() const
{
    return m_state->loaded;
}

void TokenStore::whenSettled(std::function<void()> done) const
{
    // When idle, done is posted; otherwise it waits until the queue is empty, steps added
    // meanwhile included.
    if (!m_state->running) {
        MainQueue::post(std::move(done));
        return;
    }
    m_state->settledWaiters.push_back(std::move(done));
}

std::optional<QString> TokenStore::tokenFrom(const SecretStore::Read& read)
{
    if (read.outcome != SecretStore::Outcome::Done)
        return std::nullopt;
    // Stateless makes a UTF-8 sequence cut off at the end an error instead of leaving it pending
    // for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(read.data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace Zadizo
