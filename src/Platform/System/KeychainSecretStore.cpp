/*
 * Runs each secret operation as its own QtKeychain job, which works asynchronously and reports to
 * the caller's callback once it finishes. The three operations share one way of making a job and
 * one mapping from its error to an outcome. No state is kept between calls.
 */
#include "Platform/System/KeychainSecretStore.h"

#include <qt6keychain/keychain.h>

#include <QObject>

namespace Zadizo {

namespace {

// The job deletes itself after it has finished, so the caller must start it and must not delete
// it.
template<class JobType> JobType* makeJob(const QString& service, const QString& account)
{
    auto* job = new JobType(service);
    job->setKey(account);
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    return job;
}

SecretStore::Outcome outcomeOf(const QKeychain::Job& job)
{
    // A missing entry stays apart from failure, so a caller can tell "nothing stored" from "could
    // not look".
    switch (job.error()) {
    case QKeychain::NoError:
        return SecretStore::Outcome::Done;
    case QKeychain::EntryNotFound:
        return SecretStore::Outcome::NotFound;
    default:
        return SecretStore::Outcome::Failed;
    }
}

} // namespace

void KeychainSecretStore::read(const QString& service, const QString& account, std::function<void(Read)> done)
{
    auto* job = makeJob<QKeychain::ReadPasswordJob>(service, account);
    // The lambda holds the job and the callback but not the store, so the callback still runs if
    // the store is gone by then.
    QObject::connect(job, &QKeychain::Job::finished, job, [job, done = std::move(done)] {
        Read result{outcomeOf(*job), {}};
        // The raw bytes: the text accessor would replace bytes that are not UTF-8.
        if (result.outcome == Outcome::Done)
            result.data = job->binaryData();
        done(std::move(result));
    });
    job->start();
}

void KeychainSecretStore::write(const QString& service, const QString& account, const QByteArray& data,
                                std::function<void(Outcome)> done)
{
    auto* job = makeJob<QKeychain::WritePasswordJob>(service, account);
    job->setBinaryData(data);
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [job, done = std::move(done)] { done(outcomeOf(*job)); });
    job->start();
}

void KeychainSecretStore::remove(const QString& service, const QString& account,
                                 std::function<void(Outcome)> done)
{
    auto* job = makeJob<QKeychain::DeletePasswordJob>(service, account);
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [job, done = std::move(done)] { done(outcomeOf(*job)); });
    job->start();
}

} // namespace Zadizo
