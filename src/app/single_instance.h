// One running program per user: the first start listens on a local socket; a later start
// hands its file over through it and ends once the first one has opened the file.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class QLocalServer;
class QLockFile;

namespace kalvet {

// How long a start waits for the others.
struct TInstanceTimeouts {
    int ConnectMs = 1000; // for the running program's socket to accept the connection
    int AnswerMs = 5000;  // for the running program to take the request: longer means it hangs
    int StartMs = 10000;  // for another starting program to begin listening
};

class TSingleInstance final : public QObject {
public:
    enum class TRole {
        First,         // this program listens; the others hand their files to it
        HandedOver,    // the running program has opened the file: this start ends
        NothingToSend, // a program runs and no file was named: this start ends silently
        Alone,         // the running program does not answer: this one runs without listening
    };

    // socketFile: the socket's full path; the lock file is the same path + ".lock".
    explicit TSingleInstance(QString socketFile, TInstanceTimeouts timeouts = {});
    ~TSingleInstance() override;

    // Decides this start's role, handing fileName (absolute; empty: nothing) over when a
    // program already runs.
    TRole Start(const std::string& fileName);

    // The first program: called for each handed-over file; the sender waits until it returns.
    std::function<void(const std::string&)> OnHandOver;

    // $XDG_RUNTIME_DIR/kalvet-pro.socket, or the temporary folder + "/kalvet-pro-<uid>.socket".
    [[nodiscard]] static QString DefaultSocketFile();

private:
    enum class TSend { Delivered, NoAnswer, NoServer };
    TSend Send(const std::string& fileName, bool connectOnly);
    void Accept();

    QString FSocketFile;
    TInstanceTimeouts FTimeouts;
    std::unique_ptr<QLockFile> FLock;
    QLocalServer* FServer = nullptr;
};

} // namespace kalvet
