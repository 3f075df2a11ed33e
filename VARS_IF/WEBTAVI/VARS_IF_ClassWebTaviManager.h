#ifndef VARS_IF_CLASSWEBTAVIMANAGER_H
#define VARS_IF_CLASSWEBTAVIMANAGER_H

// The web-interface server process: started once from the node runtime beside
// draxim, stopped on a reboot or shutdown request (SIGTERM, waited for, one
// info line), after which draxim leaves its event loop with 1 (reboot) or 0
// (shutdown); a server that crashes or fails meanwhile is traced as an error. Also keeps the status of
// the Cuedeck controllers equal to their enable switches. The application
// connects the manager's ends to its exit path.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class CLASS_UTILS_SPAWNPROCESS;
class CLASS_VARS;
class QCoreApplication;
class QThread;

struct WEBTAVI_COMMAND
{
    QString Program;
    QStringList Arguments;
};

// Program and arguments of the web server for these ports.
WEBTAVI_COMMAND WEBTAVI_BuildCommand(QString const &ProgramFolder, int HttpPort, int ExtQvjPort, int IntQvjPort,
                                     QList<int> const &Tk880Ports);

class CLASS_WEBTAVI_MANAGER : public QObject
{
    Q_OBJECT
public:
    explicit CLASS_WEBTAVI_MANAGER(QObject *Parent = nullptr);
    ~CLASS_WEBTAVI_MANAGER() override;

    void ExecWEBTAVIWithQVProcess(QString const &Program, QStringList const &Arguments);
    CLASS_UTILS_SPAWNPROCESS *GetProcess() const { return Process; }

signals:
    void SIGNAL_StartWebTavi(QString const &Program, QStringList const &Arguments);
    // The server was stopped on a request: the program ends with exitCode.
    void SIGNAL_CloseWebTAVI(int exitCode);
    // The server did not start in time (sent from the manager's thread,
    // possibly before the main event loop runs): the program ends with 0.
    void SIGNAL_StartFailed();

public slots:
    void KillWebTavi();

private:
    void CuedeckEnableChanged(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);

    CLASS_UTILS_SPAWNPROCESS *Process;
};

extern CLASS_WEBTAVI_MANAGER *WEBTAVIInitObj;

void WEBTAVI_Init(int HttpPort, int ExtQvjPort, int IntQvjPort, QList<int> const &Tk880Ports,
                  QCoreApplication &Application, QThread *Thread);

// Stops the server from the main thread, waiting a bounded time for the
// manager's thread to do it (nothing once that thread has ended, and no more
// wait when it ends before it could): a SIGTERM does not leave the server
// running with its ports taken.
void WEBTAVI_KillServer();

#endif
