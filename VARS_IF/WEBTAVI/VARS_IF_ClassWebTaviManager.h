#ifndef VARS_IF_CLASSWEBTAVIMANAGER_H
#define VARS_IF_CLASSWEBTAVIMANAGER_H

// The web-interface server process, started from the node runtime beside
// draxim. It reads the pass of its device connections on its standard input,
// which stays open for draxim's life: its end tells the server that draxim is
// gone, however it ended. The server has started once it says so on its
// output ("web server: http://..."); a server that ends first, or is still
// silent after the start bound, fails the start with its reason (the last
// line of its error output). One that ends later is started again after a
// pause that grows while it keeps ending soon after its start. It runs in a
// process group of its own; a reboot or shutdown request stops it (SIGTERM,
// waited for a bounded time, then the whole group killed), after which
// draxim leaves its event loop with 1 (reboot) or 0 (shutdown). Also keeps the status of
// the Cuedeck controllers equal to their enable switches. The application
// connects the manager's ends to its exit path.

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

class CLASS_UTILS_SERVERPROCESS;
class CLASS_VARS;
class QCoreApplication;
class QThread;

struct WEBTAVI_COMMAND
{
    QString Program;
    QStringList Arguments;
};

// The server script, relative to the session folder.
extern char const WEBTAVI_SCRIPT[];
// The first line the server writes once it serves.
extern char const WEBTAVI_STARTED_LINE[];

// A listening socket on 127.0.0.1:Port (close-on-exec, backlog 511), tried
// again for a few seconds while the port is in use (the server of a device
// that has just ended); -1, with Error set for people, when it cannot be had.
// SendBuffer, when not 0, is the send buffer of every connection it takes
// (SO_SNDBUF, which the system doubles); NotSentLow, when not 0, how much of
// what they are given may wait unsent before a writer is told to write more
// (TCP_NOTSENT_LOWAT).
int WEBTAVI_Listen(int Port, QString const &Name, QString &Error, int SendBuffer = 0, int NotSentLow = 0);
// The send buffer of the HTTP port's connections (within what the system
// lets any process set, net.core.wmem_max, 208 KiB by default): the system
// takes about 400 KiB of an answer whose client does not read, not 4 MB as
// with its own sizing, so that the web server sees sooner whether a client
// reads, and answers to hundreds of clients that do not cost it a tenth.
extern int const WEBTAVI_HTTP_SEND_BUFFER;
// What may wait unsent on an HTTP connection, beyond what its client's window
// takes: a writer hears of room again as soon as its client has read a window's
// update, so that a client reading 27 KiB/s is seen reading within about a
// second (some 5 s with the send buffer alone), and a client that does not
// read holds some 150 KiB in the system, not 450.
extern int const WEBTAVI_HTTP_NOT_SENT_LOW;

// Program and arguments of the web server for these ports; it finds the
// HTTP and external QVJ listening sockets at descriptors 3 and 4.
WEBTAVI_COMMAND WEBTAVI_BuildCommand(QString const &ProgramFolder, int HttpPort, int ExtQvjPort, int IntQvjPort,
                                     QList<int> const &Tk880Ports);

class CLASS_WEBTAVI_MANAGER : public QObject
{
    Q_OBJECT
public:
    // How long a server may take to say it serves.
    static constexpr int StartTimeoutMs = 30000;
    // The pause before a server that ended is started again: doubled while
    // servers end within RestartResetMs of their start, up to the maximum.
    static constexpr int RestartMinMs = 1000;
    static constexpr int RestartMaxMs = 30000;
    static constexpr int RestartResetMs = 60000;

    explicit CLASS_WEBTAVI_MANAGER(QObject *Parent = nullptr);
    ~CLASS_WEBTAVI_MANAGER() override;

    void ExecWEBTAVIWithQVProcess(QString const &Program, QStringList const &Arguments);
    // Listening sockets every server started from now on finds at 3, 4, ...;
    // the manager holds them until the server is stopped for good.
    void SetListeners(QList<int> const &Fds);
    CLASS_UTILS_SERVERPROCESS *GetProcess() const { return Process; }
    // Stops the server for good (no restart); in the manager's thread.
    void Stop();

signals:
    void SIGNAL_StartWebTavi(QString const &Program, QStringList const &Arguments);
    // The server was stopped on a request: the program ends with exitCode.
    void SIGNAL_CloseWebTAVI(int exitCode);
    // The first server serves (once).
    void SIGNAL_Started();
    // The first server did not start; Reason says why, for people.
    void SIGNAL_StartFailed(QString const &Reason);

public slots:
    void KillWebTavi();

private:
    void Spawn();
    void Line(bool IsError, QByteArray const &Text);
    void Ended();
    void Fail(QString const &Reason);
    void CuedeckEnableChanged(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);

    CLASS_UTILS_SERVERPROCESS *Process;
    QString Program;
    QStringList Arguments;
    QTimer StartBound;
    QTimer Restart;
    QElapsedTimer RunClock;
    QString LastError;
    QList<int> Listeners;
    int RestartDelayMs = RestartMinMs;
    bool Running = false;
    bool Started = false;
    bool Failed = false;
    bool Stopping = false;
};

extern CLASS_WEBTAVI_MANAGER *WEBTAVIInitObj;

// Binds the web server's HTTP and external QVJ ports and starts it; the
// reason the start ends with (a port it cannot listen on), or empty.
QString WEBTAVI_Init(int HttpPort, int ExtQvjPort, int IntQvjPort, QList<int> const &Tk880Ports,
                     QCoreApplication &Application, QThread *Thread);

// Stops the server from the main thread, waiting a bounded time for the
// manager's thread to do it (nothing once that thread has ended, and no more
// wait when it ends before it could): a SIGTERM does not leave the server
// running with its ports taken.
void WEBTAVI_KillServer();

#endif
