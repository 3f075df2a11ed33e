#ifndef VARS_IF_CLASSWEBTAVIMANAGER_H
#define VARS_IF_CLASSWEBTAVIMANAGER_H

// The web-interface server process: started once from the node runtime beside
// draxim, killed on a reboot or shutdown request, after which draxim leaves
// its event loop with 1 (reboot) or 0 (shutdown). Also keeps the status of
// the Cuedeck controllers equal to their enable switches.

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
    void SIGNAL_CloseWebTAVI(int exitCode);

public slots:
    void KillWebTavi();

private:
    void CuedeckEnableChanged(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);

    CLASS_UTILS_SPAWNPROCESS *Process;
};

extern CLASS_WEBTAVI_MANAGER *WEBTAVIInitObj;

void WEBTAVI_Init(int HttpPort, int ExtQvjPort, int IntQvjPort, QList<int> const &Tk880Ports,
                  QCoreApplication &Application, QThread *Thread);

#endif
