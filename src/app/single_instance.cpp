// The single-instance channel over a local socket, guarded by a lock file; the request and its
// answers are those of hand_over.h.
#include "app/single_instance.h"

#include "app/hand_over.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

namespace kalvet {

namespace {

constexpr char kReceived = 'R';
constexpr char kDone = 'D';

// Waits until socket has a whole answer line; its first character, or 0.
char ReadAnswer(QLocalSocket& socket, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer::Forever
                                                : QDeadlineTimer(timeoutMs));
    while (!socket.canReadLine()) {
        if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0)
            return 0;
        const int left = deadline.isForever() ? -1 : int(deadline.remainingTime());
        if (left == 0 || !socket.waitForReadyRead(left)) {
            if (!socket.canReadLine()) return 0;
        }
    }
    const QByteArray line = socket.readLine();
    return line.isEmpty() ? char(0) : line.front();
}

} // namespace

TSingleInstance::TSingleInstance(QString socketFile, TInstanceTimeouts timeouts)
    : FSocketFile(std::move(socketFile)), FTimeouts(timeouts) {}

TSingleInstance::~TSingleInstance() {
    if (FServer) FServer->close();
}

QString TSingleInstance::DefaultSocketFile() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/')) return runtime + QStringLiteral("/kalvet-pro.socket");
    // Without a runtime folder: a folder of this user's own in the temporary folder, which
    // nobody else may have made or entered (else nobody could be trusted to answer on it).
    const QString folder = QDir::tempPath() + QStringLiteral("/kalvet-pro-%1").arg(::getuid());
    const QByteArray path = QFile::encodeName(folder);
    ::mkdir(path.constData(), 0700);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return {};
    return folder + QStringLiteral("/kalvet-pro.socket");
}

TSingleInstance::TSend TSingleInstance::Send(const std::string& fileName, bool connectOnly) {
    QLocalSocket socket;
    socket.connectToServer(FSocketFile);
    if (!socket.waitForConnected(FTimeouts.ConnectMs)) return TSend::NoServer;
    if (connectOnly) {
        socket.disconnectFromServer();
        return TSend::Delivered;
    }
    const std::string request = HandOverRequest(fileName);
    socket.write(request.data(), qint64(request.size()));
    if (!socket.waitForBytesWritten(FTimeouts.AnswerMs)) return TSend::NoAnswer;
    if (ReadAnswer(socket, FTimeouts.AnswerMs) != kReceived) return TSend::NoAnswer;
    // Taken: the program opens the file, perhaps after a question to the user.
    return ReadAnswer(socket, -1) == kDone ? TSend::Delivered : TSend::NoAnswer;
}

TSingleInstance::TRole TSingleInstance::Start(const std::string& fileName) {
    if (FSocketFile.isEmpty()) return TRole::Alone;
    const QDeadlineTimer deadline(FTimeouts.StartMs);
    for (;;) {
        switch (Send(fileName, fileName.empty())) {
        case TSend::Delivered:
            return fileName.empty() ? TRole::NothingToSend : TRole::HandedOver;
        case TSend::NoAnswer:
            return TRole::Alone;
        case TSend::NoServer:
            break;
        }
        // Only the holder of the lock listens, so a socket file found now is left over from a
        // program that ended without closing it. The lock of such a program is taken over.
        auto lock = std::make_unique<QLockFile>(FSocketFile + QStringLiteral(".lock"));
        lock->setStaleLockTime(0); // stale only when its program is gone, never by age
        if (lock->tryLock(0)) {
            QLocalServer::removeServer(FSocketFile);
            auto* server = new QLocalServer(this);
            server->setSocketOptions(QLocalServer::UserAccessOption);
            if (!server->listen(FSocketFile)) {
                delete server;
                return TRole::Alone;
            }
            FLock = std::move(lock);
            FServer = server;
            QObject::connect(FServer, &QLocalServer::newConnection, this, [this] { Accept(); });
            return TRole::First;
        }
        // Another program holds the lock and is about to listen.
        if (deadline.hasExpired()) return TRole::Alone;
        QThread::msleep(50);
    }
}

void TSingleInstance::Accept() {
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        // A socket whose request is being handled is deleted by its handler.
        QObject::connect(socket, &QLocalSocket::disconnected, socket, [socket] {
            if (!socket->property("taken").toBool()) socket->deleteLater();
        });
        QObject::connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->property("taken").toBool()) return;
            QByteArray data = socket->property("data").toByteArray() + socket->readAll();
            bool error = false;
            const std::optional<std::string> path = ParseHandOverRequest(
                std::string_view(data.constData(), size_t(data.size())), error);
            if (error) {
                socket->abort();
                socket->deleteLater();
                return;
            }
            if (!path) {
                socket->setProperty("data", data);
                return;
            }
            socket->setProperty("taken", true);
            socket->write(QByteArray(1, kReceived) + '\n');
            socket->flush();
            const QPointer<QLocalSocket> guard(socket);
            if (OnHandOver) OnHandOver(*path);
            if (!guard) return;
            socket->write(QByteArray(1, kDone) + '\n');
            socket->flush();
            socket->disconnectFromServer();
            socket->deleteLater();
        });
    }
}

} // namespace kalvet
