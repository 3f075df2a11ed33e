#include "drxdevice.h"
#include "drxports.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <signal.h>

namespace
{
// Whether a server may listen on Port now (loopback, as the device does).
bool CanListen(quint16 Port)
{
    // The probe closes its socket on return: the port was free at that moment but is not held for
    // the caller.
    QTcpServer Server;
    return Server.listen(QHostAddress::LocalHost, Port);
}
} // namespace

// A macro, so that the compiler can join it to further script text as adjacent literals. The
// resume() call is needed because Node reports the end of standard input only on a stream that is
// being read.
#define DRX_WEB_SERVER_START                                                                        \
    "process.stdin.on('end', () => process.exit(0)).on('error', () => process.exit(0)).resume();\n" \
    "console.log('web server: http://127.0.0.1:0/ (stand-in)');\n"
char const DrxTest::WebServerStart[] = DRX_WEB_SERVER_START;
char const DrxTest::IdleWebServer[] = DRX_WEB_SERVER_START "setInterval(() => {}, 1000);\n";

quint16 DrxTest::FreePort()
{
    // Ports handed out by the loop below. The system may pick a port again once its socket is
    // closed, and such a repeat is drawn anew.
    static QSet<quint16> Given;
    if (quint16 const Port = PortBelowEphemeral(CanListen))
        return Port;
    // No room below the ephemeral range: one the system picks.
    for (;;)
    {
        QTcpServer Server;
        Server.listen(QHostAddress::LocalHost, 0);
        quint16 const Port = Server.serverPort();
        // Port 0 means that listening failed; returning it ends a loop that might otherwise never
        // finish.
        if (Port == 0 || !Given.contains(Port))
        {
            Given.insert(Port);
            return Port;
        }
    }
}

void DrxTest::WriteFile(QString const &Path, QByteArray const &Data)
{
    // QFile creates a file but not the folders above it. Opening with WriteOnly then truncates, so
    // an existing file is replaced whole.
    QDir().mkpath(QFileInfo(Path).path());
    QFile File(Path);
    if (File.open(QIODevice::WriteOnly))
        File.write(Data);
}

QByteArray DrxTest::ReadFile(QString const &Path)
{
    QFile File(Path);
    // A file that cannot be opened reads as empty. The /proc readers below count on this for
    // threads that end while they are being listed.
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

bool DrxTest::WaitFor(std::function<bool()> const &Condition, int TimeoutMs)
{
    QElapsedTimer Timer;
    Timer.start();
    // Condition is tried before the clock is looked at, so it runs at least once even with a
    // time-out of 0. Its own running time is not cut short.
    while (!Condition())
    {
        if (Timer.elapsed() > TimeoutMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

QString DrxTest::DraximPath()
{
    return QStringLiteral(DRX_BINARY_DIR "/draxim");
}

// ---------------------------------------------------------------------------

DrxTest::Session::Session(T_CARDS CardKind)
    : QvpPort(FreePort()), QvjPort(FreePort()), HttpPort(FreePort()), QvjExtPort(FreePort()),
      Tk880Ports({FreePort(), FreePort(), FreePort()})
{
    // The launcher's default session, as scripts/run writes it.
    QString CurrentGroup;
    QByteArray const Table = ReadFile(QStringLiteral(DRX_SOURCE_DIR "/catalogue/data/launcher-settings-default.tsv"));
    QList<QByteArray> Rows = Table.split('\n');
    // Row 0 is skipped; cells 0, 1 and 3 of the others are group, key and value.
    for (int i = 1; i < Rows.size(); ++i)
    {
        QList<QByteArray> const Cells = Rows.at(i).split('\t');
        // Also passes over the empty piece that split leaves after a final newline.
        if (Cells.size() < 4)
            continue;
        QString const Group = QString::fromUtf8(Cells.at(0));
        QString const Key = QString::fromUtf8(Cells.at(1));
        QString const Value = QString::fromUtf8(Cells.at(3));
        if (Group.isEmpty())
        {
            // Write adds this session's own ports, so the ones in the table are left out here and
            // no port key stands twice.
            if (!Key.contains("PORT"))
                General += Key + "=" + Value + "\n";
            continue;
        }
        if (CardKind == NO_CARDS)
            continue;
        // A heading is written at each change of group, so the rows of a group have to be
        // adjacent: A, A, B gives two headings, but A, B, A gives three.
        if (Group != CurrentGroup)
        {
            Cards += "\n[" + Group + "]\n";
            CurrentGroup = Group;
        }
        Cards += Key + "=" + Value + "\n";
    }
    WriteFile(FilePath("QV_APPS/webapp-bundle/dist/server/server.app.js"), IdleWebServer);
    Write();
}

void DrxTest::Session::Write()
{
    QString Ports = QString("PORT=%1\nQVJ_EXT_PORT=%2\nQVJ_INT_PORT=%3\nQVP_INT_PORT=%4\n")
                        .arg(HttpPort)
                        .arg(QvjExtPort)
                        .arg(QvjPort)
                        .arg(QvpPort);
    // The keys count from 1: the three ports of the constructor become QV_TK880_1_PORT to
    // QV_TK880_3_PORT.
    for (int i = 0; i < Tk880Ports.size(); ++i)
        Ports += QString("QV_TK880_%1_PORT=%2\n").arg(i + 1).arg(Tk880Ports.at(i));
    // The ports belong to the general group, so they have to come before the first card heading.
    WriteFile(FilePath("settings.ini"), ("[General]\n" + General + Ports + Cards).toUtf8());
}

void DrxTest::Session::SetCards(QString const &CardGroups)
{
    // The newline in front separates the first card heading from the port lines that Write puts
    // before it.
    Cards = "\n" + CardGroups;
    // A key that SetSetting appends to the last group then starts on a line of its own.
    if (!Cards.endsWith('\n'))
        Cards += '\n';
    Write();
}

void DrxTest::Session::SetSetting(QString const &Key, QString const &Value)
{
    QString Group = "General";
    QString Name = Key;
    if (Key.contains('/'))
    {
        // Only the first slash separates: "A/B/C" is the key "B/C" in group "A".
        Group = Key.section('/', 0, 0);
        Name = Key.section('/', 1);
    }
    // Changes the first line that sets Name, or appends one. Comparing with the "=" included keeps
    // a key from matching a longer one that begins alike.
    auto Replace = [&](QString &Text, bool AddIfMissing) {
        QStringList Lines = Text.split('\n');
        for (QString &Line : Lines)
            if (Line.startsWith(Name + "="))
            {
                Line = Name + "=" + Value;
                Text = Lines.join('\n');
                return true;
            }
        if (AddIfMissing)
            Text += Name + "=" + Value + "\n";
        return AddIfMissing;
    };
    if (Group == "General")
    {
        Replace(General, true);
    }
    else
    {
        QString const Header = "[" + Group + "]\n";
        int const Start = Cards.indexOf(Header);
        if (Start < 0)
        {
            Cards += "\n" + Header + Name + "=" + Value + "\n";
        }
        else
        {
            // The group ends at the newline before the next heading, or at the end of the text. In
            // "[A]\nK=1\n\n[B]\n" the body of A is "K=1\n", and the blank line stays in front of
            // [B].
            int End = Cards.indexOf("\n[", Start + Header.size());
            if (End < 0)
                End = Cards.size();
            QString Body = Cards.mid(Start + Header.size(), End - Start - Header.size());
            Replace(Body, true);
            Cards = Cards.left(Start + Header.size()) + Body + Cards.mid(End);
        }
    }
    Write();
}

void DrxTest::Session::CopyFactoryEdids()
{
    QDir const Source(QStringLiteral(DRX_SOURCE_DIR "/resources/media/QV_EDID"));
    QDir().mkpath(FilePath("media/QV_EDID"));
    // QFile::copy does not overwrite, so a file the test has already put there under the same name
    // stays.
    for (QString const &Name : Source.entryList(QDir::Files))
        QFile::copy(Source.filePath(Name), FilePath("media/QV_EDID/" + Name));
}

void DrxTest::Session::CopyWebAppAssets()
{
    QString const Source = QStringLiteral(DRX_BINARY_DIR "/webapp/dist/server/assets");
    QString const Target = FilePath("QV_APPS/webapp-bundle/dist/server/assets");
    QDirIterator It(Source, QDir::Files, QDirIterator::Subdirectories);
    while (It.hasNext())
    {
        QString const From = It.next();
        // The rest of the path after Source, with its leading slash, is hung onto Target, which
        // keeps the subfolders: "/img/a.png" lands in the "img" folder of the target.
        QString const To = Target + From.mid(Source.size());
        QDir().mkpath(QFileInfo(To).path());
        QFile::copy(From, To);
    }
}

QString DrxTest::Session::Trace(QString const &Kind) const
{
    QDir const Folder(FilePath("QV_TRACES/draxim"));
    // The kind is matched between two underscores of the file name, and the texts are joined in
    // name order.
    QStringList Files = Folder.entryList({"*_" + Kind + "_*.log"}, QDir::Files, QDir::Name);
    QString Text;
    for (QString const &Name : Files)
        Text += QString::fromUtf8(ReadFile(Folder.filePath(Name)));
    return Text;
}

QString DrxTest::Session::InfoTrace() const
{
    return Trace("INFO");
}

QString DrxTest::Session::ErrorTrace() const
{
    return Trace("ERROR");
}

QJsonObject DrxTest::Session::BankValues(QString const &Name) const
{
    QDir const Bank(FilePath("QV_USER_INTERNAL/SaveVarFileBank"));
    // The two underscores end the name, so asking for "A" does not also match a folder "AB__1".
    QStringList const Folders = Bank.entryList({Name + "__*"}, QDir::Dirs);
    // The folder has to be unambiguous: no match and several matches both give an empty object.
    if (Folders.size() != 1)
        return QJsonObject();
    QDir const Folder(Bank.filePath(Folders.first()));
    // QDir::Time sorts the newest file first, which is why first() is the one read below.
    QStringList const Files = Folder.entryList({"*.json"}, QDir::Files, QDir::Time);
    if (Files.isEmpty())
        return QJsonObject();
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QJsonDocument const Doc = QJsonDocument::fromBinaryData(ReadFile(Folder.filePath(Files.first())));
    QT_WARNING_POP
    return Doc.object().value("ItemObj").toObject().value("Values").toObject();
}

// ---------------------------------------------------------------------------

namespace
{
// The device's own children (its web server), started by any of its threads:
// killing the device alone would leave them running.
void KillChildren(qint64 Pid)
{
    // Linux lists children under the thread that started them, so the "children" file of each
    // thread has to be read.
    QDirIterator Tasks(QString("/proc/%1/task").arg(Pid), QDir::Dirs | QDir::NoDotAndDotDot);
    while (Tasks.hasNext())
        for (QByteArray const &Child : DrxTest::ReadFile(Tasks.next() + "/children").split(' '))
        {
            bool Ok = false;
            qint64 const ChildPid = Child.trimmed().toLongLong(&Ok);
            // Pieces that are no number, such as the one after a trailing space, are dropped. The
            // test for a positive id matters because kill with 0 would signal the test's own
            // process group.
            if (Ok && ChildPid > 0)
                ::kill(static_cast<pid_t>(ChildPid), SIGKILL);
        }
}

// The signal a process ended on by a fault of its own (a crash, an abort), 0
// for an exit or a signal a test sends to end it (SIGKILL, SIGTERM).
int FaultSignal(QProcess const &Process)
{
    if (Process.exitStatus() != QProcess::CrashExit)
        return 0;
    // For a process ended by a signal, QProcess gives the signal's number as the exit code.
    int const Signal = Process.exitCode();
    for (int const Fault : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP})
        if (Signal == Fault)
            return Signal;
    return 0;
}
} // namespace

DrxTest::Device::~Device()
{
    if (Process.state() != QProcess::NotRunning)
    {
        // The children go first: once the device has ended, the /proc entries that name them are
        // gone.
        KillChildren(Process.processId());
        // This sends SIGKILL, which FaultSignal does not count, so a device still running here
        // does not fail the test.
        Process.kill();
        Process.waitForFinished(10000);
    }
    // A device that crashed fails the test, also one whose checks all passed
    // (a crash on the way out, or one the test never looked for).
    if (int const Signal = FaultSignal(Process))
    {
        QByteArray const Text = Program.toLocal8Bit() + " crashed: signal " + QByteArray::number(Signal) + " (" +
                                QByteArray(::strsignal(Signal)) + ")";
        // Outside a test function there is no test to fail, so the crash is only printed.
        if (QTest::currentTestFunction() != nullptr)
            QTest::qFail(Text.constData(), __FILE__, __LINE__);
        else
            std::fprintf(stderr, "%s\n", Text.constData());
    }
}

bool DrxTest::Device::Start(Session const &S, QProcessEnvironment const &Env)
{
    return Launch(S, Env) && Connect(S);
}

bool DrxTest::Device::Launch(Session const &S, QProcessEnvironment const &Env)
{
    // Kept for Qvj, which opens a connection of its own for each request and is given no Session.
    QvjPort = S.QvjPort;
    Process.setProcessEnvironment(Env);
    // The device's error output goes straight to that of the test; its standard output stays
    // readable through Process.
    Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Process.start(Program, {S.Path() + "/"});
    return Process.waitForStarted(10000);
}

bool DrxTest::Device::Connect(Session const &S)
{
    QElapsedTimer Timer;
    Timer.start();
    // The port may open only some time after the process has started, so a failed attempt is
    // repeated, unless the process has ended meanwhile.
    while (Timer.elapsed() < 30000)
    {
        Socket.connectToHost(QHostAddress::LocalHost, S.QvpPort);
        if (Socket.waitForConnected(500))
            return true;
        // Brings the socket back to the unconnected state that the next connectToHost needs.
        Socket.abort();
        if (Process.state() == QProcess::NotRunning)
            return false;
        QTest::qWait(100);
    }
    return false;
}

namespace
{
// "<tid> <name> <state> <wait channel>" for each thread (a stopped or
// sleeping process tells itself apart from a busy one).
QString ThreadStates(qint64 Pid)
{
    QString Text = "threads (id, name, state, waiting in):\n";
    QString const Tasks = QString("/proc/%1/task").arg(Pid);
    QStringList const Ids = QDir(Tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (QString const &Id : Ids)
    {
        QByteArray const Stat = DrxTest::ReadFile(Tasks + "/" + Id + "/stat");
        // The name stands in parentheses and may itself contain one, so the last ")" is sought:
        // "12 (a) b) S" gives the state "S". A thread that has ended since the listing shows "?".
        int const Close = Stat.lastIndexOf(')');
        QByteArray const State = Close > 0 ? Stat.mid(Close + 2, 1) : QByteArray("?");
        Text += QString("%1 %2 %3 %4\n")
                    .arg(Id, QString::fromUtf8(DrxTest::ReadFile(Tasks + "/" + Id + "/comm").trimmed()),
                         QString::fromLatin1(State),
                         QString::fromUtf8(DrxTest::ReadFile(Tasks + "/" + Id + "/wchan").trimmed()));
    }
    return Text;
}
}

QString DrxTest::ThreadStacks(qint64 Pid)
{
    // QProcess gives 0 as the id of a process that is not running.
    if (Pid <= 0)
        return QString();
    // Taken before gdb attaches, because attaching stops the threads and changes the states to be
    // shown.
    QString const States = ThreadStates(Pid);
    QString const Gdb = QStandardPaths::findExecutable("gdb");
    if (Gdb.isEmpty())
        return States;
    QProcess Debugger;
    Debugger.setProcessChannelMode(QProcess::MergedChannels);
    // -nx keeps the user's gdb start-up files out, and -batch makes gdb leave after the command.
    Debugger.start(Gdb, {"-batch", "-nx", "-p", QString::number(Pid), "-ex", "thread apply all bt"});
    if (!Debugger.waitForFinished(60000))
        Debugger.kill();
    return States + QString::fromLocal8Bit(Debugger.readAll());
}

bool DrxTest::Device::WaitReady(int TimeoutMs)
{
    QElapsedTimer Timer;
    Timer.start();
    while (Timer.elapsed() < TimeoutMs)
    {
        // Another value counts as not ready, like no answer within 2 s, and the question is put
        // again. The last try may run past TimeoutMs.
        if (Ask("SYrdy", "SYrdy", 2000) == "SYrdy1")
            return true;
        // A device that ended never gets ready.
        if (Process.state() == QProcess::NotRunning)
            return false;
        QTest::qWait(200);
    }
    qWarning("draxim not ready after %d ms; its threads:\n%s", TimeoutMs,
             qPrintable(ThreadStacks(Process.processId())));
    return false;
}

void DrxTest::Device::ReadLines()
{
    // An unfinished line stays in the socket until its newline has come; trimmed then takes off
    // the line end.
    while (Socket.canReadLine())
        Lines.append(Socket.readLine().trimmed());
}

void DrxTest::Device::Send(QByteArray const &Line)
{
    Socket.write(Line + "\n");
    // Pushes the bytes out now, without waiting for the event loop to run.
    Socket.flush();
}

QByteArray DrxTest::Device::WaitLine(QByteArray const &Code, int TimeoutMs)
{
    QElapsedTimer Timer;
    Timer.start();
    for (;;)
    {
        // Reading comes before the time check, so a time-out of 0 still finds a line that has
        // already arrived.
        ReadLines();
        for (int i = 0; i < Lines.size(); ++i)
            if (Lines.at(i).startsWith(Code))
            {
                QByteArray const Found = Lines.at(i);
                // The lines before the match are dropped along with it. With A1, B1, A2 in the
                // buffer, waiting for "B" returns B1 and leaves A2, so waits have to follow the
                // order of arrival.
                Lines.erase(Lines.begin(), Lines.begin() + i + 1);
                return Found;
            }
        if (Timer.elapsed() >= TimeoutMs)
            return QByteArray();
        // Returns early when data comes; the short slice lets the time-out be checked while the
        // device is silent.
        Socket.waitForReadyRead(50);
    }
}

namespace
{
// The start of the answer to an indexed QVP line ("1,CBsta" or "6,1,0,100PRpoh"
// under the code "CBsta" or "PRpoh"): the code and the indexes ("CBsta1,",
// "PRpoh6,1,0,"), so that a change of another index pushed meanwhile is not
// taken for the answer. Code itself for a line without indexes.
QByteArray AnswerStart(QByteArray const &Line, QByteArray const &Code)
{
    // Read passes a longer code for an indexed query, with the indexes already in it, and that
    // comes back unchanged.
    if (Code.size() != 5 || !Line.endsWith(Code))
        return Code;
    QByteArray const Arguments = Line.left(Line.size() - Code.size());
    // Counts the leading digits and commas. For "6,1,0,100PRpoh" this is 9, and going back to the
    // last comma leaves 6, giving "PRpoh6,1,0,". "2SHsre" has no comma, so its code stays bare.
    int Run = 0;
    while (Run < Arguments.size() && (std::isdigit(uchar(Arguments.at(Run))) || Arguments.at(Run) == ','))
        ++Run;
    // A read ends its indexes with a comma; a write's value follows the last one.
    int Indexes = Run;
    while (Indexes > 0 && Arguments.at(Indexes - 1) != ',')
        --Indexes;
    return Code + Arguments.left(Indexes);
}
} // namespace

QByteArray DrxTest::Device::Ask(QByteArray const &Line, QByteArray const &Code, int TimeoutMs)
{
    ReadLines();
    // An older line with the same code would otherwise pass for the answer. A test that needs the
    // lines received so far has to take them with Pending before it asks.
    Lines.clear();
    Send(Line);
    return WaitLine(AnswerStart(Line, Code), TimeoutMs);
}

QByteArray DrxTest::Device::Read(QByteArray const &Query, int TimeoutMs)
{
    // The code is the last five characters. For "0,3,ISffi" the line awaited starts with
    // "ISffi0,3,", so another index is not mistaken for it.
    QByteArray const Code = Query.right(5);
    return Ask(Query, Code + Query.left(Query.size() - Code.size()), TimeoutMs);
}

bool DrxTest::Device::WaitAnswer(QByteArray const &Query, QByteArray const &Expected, int TimeoutMs)
{
    // A single Read may wait its own 5 s, so the whole can last that much longer than TimeoutMs.
    return WaitFor([&]() { return Read(Query) == Expected; }, TimeoutMs);
}

QList<QByteArray> DrxTest::Device::Collect(int Ms)
{
    QElapsedTimer Timer;
    Timer.start();
    // Slices are 50 ms or what is left of Ms. The lower bound of 1 matters because time passes
    // after the loop's test: a remainder of -1 would make waitForReadyRead wait without limit.
    while (Timer.elapsed() < Ms)
        Socket.waitForReadyRead(qMax<qint64>(1, qMin<qint64>(50, Ms - Timer.elapsed())));
    return Pending();
}

QList<QByteArray> DrxTest::Device::Pending()
{
    ReadLines();
    QList<QByteArray> Result;
    // Swapping empties the buffer, so each line is handed out once.
    Result.swap(Lines);
    return Result;
}

namespace
{
// A change pushed to every QVJ client ({"path":..., "value":...} of a path
// other than the one asked) that arrives before the answer. Answers carry the
// path asked, an "op" or an "error"; large frames are answers.
bool IsQvjPushOfAnotherPath(QByteArray const &Frame, QString const &Asked)
{
    // A request without a path gives nothing to compare with, so its first frame is taken as the
    // answer.
    if (Asked.isEmpty() || Frame.size() > 65536)
        return false;
    QJsonObject const Object = QJsonDocument::fromJson(Frame).object();
    QJsonValue const Path = Object.value("path");
    // A frame that is not a JSON object has no path and therefore counts as an answer.
    return Path.isString() && Path.toString() != Asked && !Object.contains("op") && !Object.contains("error");
}
}

QByteArray DrxTest::Device::Qvj(QByteArray const &Json, int TimeoutMs)
{
    QTcpSocket Client;
    Client.connectToHost(QHostAddress::LocalHost, QvjPort);
    if (!Client.waitForConnected(10000))
        return QByteArray();
    // The byte 0x04 ends a frame in both directions.
    Client.write(Json + '\x04');
    Client.flush();
    QString const Asked = QJsonDocument::fromJson(Json).object().value("path").toString();
    QByteArray Data;
    QElapsedTimer Timer;
    Timer.start();
    while (Timer.elapsed() < TimeoutMs)
    {
        Client.waitForReadyRead(50);
        Data += Client.readAll();
        int End;
        // One read may bring several frames or part of one. Complete frames are taken off the
        // front in turn, and an unfinished rest waits in Data for more bytes.
        while ((End = Data.indexOf('\x04')) >= 0)
        {
            QByteArray const Frame = Data.left(End);
            Data.remove(0, End + 1);
            if (!IsQvjPushOfAnotherPath(Frame, Asked))
                return Frame;
        }
    }
    return QByteArray();
}

qint64 DrxTest::Device::MemoryKb(QByteArray const &Field) const
{
    for (QByteArray const &Line : ReadFile(QString("/proc/%1/status").arg(Process.processId())).split('\n'))
        if (Line.startsWith(Field + ':'))
            return Line.mid(Field.size() + 1).simplified().split(' ').value(0).toLongLong();
    return -1;
}

int DrxTest::Device::WaitExit(int TimeoutMs)
{
    if (Process.state() != QProcess::NotRunning && !Process.waitForFinished(TimeoutMs))
    {
        // As in the destructor, the children have to be found while the device still exists.
        KillChildren(Process.processId());
        Process.kill();
        Process.waitForFinished(5000);
        // Both special results lie outside 0 to 255, so they cannot be mistaken for an exit code.
        return -1000;
    }
    return Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -2000;
}

int DrxTest::Device::Shutdown(int Value, int TimeoutMs)
{
    // The value stands before the code, as in "2SHsre". The answer is not awaited; the end of the
    // process is what counts.
    Send(QByteArray::number(Value) + "SHsre");
    return WaitExit(TimeoutMs);
}

QList<QByteArray> DrxTest::UntilFinal(Device &D, QByteArray const &Prefix, QByteArray const &Code)
{
    QList<QByteArray> Lines;
    for (;;)
    {
        // Lines without Prefix are dropped by WaitLine, so Code has to begin with Prefix or its
        // lines are never seen. The minute applies to each line, not to the whole sequence.
        QByteArray const Line = D.WaitLine(Prefix, 60000);
        if (Line.isEmpty())
            return {};
        Lines << Line;
        // The whole line is compared, so a value such as 10 is final although it begins with 1.
        if (Line.startsWith(Code) && Line != Code + "1")
            return Lines;
    }
}

QList<int> DrxTest::Values(QList<QByteArray> const &Lines, QByteArray const &Code)
{
    QList<int> Found;
    // Text after the code that is not a number gives 0, as toInt does on failure.
    for (QByteArray const &Line : Lines)
        if (Line.startsWith(Code))
            Found << Line.mid(Code.size()).toInt();
    return Found;
}

QString DrxTest::Quoted(QByteArray const &Line, QByteArray const &Code)
{
    // Only the length of Code is used, so for an indexed answer it has to include the indexes.
    QByteArray Value = Line.mid(Code.size());
    if (Value.startsWith('"') && Value.endsWith('"'))
        Value = Value.mid(1, Value.size() - 2);
    // The device writes its text in Latin-1.
    return QString::fromLatin1(Value);
}

QList<QByteArray> DrxTest::Until(Device &D, QByteArray const &Line, QList<QByteArray> const &Awaited)
{
    // Empties the buffer, so that an awaited line which came before the request does not count.
    D.Pending();
    D.Send(Line);
    QList<QByteArray> Lines;
    QElapsedTimer Timer;
    Timer.start();
    // Lines are compared whole and in any order. A line listed twice in Awaited is satisfied by
    // one arrival, and an empty list is complete at once.
    auto Complete = [&]() {
        for (QByteArray const &Wanted : Awaited)
            if (!Lines.contains(Wanted))
                return false;
        return true;
    };
    while (!Complete() && Timer.elapsed() < 20000)
        Lines += D.Collect(50);
    // After a time-out this holds what did arrive, so the caller has to check for the lines it
    // needs.
    return Lines;
}

bool DrxTest::InOrder(QList<QByteArray> const &Lines, QList<QByteArray> const &Expected)
{
    // Index of the next expected line. With A, X, B and A, B expected it goes 1, 1, 2 and matches;
    // with B, A it stops at 1. An empty Expected matches anything.
    int Position = 0;
    for (QByteArray const &Line : Lines)
        if (Position < Expected.size() && Line == Expected.at(Position))
            ++Position;
    return Position == Expected.size();
}
