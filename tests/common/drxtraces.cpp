/*
 * Runs the trace module on a temporary folder and reads back the messages it writes. The first
 * start in a process fixes folder and thread for all later callers. ErrorTraces and InfoTraces
 * bracket a callback with two marker lines, poll the file until the closing one shows and keep
 * what lies between. FreshTraceMessages starts nothing itself, so a start must come before it; it
 * takes the text past the caller's offset.
 */
#include "drxtraces.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace
{
QString const Name = QStringLiteral("DRXTEST");
QThread *TraceThread = nullptr;
QString TraceFolder;
int Marks = 0;

// The module's folder, once started (on Thread when given).
QString Start(QString const &Program, QString const &Label, QThread *Thread)
{
    // A filled TraceFolder means started: a later call's Program, Label and Thread have no effect.
    if (!TraceFolder.isEmpty())
        return TraceFolder;
    static QTemporaryDir Root;
    TraceFolder = Root.path() + "/QV_TRACES/" + Program;
    QDir().mkpath(TraceFolder);
    QvTracesInit(Program, Label, QDir(Root.path() + "/QV_TRACES"), Thread, nullptr, nullptr, 0, nullptr);
    QvTracesStart(false);
    return TraceFolder;
}

void StartTraces()
{
    if (!TraceFolder.isEmpty())
        return;
    TraceThread = new QThread;
    TraceThread->setObjectName("THREAD_TRACES");
    TraceThread->start();
    Start(Name, QStringLiteral("label"), TraceThread);
}

QString TraceText(bool Error)
{
    QFile File(QFileInfo(TraceFolder + (Error ? "/CURRENT_ERROR.lnk" : "/CURRENT_INFO.lnk")).symLinkTarget());
    return File.open(QIODevice::ReadOnly) ? QString::fromUtf8(File.readAll()) : QString();
}

QStringList Traces(bool Error, std::function<void()> const &Run)
{
    StartTraces();
    auto Trace = Error ? [](QString const &Text) { QvTracesLevelError(Text); }
                       : [](QString const &Text) { QvTracesLevelInfo(Text); };
    // Marks never repeat in a process: the first call uses 0 and 1, the next 2 and 3, so an older
    // call's lines cannot match.
    QString const Before = "@@mark " + QString::number(Marks++);
    QString const After = "@@mark " + QString::number(Marks++);
    Trace(Before);
    Run();
    Trace(After);
    QElapsedTimer Timer;
    Timer.start();
    QString Text;
    // qWait also runs this thread's events, which the writing needs after an in-place start. After
    // 5 seconds the text at hand is parsed as it is.
    while (!(Text = TraceText(Error)).contains(After) && Timer.elapsed() < 5000)
        QTest::qWait(5);
    QStringList Lines;
    bool Inside = false;
    for (QString const &Line : Text.split('\n'))
    {
        // Empty for a line without "[M]", so the further lines of a multi-line message are dropped
        // here.
        QString const Message = Line.section("[M]", 1);
        if (Message == Before)
            Inside = true;
        else if (Message == After)
            break;
        else if (Inside && !Message.isEmpty())
            Lines.append(Message);
    }
    return Lines;
}
} // namespace

QString DrxTest::StartTracesInPlace(QString const &Program)
{
    return Start(Program, QString(), nullptr);
}

QStringList DrxTest::FreshTraceMessages(bool Error, int &Seen)
{
    // Lines traced in this thread are written by its posted work.
    QCoreApplication::sendPostedEvents();
    QString const All = TraceText(Error);
    // Seen counts decoded characters, not bytes, and belongs to one file: error and info need
    // separate counters.
    QString const Fresh = All.mid(Seen);
    Seen = All.size();
    QStringList Messages;
    // Each line of the file starts with its time stamp.
    static QRegularExpression const Start(QStringLiteral("\n(?=\\[)"));
    // "[t1][M]a\nb\n[t2][M]c\n" gives "[t1][M]a\nb" and "[t2][M]c\n"; only the last piece keeps
    // its newline, chopped below.
    for (QString const &Line : Fresh.split(Start, Qt::SkipEmptyParts))
    {
        int const At = Line.indexOf("][M]");
        if (At < 0 || Line.contains("PROGRAM START") || Line.contains("[M]Version "))
            continue;
        QString Message = Line.mid(At + 4);
        if (Message.endsWith('\n'))
            Message.chop(1);
        Messages << Message;
    }
    return Messages;
}

QStringList DrxTest::ErrorTraces(std::function<void()> const &Run)
{
    return Traces(true, Run);
}

QStringList DrxTest::InfoTraces(std::function<void()> const &Run)
{
    return Traces(false, Run);
}
