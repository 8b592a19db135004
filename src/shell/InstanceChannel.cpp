/*
 * Start settles which role a process takes: under a lock file it first tries Send as a client, and
 * when no answer comes it listens on the same path itself. As a server, OnNewConnection checks the
 * peer's user id and opens a buffer for the socket; OnReadyRead then gathers bytes there until the
 * message is complete, answers, and emits filesReceived. BuildMessage and ParseMessage are the two
 * ends of one format: the header line, one path per line, then an empty line. The socket's folder
 * comes from SocketDirectory, and without one Start neither sends nor listens.
 */
#include "shell/InstanceChannel.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kHeader = QByteArrayLiteral("ONDALIS-OPEN 1\n");
const QByteArray kAnswer = QByteArrayLiteral("OK\n");
// Counted in UTF-8 bytes, not characters.
constexpr int kMaxPathBytes = 4096;

// A folder that exists, is no link, belongs to us and lets nobody else in.
bool IsPrivateFolder(const QByteArray& path)
{
    // lstat does not follow a symbolic link, so a link to a good folder fails S_ISDIR. The mask
    // 077 covers group and others: 0700 passes, 0750 leaves 050 and fails.
    struct stat st {};
    if (lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

bool MakePrivateFolder(const QByteArray& path)
{
    // A folder left by an earlier start is normal, so EEXIST goes on to the check, which decides
    // in both cases.
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return IsPrivateFolder(path);
}

}  // namespace

CInstanceChannel::CInstanceChannel(QObject* parent) : QObject(parent) {}

CInstanceChannel::~CInstanceChannel()
{
    if (m_pServer != nullptr)
        m_pServer->close();
}

QString CInstanceChannel::SocketDirectory(QString* why)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QByteArray folder;
    if (!runtime.isEmpty() && runtime.startsWith('/') && IsPrivateFolder(runtime))
        folder = runtime + "/ondalis";
    else
        folder = QFile::encodeName(QDir::tempPath()) + "/ondalis-" + QByteArray::number(static_cast<qulonglong>(getuid()));
    if (!MakePrivateFolder(folder)) {
        if (why != nullptr)
            *why = QStringLiteral("%1 is not a private folder of this user").arg(QFile::decodeName(folder));
        return QString();
    }
    return QFile::decodeName(folder);
}

CInstanceChannel::Role CInstanceChannel::Start(const QStringList& paths)
{
    const QString folder = SocketDirectory();
    if (folder.isEmpty())
        return Role::kStandalone;
    const QString socketPath = folder + QStringLiteral("/instance");
    // Two starts at the same moment must not both listen, nor remove each other's socket.
    QLockFile lock(folder + QStringLiteral("/instance.lock"));
    lock.tryLock(kTimeoutMs);
    // The timeout holds for each wait inside Send, not for the whole call: 2500 ms to connect, as
    // much again to write and for each read.
    if (Send(socketPath, paths, kTimeoutMs / 2))
        return Role::kHandedOver;
    // A crashed instance leaves its socket behind; nobody answers on it.
    QLocalServer::removeServer(socketPath);
    auto* server = new QLocalServer(this);
    // Must come before listen(), which creates the socket with these access rights.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath)) {
        delete server;
        return Role::kStandalone;
    }
    m_pServer = server;
    m_strServerPath = socketPath;
    connect(server, &QLocalServer::newConnection, this, &CInstanceChannel::OnNewConnection);
    return Role::kPrimary;
}

bool CInstanceChannel::IsSameUser(QLocalSocket* socket)
{
    // The kernel fills in these credentials, so the user id is not something the peer states in
    // its message.
    struct ucred cred {};
    socklen_t length = sizeof cred;
    const int fd = static_cast<int>(socket->socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
        return false;
    return cred.uid == getuid();
}

void CInstanceChannel::OnNewConnection()
{
    // One signal may stand for several waiting connections, hence the loop until none is left.
    while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { m_mapBuffers.remove(socket); });
        if (!IsSameUser(socket)) {
            socket->abort();
            continue;
        }
        m_mapBuffers.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // A client that never finishes its message is dropped.
        QTimer::singleShot(kTimeoutMs, socket, [socket] { socket->abort(); });
    }
}

void CInstanceChannel::OnReadyRead(QLocalSocket* socket)
{
    auto it = m_mapBuffers.find(socket);
    // The entry goes once a message is judged, so bytes that arrive afterwards end here.
    if (it == m_mapBuffers.end())
        return;
    it->append(socket->readAll());
    if (it->size() > kMaxMessageBytes) {
        m_mapBuffers.erase(it);
        socket->abort();
        return;
    }
    // The last line's newline and the empty line make two newlines at the end. An empty list ends
    // the same way, since the header brings a newline of its own. Until then the message is
    // incomplete and the buffer waits for more.
    if (!it->endsWith("\n\n") && *it != kHeader + '\n')
        return;
    const std::optional<QStringList> paths = ParseMessage(*it);
    m_mapBuffers.erase(it);
    if (!paths) {
        socket->abort();
        return;
    }
    // The answer goes out before the signal: the sender is blocked waiting for it, and the slots
    // may take long to open the files.
    socket->write(kAnswer);
    socket->flush();
    socket->disconnectFromServer();
    emit filesReceived(*paths);
}

QByteArray CInstanceChannel::BuildMessage(const QStringList& paths)
{
    QByteArray message = kHeader;
    for (const QString& path : paths)
        message += path.toUtf8() + '\n';
    message += '\n';
    return message;
}

std::optional<QStringList> CInstanceChannel::ParseMessage(const QByteArray& message)
{
    if (!message.startsWith(kHeader) || !message.endsWith('\n') || message.size() > kMaxMessageBytes)
        return std::nullopt;
    // Traced for two paths: "/a\n/b\n\n" loses the empty line, then the last newline, and "/a\n/b"
    // splits into two lines. With that newline left in, split would yield an empty third piece,
    // which the loop refuses.
    QByteArray body = message.mid(kHeader.size());
    if (!body.endsWith('\n'))
        return std::nullopt;
    body.chop(1);  // the empty line that ends the list
    QStringList paths;
    // No paths is a valid message and gives an empty list, unlike the nullopt of a malformed one.
    if (body.isEmpty())
        return paths;
    if (!body.endsWith('\n'))
        return std::nullopt;
    body.chop(1);
    const QList<QByteArray> lines = body.split('\n');
    if (lines.size() > kMaxPaths)
        return std::nullopt;
    for (const QByteArray& line : lines) {
        if (line.isEmpty() || line.size() > kMaxPathBytes || !line.startsWith('/'))
            return std::nullopt;
        // The cast keeps UTF-8 bytes from 0x80 up from counting as negative, and so as control
        // characters, where char is signed.
        for (char c : line)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                return std::nullopt;
        const QString path = QString::fromUtf8(line);
        // Invalid UTF-8 decodes to replacement characters, so encoding it again gives other bytes.
        if (path.toUtf8() != line)
            return std::nullopt;
        // Only what a user could open through File Open: an existing regular file.
        if (QDir::cleanPath(path) != path || !QFileInfo(path).isFile())
            continue;
        paths.append(path);
    }
    return paths;
}

bool CInstanceChannel::Send(const QString& serverPath, const QStringList& paths, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(BuildMessage(paths));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray answer;
    // The answer may come in pieces; a timeout or a closed connection ends the wait with what has
    // arrived.
    while (answer.size() < kAnswer.size()) {
        if (!socket.waitForReadyRead(timeoutMs))
            break;
        answer += socket.readAll();
    }
    return answer.startsWith(kAnswer);
}
