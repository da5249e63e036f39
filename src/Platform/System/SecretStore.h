#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace Zadizo {

// One secret item per (service, account) in the desktop's secret service. Every call completes later on the
// main thread, never inside the call itself.
class SecretStore
{
public:
    enum class Outcome {
        Done,
        NotFound,
        // No secret service, a locked collection, a refused prompt or any other failure.
        Failed,
    };
    struct Read
    {
        Outcome outcome = Outcome::Failed;
        QByteArray data;
    };

    virtual ~SecretStore() = default;
    virtual void read(const QString& service, const QString& account, std::function<void(Read)> done) = 0;
    // Replaces any item under the same service and account.
    virtual void write(const QString& service, const QString& account, const QByteArray& data,
                       std::function<void(Outcome)> done) = 0;
    virtual void remove(const QString& service, const QString& account,
                        std::function<void(Outcome)> done) = 0;
};

} // namespace Zadizo
