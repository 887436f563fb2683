#include "open_instances.h"

#include <platform/registry/registry.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QString>

#include <memory>
#include <unistd.h>

namespace veltax {

namespace {

// How long an editor waits for another to connect and to answer.
constexpr int kAnswerMs = 2000;
// The longest question an editor reads: one path and its line end.
constexpr qint64 kLongestQuestion = 16384;

QString qs(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// The folder of the user's editors: beside the settings store, or, where a socket's name there
// would be too long for the system, in the user's runtime folder (the temporary folder when there
// is none) under a name made from the store's path and the user.
QString instances_folder()
{
    const QString store = QString::fromStdString(platform::registry_user_store_path());
    const QString beside = QFileInfo(store).absolutePath() + QStringLiteral("/velta-x-editors");
    // A local socket's whole path must fit the system's 108 bytes, a process number included.
    if (beside.toLocal8Bit().size() + 12 < 100) return beside;
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QFileInfo(base).isDir()) base = QDir::tempPath();
    const QByteArray key = QCryptographicHash::hash(store.toUtf8() + '\n' + QByteArray::number(::getuid()),
                                                    QCryptographicHash::Sha256)
                               .toHex()
                               .left(16);
    return base + QStringLiteral("/velta-x-") + QString::fromLatin1(key);
}

// The folder exists, is the user's own and no one else's to enter.
bool private_folder(const QString& path)
{
    if (!QDir().mkpath(path)) return false;
    const QFileInfo info(path);
    if (!info.isDir() || info.isSymLink() || info.ownerId() != ::getuid()) return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool is_number(const QString& name)
{
    if (name.isEmpty()) return false;
    for (const QChar c : name)
        if (!c.isDigit()) return false;
    return true;
}

struct Listener {
    std::function<std::u16string()> held;
    std::function<void()> show;
};
std::unique_ptr<Listener> g_listener;

// Answers one question once its line is complete: "1" when this editor holds the project asked
// for (and then shows its window), else "0".
void answer(QLocalSocket* socket)
{
    if (!g_listener) return;
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kLongestQuestion) socket->abort();
        return;
    }
    QByteArray line = socket->readLine(kLongestQuestion);
    if (line.endsWith('\n')) line.chop(1);
    const std::u16string asked = QString::fromUtf8(line).toStdU16String();
    const std::u16string mine = g_listener->held ? g_listener->held() : std::u16string();
    const bool holds = !mine.empty() && SameProjectFile(asked, mine);
    socket->write(holds ? "1\n" : "0\n");
    socket->flush();
    socket->disconnectFromServer();
    if (holds && g_listener->show) g_listener->show();
}

}  // namespace

bool SameProjectFile(std::u16string_view a, std::u16string_view b)
{
    if (a.empty() || b.empty()) return false;
    const QString first = QFileInfo(qs(a)).canonicalFilePath();
    return !first.isEmpty() && first == QFileInfo(qs(b)).canonicalFilePath();
}

void ListenForOpenRequests(std::function<std::u16string()> held, std::function<void()> show)
{
    if (g_listener || !QCoreApplication::instance()) return;
    const QString folder = instances_folder();
    if (!private_folder(folder)) return;
    auto* server = new QLocalServer(QCoreApplication::instance());
    server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = folder + QLatin1Char('/') + QString::number(QCoreApplication::applicationPid());
    // A socket of an editor that ended without closing it may carry this process number.
    QLocalServer::removeServer(name);
    if (!server->listen(name)) {
        delete server;
        return;
    }
    g_listener = std::make_unique<Listener>(Listener{std::move(held), std::move(show)});
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] { answer(socket); });
            answer(socket);
        }
    });
}

bool ShowEditorHolding(std::u16string_view path)
{
    const QString wanted = QFileInfo(qs(path)).canonicalFilePath();
    if (wanted.isEmpty()) return false;
    const QDir folder(instances_folder());
    if (!folder.exists()) return false;
    const QString own = QString::number(QCoreApplication::applicationPid());
    const QStringList entries =
        folder.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry == own || !is_number(entry)) continue;
        const QString name = folder.filePath(entry);
        QLocalSocket socket;
        socket.connectToServer(name);
        if (!socket.waitForConnected(kAnswerMs)) {
            // Nobody listens there any more: the editor ended without closing its socket.
            const auto error = socket.error();
            if (error == QLocalSocket::ConnectionRefusedError || error == QLocalSocket::ServerNotFoundError)
                QFile::remove(name);
            continue;
        }
        socket.write(wanted.toUtf8() + '\n');
        if (!socket.waitForBytesWritten(kAnswerMs)) continue;
        while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState &&
               socket.waitForReadyRead(kAnswerMs)) {
        }
        if (socket.canReadLine() && socket.readLine(8).startsWith('1')) return true;
    }
    return false;
}

}  // namespace veltax
