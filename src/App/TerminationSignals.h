#pragma once

#include <QObject>

class QSocketNotifier;

namespace Zadizo {

// SIGTERM, SIGINT and SIGHUP as a notice on the main thread: the handler only writes the signal's number to
// a socket that the event loop watches. One at a time per process.
class TerminationSignals final : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void received(int signal);

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace Zadizo
