#ifndef LAUNCHER_ENV_H
#define LAUNCHER_ENV_H

// Shared by the launcher's test folders, windows or none: a private sessions
// root, temporary and working folder, recorded message boxes and file
// choosers, version folders and fake simulators beside the test binary, the
// test process's traces.

#include "LAUNCHER/DEVICE/DEVICE_ClassMainBackEnd.h"
#include "LAUNCHER/DEVICE/DEVICE_Helpers.h"
#include "LAUNCHER/LAUNCHER_MessageBox.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "drxenv.h"
#include "drxtest.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace LauncherTest
{
inline bool WaitFor(std::function<bool()> const &Done, int TimeoutMs = 10000)
{
    QElapsedTimer Timer;
    Timer.start();
    while (!Done())
    {
        if (Timer.elapsed() > TimeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// Runs the application's loop until something quits it; after TimeoutMs
// (a bound for a loaded machine) it is quit with 1. The bound goes with the
// call: a timer left on the application would quit a later test's loop.
inline int RunApplication(int TimeoutMs)
{
    QTimer Bound;
    Bound.setSingleShot(true);
    QObject::connect(&Bound, &QTimer::timeout, qApp, []() { qApp->exit(1); });
    Bound.start(TimeoutMs);
    int const Status = qApp->exec();
    // A second quit posted meanwhile (each window closed asks one) would be
    // delivered outside exec(): Qt then ends every later event loop of the
    // process at once (a later case's signal spies).
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    return Status;
}

// Lets the queued chains of the windows and the back end run out.
// What was just done (a click, a key) reaches the back end in queued steps
// (the widget, the window or form, the back end): each is delivered first,
// whatever the machine's load, then Ms of the event loop.
inline void Settle(int Ms = 150)
{
    for (int Step = 0; Step < 4; ++Step)
        QCoreApplication::sendPostedEvents();
    QTest::qWait(Ms);
}

inline void WriteFile(QString const &Path, QByteArray const &Data)
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile File(Path);
    if (File.open(QIODevice::WriteOnly))
        File.write(Data);
}

// Replaces Path at once (a new file renamed over it): another run of the same
// test binary at the same time, or a launcher starting the simulator written
// there, never sees it empty or half written. False when it could not.
inline bool WriteFileAtomically(QString const &Path, QByteArray const &Data,
                                QFileDevice::Permissions Permissions = QFileDevice::ReadOwner |
                                                                       QFileDevice::WriteOwner |
                                                                       QFileDevice::ReadGroup | QFileDevice::ReadOther)
{
    QDir().mkpath(QFileInfo(Path).path());
    QSaveFile File(Path);
    return File.open(QIODevice::WriteOnly) && File.setPermissions(Permissions) && File.write(Data) == Data.size() &&
           File.commit();
}

inline QByteArray ReadFile(QString const &Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// A private environment: HOME, the XDG folders (the sessions root among
// them) and the temporary folder in a fresh tree, restored afterwards, a
// working folder, and boxes and choosers answered by the test.
class Environment
{
public:
    Environment()
    {
        QDir().mkpath(Dir.Path("work"));
        QDir::setCurrent(Dir.Path("work"));
        RecordBoxes();
        // A question is recorded as a box and answered with the next of
        // Answers (none left: the Escape answer).
        LAUNCHER_SetAskHook([this](LAUNCHER_T_BOX const &Box) {
            Questions.append(Box);
            return Answers.isEmpty() ? QMessageBox::NoButton : Answers.takeFirst();
        });
        LAUNCHER_SetChooserHook([this](LAUNCHER_T_CHOOSER Kind, QString const &) {
            return Kind == LAUNCHER_CHOOSE_DIRECTORY ? ChosenDirectory : ChosenFile;
        });
    }
    ~Environment()
    {
        QDir::setCurrent(QCoreApplication::applicationDirPath());
        LAUNCHER_SetBoxHook(nullptr);
        LAUNCHER_SetAskHook(nullptr);
        LAUNCHER_SetChooserHook(nullptr);
    }

    // Boxes recorded, not shown.
    void RecordBoxes()
    {
        LAUNCHER_SetBoxHook([this](LAUNCHER_T_BOX const &Box) { Boxes.append(Box); });
    }
    QString Root() const { return DEVICE_Helprs_SessionsRoot(); }
    QString Path(QString const &Relative) const { return Dir.Path(Relative); }
    QString Folder() const { return Dir.Root(); }
    QStringList BoxTexts() const
    {
        QStringList Texts;
        for (LAUNCHER_T_BOX const &Box : Boxes)
            Texts << Box.Text;
        return Texts;
    }
    QStringList SessionFolders() const
    {
        return QDir(Root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

    DrxTest::PrivateEnvironment Dir;
    QList<LAUNCHER_T_BOX> Boxes;
    QList<LAUNCHER_T_BOX> Questions;
    QList<QMessageBox::StandardButton> Answers;
    QString ChosenDirectory;
    QString ChosenFile;
};

// Resource folders of the four versions beside the test binary, as the build
// lays them out for lanvik: a web application and a media folder. Files
// beside the binary are shared by every run of it: replaced at once.
inline void MakeVersionResources()
{
    for (char const *Version : {"3_1_78", "3_0_255", "2_5_14", "2_4_27"})
    {
        QString const Base = QCoreApplication::applicationDirPath() + "/MERIDANE_" + Version + "/ressources/";
        WriteFileAtomically(Base + "QV_APPS/webapp-bundle/dist/server/server.app.js",
                            QByteArray("// ") + Version + "\n");
        WriteFileAtomically(Base + "media/QV_EDID/edid.bin", "EDID");
    }
}

// Logs its path, arguments and pid, keeps a child, logs TERM (and whether its
// child is still there) and exits with the code the test leaves in a file
// ("always <code>": every start ends with it), after writing the file named
// by FAKE_DRAXIM_STDERR, when there is one, on its standard error. On TERM it
// exits with 0, or as the file FAKE_DRAXIM_TERM says: "exit <code>" (after
// writing that standard error), "ignore" (it runs on), "second <code>" (it
// runs on, and exits so on the second TERM), "die" (ended by the signal, as
// a process that has no handler for it yet), "said die" (that standard error
// written, then ended by the signal). While it runs it
// writes the file FAKE_DRAXIM_SAY, once there, on its standard error.
// (moc's tokenizer reads the script's quotes as C++'s: it skips it)
#ifndef Q_MOC_RUN
QByteArray const FakeDraxim = R"(#!/bin/sh
say() { if [ -n "$FAKE_DRAXIM_STDERR" ] && [ -f "$FAKE_DRAXIM_STDERR" ]; then cat "$FAKE_DRAXIM_STDERR" >&2; fi; }
on_term() {
  st=$(cut -d" " -f3 /proc/$child/stat 2>/dev/null); case "$st" in ""|Z) s=gone;; *) s=alive;; esac
  echo "term $$ $s" >> "$FAKE_DRAXIM_LOG"
  how=$(cat "$FAKE_DRAXIM_TERM" 2>/dev/null)
  case "$how" in
    ignore) return ;;
    "second "*) terms=$((terms + 1)); [ "$terms" -ge 2 ] || return; say; exit "${how#second }" ;;
    die) trap - TERM; kill -TERM $$ ;;
    "said die") say; trap - TERM; kill -TERM $$ ;;
    "exit "*) say; exit "${how#exit }" ;;
  esac
  exit 0
}
terms=0
trap on_term TERM
sleep 600 &
child=$!
echo "start $$ $child $0 $# $*" >> "$FAKE_DRAXIM_LOG"
# Read once: the test may remove the file meanwhile (the run then goes on).
code=$(cat "$FAKE_DRAXIM_CODE" 2>/dev/null)
if [ -n "$code" ]; then
  case "$code" in "always "*) code=${code#always } ;; *) rm -f "$FAKE_DRAXIM_CODE" ;; esac
  sleep 0.3
  kill $child
  say
  if [ "$code" = crash ]; then kill -SEGV $$; fi
  exit "$code"
fi
if [ -n "$FAKE_DRAXIM_SAY" ]; then
  (while :; do
    if [ -f "$FAKE_DRAXIM_SAY" ]; then cat "$FAKE_DRAXIM_SAY" >&2; rm -f "$FAKE_DRAXIM_SAY"; fi
    sleep 0.1
  done) &
fi
while :; do wait; sleep 0.2; done
)";
#endif

// Fake simulators of the given versions beside the test binary (replaced at
// once: another run may be starting one).
inline void MakeFakeSimulators(QStringList const &Versions)
{
    QString const App = QCoreApplication::applicationDirPath();
    for (QString const &Version : Versions)
    {
        WriteFileAtomically(App + "/MERIDANE_" + Version + "/bin/draxim", FakeDraxim,
                            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        WriteFileAtomically(App + "/MERIDANE_" + Version + "/ressources/QV_APPS/app.js", "//");
    }
}

// A window test's start: the version resources and a fake simulator of
// 3.1.78 that logs its runs and never ends by itself.
inline void MakeFakeSimulatorRun()
{
    MakeVersionResources();
    MakeFakeSimulators({"3_1_78"});
    qputenv("FAKE_DRAXIM_LOG", QFile::encodeName(DrxTest::TempDir() + "/fake.log"));
    qputenv("FAKE_DRAXIM_CODE", QFile::encodeName(DrxTest::TempDir() + "/none"));
}

// Answers every GET with the current body.
class VersionServer : public QObject
{
public:
    VersionServer()
    {
        Server.listen(QHostAddress::LocalHost, 0);
        connect(&Server, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket *Socket = Server.nextPendingConnection())
            {
                connect(Socket, &QTcpSocket::readyRead, Socket, [this, Socket]() {
                    Request += Socket->readAll();
                    if (!Request.contains("\r\n\r\n"))
                        return;
                    Request.clear();
                    ++Requests;
                    Socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                  QByteArray::number(Body.size()) + "\r\nConnection: close\r\n\r\n" + Body);
                    Socket->disconnectFromHost();
                });
                connect(Socket, &QTcpSocket::disconnected, Socket, &QObject::deleteLater);
            }
        });
    }
    QString Url(QString const &Path = "/versions.json") const
    {
        return QString("http://127.0.0.1:%1%2").arg(Server.serverPort()).arg(Path);
    }

    QTcpServer Server;
    QByteArray Body;
    QByteArray Request;
    int Requests = 0;
};

// A session folder in the sessions root with the given settings.ini text.
inline QString MakeSession(QString const &Name, QByteArray const &Settings)
{
    QString const Folder = DEVICE_Helprs_SessionsRoot() + Name;
    WriteFile(Folder + "/settings.ini", Settings);
    return Folder;
}

// Info and error traces of the test process, written under a folder of its own.
inline QString TraceFolder()
{
    static QTemporaryDir Dir;
    static bool Started = false;
    if (!Started)
    {
        auto *Thread = new QThread;
        Thread->setObjectName("THREAD_TRACES");
        QvTracesInit("lanvik", "lanvik", QDir(Dir.path()), Thread, nullptr, nullptr, 10300, nullptr);
        Thread->start();
        QvTracesStart(false);
        Started = true;
    }
    return Dir.path() + "/lanvik";
}

inline QString Traces(QString const &Kind)
{
    QString Text;
    QDir const Folder(TraceFolder());
    for (QString const &Name : Folder.entryList({"*_" + Kind + "_*.log"}, QDir::Files, QDir::Name))
        Text += QString::fromUtf8(ReadFile(Folder.filePath(Name)));
    return Text;
}

// Waits until the info or error traces hold Text.
inline bool WaitTrace(QString const &Kind, QString const &Text, int TimeoutMs = 5000)
{
    return WaitFor([&] { return Traces(Kind).contains(Text); }, TimeoutMs);
}

// The settings.ini file as "GROUP/KEY" -> value text (top-level keys bare).
inline QMap<QString, QString> ReadSettings(QString const &Path)
{
    QSettings File(Path, QSettings::IniFormat);
    QMap<QString, QString> Values;
    for (QString const &Key : File.allKeys())
        Values.insert(Key, File.value(Key).toString());
    return Values;
}

// The first of Ports another process listens on (on any address), 0 when all are free.
inline quint16 TakenPort(QList<quint16> const &Ports)
{
    for (quint16 Port : Ports)
    {
        QTcpServer Probe;
        if (!Probe.listen(QHostAddress::Any, Port))
            return Port;
    }
    return 0;
}

// Who listens on Port, as "ss" shows it (empty when it cannot tell).
inline QString PortHolder(quint16 Port)
{
    QProcess Ss;
    Ss.start("ss", {"-Hltnp", QString("sport = :%1").arg(Port)});
    if (!Ss.waitForFinished(5000))
        return QString();
    QString Holder = QString::fromUtf8(Ss.readAllStandardOutput()).simplified();
    // Its parent, age and command line tell which test or session left it.
    QRegularExpressionMatchIterator Pids = QRegularExpression("pid=(\\d+)").globalMatch(Holder);
    QStringList List;
    while (Pids.hasNext())
        List << Pids.next().captured(1);
    if (!List.isEmpty())
    {
        QProcess Ps;
        Ps.start("ps", {"-o", "pid,ppid,etimes,args", "-p", List.join(',')});
        if (Ps.waitForFinished(5000))
            Holder += "; " + QString::fromUtf8(Ps.readAllStandardOutput()).simplified();
    }
    return Holder;
}

// This process's standard error, written to a file for the object's life.
class StandardError
{
public:
    StandardError() : Path(DrxTest::TempDir() + "/stderr.txt")
    {
        std::fflush(stderr);
        Saved = ::dup(STDERR_FILENO);
        int const Fd = ::open(QFile::encodeName(Path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(Fd, STDERR_FILENO);
        ::close(Fd);
    }
    ~StandardError() { Restore(); }
    QString Text()
    {
        Restore();
        return QString::fromLocal8Bit(ReadFile(Path));
    }

private:
    void Restore()
    {
        if (Saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(Saved, STDERR_FILENO);
        ::close(Saved);
        Saved = -1;
    }
    QString Path;
    int Saved = -1;
};

// The rows of a catalogue table, split at tabs, header left out.
inline QList<QStringList> Table(QString const &Name)
{
    QList<QStringList> Rows;
    QList<QByteArray> const Lines = ReadFile(QStringLiteral(DRX_SOURCE_DIR "/catalogue/data/") + Name).split('\n');
    for (int i = 1; i < Lines.size(); ++i)
        if (!Lines.at(i).isEmpty())
            Rows << QString::fromUtf8(Lines.at(i)).split('\t');
    return Rows;
}
}

#endif
