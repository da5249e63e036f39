#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <memory>

class QLockFile;

namespace Zadizo {

// One running program per user: a second start hands over to the first through a local socket in the
// user's runtime directory, and the first brings its panel back.
class ReopenChannel final : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        first,      // no other start runs; this one listens
        handedOver, // the running one was told
        failed,     // another start holds the claim but does not answer
    };

    explicit ReopenChannel(QString path = defaultPath(), QObject* parent = nullptr);
    ~ReopenChannel() override;

    Role claim();
    const QString& path() const { return m_path; }
    static QString defaultPath();

Q_SIGNALS:
    void reopened();

private:
    bool tellRunning() const;
    void answer(QLocalSocket* socket);

    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

} // namespace Zadizo
