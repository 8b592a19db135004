#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QLocalServer;
class QLocalSocket;

// One running viewer per user: a second start hands its files to the first through a local socket
// and ends. The socket lives in a folder only the user can enter, the server talks only to processes
// of the same user, and a message carries nothing but absolute paths of existing files.
class CInstanceChannel : public QObject {
    Q_OBJECT
public:
    enum class Role {
        kPrimary,     // listening: this process shows the files
        kHandedOver,  // a running instance took the files
        kStandalone,  // no safe place for the socket: run on our own
    };

    static constexpr int kMaxMessageBytes = 256 * 1024;
    static constexpr int kMaxPaths = 256;
    static constexpr int kTimeoutMs = 5000;

    explicit CInstanceChannel(QObject* parent = nullptr);
    ~CInstanceChannel() override;

    // The user's folder for the socket: $XDG_RUNTIME_DIR/ondalis when that is a private folder of
    // ours, else /tmp/ondalis-UID; created with mode 0700 and checked. Empty when neither is safe.
    static QString SocketDirectory(QString* why = nullptr);
    // Under a lock: hands the paths (absolute) to a running instance, or starts listening.
    Role Start(const QStringList& paths);
    QString ServerPath() const { return m_strServerPath; }

    // The client side, blocking: true when the running instance accepted the message.
    static bool Send(const QString& serverPath, const QStringList& paths, int timeoutMs = kTimeoutMs);
    // The paths of a message, or nothing when it is malformed. Paths that are not absolute paths of
    // existing regular files are dropped.
    static std::optional<QStringList> ParseMessage(const QByteArray& message);
    static QByteArray BuildMessage(const QStringList& paths);

signals:
    // A second start handed these files over (possibly none: it only wants the window raised).
    void filesReceived(const QStringList& paths);

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);
    static bool IsSameUser(QLocalSocket* socket);

    QLocalServer* m_pServer = nullptr;
    QString m_strServerPath;
    QHash<QLocalSocket*, QByteArray> m_mapBuffers;
};
