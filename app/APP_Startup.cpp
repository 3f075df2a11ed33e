#include "APP_Startup.h"

#include "APP_TermSignal.h"
#include "MISC/MISC_Init.h"
#include "QT_TRACES/TRACES_Helpers.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMEMFAT/FILE/VARSMEMFAT_StoreState.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFat.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

QThread *BlockingRequestThreadRead = nullptr;
QThread *BlockingRequestThreadWrite = nullptr;
QThread *TraceWorkerThread = nullptr;
QThread *UpdaterWorkerThread = nullptr;
QThread *WebTaviWorkerThread = nullptr;

namespace
{
QThread *NewNamedThread(char const *Name)
{
    QThread *Thread = new QThread();
    Thread->setObjectName(QString::fromLatin1(Name));
    return Thread;
}
}

void APP_CreateWorkerThreads()
{
    BlockingRequestThreadRead = NewNamedThread("THREAD_BLOCKING");
    BlockingRequestThreadWrite = NewNamedThread("THREAD_BLOCKING_WRITE");
    TraceWorkerThread = NewNamedThread("THREAD_TRACES");
    UpdaterWorkerThread = NewNamedThread("THREAD_UPDATER");
    WebTaviWorkerThread = NewNamedThread("THREAD_WEBTAVI");
}

QList<QThread *> APP_WorkerThreads()
{
    QList<QThread *> Threads;
    for (QThread *Thread : {BlockingRequestThreadRead, BlockingRequestThreadWrite, TraceWorkerThread,
                            UpdaterWorkerThread, WebTaviWorkerThread})
        if (Thread != nullptr)
            Threads.append(Thread);
    return Threads;
}

void APP_StartWorkerThreads()
{
    for (QThread *Thread : APP_WorkerThreads())
        Thread->start();
}

namespace
{
// The stop's waits for the disk (ms).
qint64 const FirstWaitLineMs = 1000;
qint64 const WaitLineEveryMs = 5000;
qint64 const LongestWaitMs = 60000;

void SayOnStderr(QString const &Text)
{
    std::fprintf(stderr, "draxim: %s\n", Text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// The end of a stop that does not wait for the disk any more: the bank
// thread may be in the middle of a write, which leaves the stored files
// whole (a file takes its name once whole on disk).
[[noreturn]] void EndAtOnce(int Code, QString const &Why)
{
    // Nothing a start reads changes from here on: what is said below is
    // what the next start finds.
    VARSMEMFAT_FreezeStores();
    // A factory reset that was acknowledged and is not done is said, as the
    // next start finds it: not done, finished by it (its intent written, or
    // synced), or its settings reset with some of its files left.
    QString const ResetCut = MISC_FactoryResetCutText(Why);
    bool const ResetLeft = !ResetCut.isEmpty();
    if (ResetLeft)
        SayOnStderr(ResetCut);
    int NotInPlace = 0;
    QString const Unstored = VARSMEMFAT_WaitingUnstoredText(Why, &NotInPlace);
    for (QString const &Line : Unstored.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        SayOnStderr(Line);
    // Stored, in the store's log: said, not lost.
    if (QString const Kept = VARSMEMFAT_KeptText(); !Kept.isEmpty())
        SayOnStderr(Kept);
    // A setting in place whose sync had not answered is said, not counted
    // as lost: the process's end does not take it away.
    bool const Lost = ResetLeft || NotInPlace > 0 || !VARSMEMFAT_UnstoredText().isEmpty();
    ::_exit(Lost ? APP_EXIT_UNSTORED : Code);
}
}

namespace
{
// Until the flush is done, saying what the stop waits for; a second signal
// or too long a wait ends the process at once.
void WaitFlush(std::shared_ptr<CLASS_BANK_FLUSH> const &Flush, int Code)
{
    QElapsedTimer Waited;
    Waited.start();
    qint64 NextLine = FirstWaitLineMs;
    while (!Flush->IsDone())
    {
        qint64 const Left = std::min(NextLine, LongestWaitMs) - Waited.elapsed();
        if (APP_WaitTermSignal(Flush->DoneFd(), int(std::max<qint64>(Left, 0))))
        {
            // The process's second signal ends the stop now. A first one
            // comes while a stop the device began itself (a shutdown
            // request, a failed start) waits: the stop it asks for is under
            // way, and it is told so at once.
            if (APP_TermSignalsTaken() >= 2)
                EndAtOnce(Code, QStringLiteral("the stop was ended by a second signal"));
            NextLine = Waited.elapsed();
            continue;
        }
        if (Flush->IsDone())
            break;
        if (Waited.elapsed() >= LongestWaitMs)
            EndAtOnce(Code, QStringLiteral("the disk did not take them within %1 s").arg(LongestWaitMs / 1000));
        if (Waited.elapsed() >= NextLine)
        {
            // What it waits for, counted wherever it is known: settings to
            // store (a second signal loses them), else settings stored in a
            // journal to put in their own files (the next start does it).
            QString const Waiting = VARSMEMFAT_WaitingText();
            QString const Filing = VARSMEMFAT_FilingText();
            QString const What =
                MISC_FactoryResetUnderWay() ? QStringLiteral(" (and to end the factory reset)") : QString();
            SayOnStderr(!Waiting.isEmpty()
                            ? QStringLiteral("stopping: waiting for the disk to store %1%2 (a second signal ends now "
                                             "without them)")
                                  .arg(Waiting, What)
                        : !Filing.isEmpty()
                            ? QStringLiteral("stopping: waiting for the disk to copy %1 from the journal into the "
                                             "bank files%2 (a second signal ends now: the next start does it)")
                                  .arg(Filing, What)
                            : QStringLiteral("stopping: waiting for the disk%1 (a second signal ends now)").arg(What));
            NextLine += WaitLineEveryMs;
        }
    }
}
}

void APP_FlushAndStopBanks(int Code)
{
    if (VarsMemFatObj == nullptr)
        return;
    // An acknowledged factory reset is done before the device ends.
    // A second signal ends the stop between the reset's steps too.
    MISC_FinishFactoryReset([Code](std::shared_ptr<CLASS_BANK_FLUSH> const &Flush) { WaitFlush(Flush, Code); },
                            [Code] {
                                if (APP_WaitTermSignal(-1, 0) && APP_TermSignalsTaken() >= 2)
                                    EndAtOnce(Code, QStringLiteral("the stop was ended by a second signal"));
                            });
    WaitFlush(VarsMemFatObj->StartFlush(), Code);
    VarsMemFatObj->StopBankThread();
}

namespace
{
std::atomic<bool> ExitStarted{false};
}

bool APP_ExitStarted()
{
    return ExitStarted.load();
}

void APP_ExitHandler(int Code)
{
    ExitStarted = true;
    APP_FlushAndStopBanks(Code);
    for (QThread *Thread : APP_WorkerThreads())
    {
        Thread->quit();
        Thread->wait(250);
    }
    QCoreApplication::exit(Code);
}

int APP_RefuseStart(QString const &Reason)
{
    QvTracesLevelError(TRACE_LOCATION("app/APP_Startup") + "The start is refused: " + Reason, 0);
    std::fprintf(stderr, "draxim: %s\n", Reason.toLocal8Bit().constData());
    std::fflush(stderr);
    return APP_EXIT_REFUSED;
}

int APP_StopStatus(int Code)
{
    if (Code != 0 && Code != 1)
        return Code;
    // Settings whose bank files the stop's fold could not write are in the
    // store's log, synced: stored, and said so.
    if (QString const Kept = VARSMEMFAT_KeptText(); !Kept.isEmpty())
    {
        QvTracesLevelError(TRACE_LOCATION("app/APP_Startup") + Kept, 0);
        std::fprintf(stderr, "draxim: %s\n", Kept.toLocal8Bit().constData());
        std::fflush(stderr);
    }
    QString const Unstored = VARSMEMFAT_UnstoredText();
    if (Unstored.isEmpty())
        return Code;
    QvTracesLevelError(TRACE_LOCATION("app/APP_Startup") + Unstored, 0);
    std::fprintf(stderr, "draxim: %s\n", Unstored.toLocal8Bit().constData());
    std::fflush(stderr);
    return APP_EXIT_UNSTORED;
}

namespace
{
// Why Folder cannot take new files (access() also tells a read-only file
// system); empty when it can.
QString WriteFailure(QString const &Folder)
{
    if (::access(QFile::encodeName(Folder).constData(), W_OK | X_OK) == 0)
        return QString();
    return QString::fromLocal8Bit(std::strerror(errno));
}
}

QString APP_SessionWriteFailure()
{
    QString const Session = QDir::currentPath();
    if (QString const Why = WriteFailure(Session); !Why.isEmpty())
        return QStringLiteral("%1: the session folder cannot be written (%2)").arg(Session, Why);
    // The banks' folders and each variable's folder in them.
    QString const Banks = QStringLiteral("QV_USER_INTERNAL");
    if (!QFileInfo(Banks).isDir())
        return QString();
    QStringList Folders{Banks};
    QDirIterator Bank(Banks, {QStringLiteral("Save*FileBank")}, QDir::Dirs | QDir::NoDotAndDotDot);
    while (Bank.hasNext())
    {
        Folders << Bank.next();
        QDirIterator Variable(Bank.filePath(), QDir::Dirs | QDir::NoDotAndDotDot);
        while (Variable.hasNext())
            Folders << Variable.next();
    }
    for (QString const &Folder : Folders)
        if (QString const Why = WriteFailure(Folder); !Why.isEmpty())
            return QStringLiteral("%1: a folder of the memory banks cannot be written (%2)")
                .arg(QDir(Session).filePath(Folder), Why);
    return QString();
}
