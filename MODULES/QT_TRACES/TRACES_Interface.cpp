#include "TRACES_Interface.h"

#include "TRACES_ClassWorkerFile.h"

#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <cstdio>

const QString TRACES_MESSAGE_SYMBOLE[3] = {QStringLiteral("[M]"), QStringLiteral("[V]"), QStringLiteral("[T]")};

namespace
{
// Set once during start-up, never deleted.
std::atomic<CLASS_WORKER *> ModuleWorker{nullptr};
QElapsedTimer ModuleClock;
std::atomic<bool> DebugLevel{false};
std::atomic<bool> AppLevel{false};

unsigned int LargestNumber(QList<QFileInfo> const &Files, QChar Separator, int MinParts, int Part)
{
    unsigned int Largest = 0;
    for (QFileInfo const &File : Files)
    {
        unsigned int Number = 0;
        if (TRACE_FunctionHlp_ReadNamePart(File.fileName(), Separator, MinParts, Part, Number) && Number > Largest)
            Largest = Number;
    }
    return Largest;
}
}

bool TRACE_FunctionHlp_ReadNamePart(QString const &Name, QChar Separator, int MinParts, int Part, unsigned int &Number)
{
    // As Name.split(Separator, Qt::SkipEmptyParts), without making the parts.
    int const Size = Name.size();
    int Count = 0;
    int From = 0;
    int To = 0;
    for (int At = 0; At < Size && Count < MinParts;)
    {
        while (At < Size && Name.at(At) == Separator)
            ++At;
        if (At == Size)
            break;
        int const Start = At;
        while (At < Size && Name.at(At) != Separator)
            ++At;
        if (Count == Part)
        {
            From = Start;
            To = At;
        }
        ++Count;
    }
    if (Count < MinParts)
        return false;
    bool Ok = false;
    Number = QStringRef(&Name, From, To - From).toUInt(&Ok, 10);
    return Ok;
}

void TRACE_FunctionHlp_StartMachineTime()
{
    ModuleClock.start();
}

qint64 TRACE_FunctionHlp_GetCurrentMachineTime()
{
    return ModuleClock.isValid() ? ModuleClock.elapsed() : 0;
}

void TRACE_FunctionHlp_AppendTraceFormatTime(QString &Line, qint64 Time)
{
    // The clock counts milliseconds from the start: never negative.
    quint64 Rest = quint64(Time);
    QChar Digits[20];
    int First = 20;
    do
    {
        Digits[--First] = QLatin1Char(char('0' + Rest % 10));
        Rest /= 10;
    } while (Rest != 0);
    while (20 - First < 13)
        Digits[--First] = QLatin1Char('0');
    Line += QLatin1Char('[');
    Line.append(Digits + First, 20 - First);
    Line += QLatin1Char(']');
}

QString TRACE_FunctionHlp_GetTraceFormatTime()
{
    QString Time;
    Time.reserve(15);
    TRACE_FunctionHlp_AppendTraceFormatTime(Time, TRACE_FunctionHlp_GetCurrentMachineTime());
    return Time;
}

QString TRACE_FunctionHlp_GetThreadName(QThread *Thread)
{
    QString Name = Thread ? Thread->objectName() : QString();
    if (Name.isEmpty())
        return QStringLiteral("[UNKNOWN]");
    Name.remove(QStringLiteral("THREAD_"), Qt::CaseSensitive);
    return QLatin1Char('[') + Name + QLatin1Char(']');
}

QString TRACE_FunctionHlp_GetTraceFileName(QString const &Prefix)
{
    return Prefix + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) +
           QStringLiteral(".log");
}

unsigned int TRACE_FunctionHlp_GetCurrentLogFilePrefixNumber(QList<QFileInfo> const &Files)
{
    return LargestNumber(Files, QLatin1Char('_'), 2, 0);
}

unsigned int TRACE_FunctionHlp_GetCurrentLogFileSuffixNumber(QList<QFileInfo> const &Files)
{
    return LargestNumber(Files, QLatin1Char('.'), 3, 2);
}

void QvTracesInit(QString const &Name, QString const &, QDir const &TraceDir, QThread *Thread,
                  TRACES_ErrorCallback ErrorCallback, TRACES_RotationCallback RotationCallback,
                  unsigned int RotationInterval, TRACES_FileNumberFunction FileNumberFunction, bool LinksInThread)
{
    CLASS_WORKER *Current = ModuleWorker;
    if (Current && Current->GetStatusInit())
        return;
    DebugLevel = true;
    AppLevel = false;
    TRACE_FunctionHlp_StartMachineTime();

    QString const AbsPath = TraceDir.absolutePath();
    if (AbsPath.isEmpty())
        return;
    if (!TraceDir.exists())
    {
        fprintf(stderr, "Can't write logs, %s do not exist\n", AbsPath.toUtf8().constData());
        fflush(stderr);
        return;
    }
    CLASS_WORKER *Worker = new CLASS_WORKER_FILE(
        AbsPath + QLatin1Char('/') + Name, Name, ErrorCallback, RotationCallback, RotationInterval, FileNumberFunction,
        nullptr, LinksInThread && Thread ? CLASS_WORKER_FILE::LINKS_IN_WORKER_THREAD : CLASS_WORKER_FILE::LINKS_NOW);
    if (Thread)
        Worker->moveToThread(Thread);
    ModuleWorker = Worker;
}

void QvTracesStart(bool NewFiles)
{
    CLASS_WORKER *Worker = ModuleWorker;
    if (!Worker || !Worker->GetStatusInit())
        return;
    if (NewFiles)
    {
        if (Worker->GetWorkerType() != 2)
        {
            if (auto *FileWorker = qobject_cast<CLASS_WORKER_FILE *>(Worker))
                FileWorker->SwitchToNewFile();
        }
    }
    else if (!Worker->GetStatusEnableTrace())
    {
        Worker->SetStatusEnableTrace(true);
    }
}

void QvTracesStop()
{
    if (CLASS_WORKER *Worker = ModuleWorker)
        Worker->SetStatusEnableTrace(false);
}

void QvTracesLevelInfo(QString const &Text, int MessageType)
{
    if (CLASS_WORKER *Worker = ModuleWorker)
        Worker->WriteTraceInfo(Text, MessageType);
}

void QvTracesLevelError(QString const &Text, int MessageType)
{
    if (CLASS_WORKER *Worker = ModuleWorker)
        Worker->WriteTraceError(Text, MessageType);
}

void QvTracesLevelInfoMade(std::function<QString()> Make, int MessageType)
{
    if (CLASS_WORKER *Worker = ModuleWorker)
        Worker->WriteTraceMade(false, std::move(Make), MessageType);
}

void QvTracesLevelErrorMade(std::function<QString()> Make, int MessageType)
{
    if (CLASS_WORKER *Worker = ModuleWorker)
        Worker->WriteTraceMade(true, std::move(Make), MessageType);
}

void QvTracesMakePending()
{
    if (CLASS_WORKER *Worker = ModuleWorker)
        Worker->MakePending();
}

void QvTracesDeleteToSize(qint64 ByteLimit)
{
    CLASS_WORKER *Worker = ModuleWorker;
    if (Worker && Worker->GetStatusInit())
        Worker->DeleteToSize(ByteLimit);
}

void QvTracesDeleteToSizeInThread(qint64 ByteLimit)
{
    CLASS_WORKER *Worker = ModuleWorker;
    if (Worker && Worker->GetStatusInit())
        if (auto *FileWorker = qobject_cast<CLASS_WORKER_FILE *>(Worker))
            FileWorker->DeleteToSizeInThread(ByteLimit);
}

void QvTracesLevelDebug_Enable(bool Enable)
{
    DebugLevel = Enable;
}

bool QvTracesLevelDebug_IsEnable()
{
    return DebugLevel;
}

void QvTracesLevelDebug(QString const &) {}

void QvTracesLevelApp_Enable(bool Enable)
{
    AppLevel = Enable;
}

bool QvTracesLevelApp_IsEnable()
{
    return AppLevel;
}

void QvTracesLevelApp(QString const &Text)
{
    if (!AppLevel)
        return;
    QMessageLogger().debug() << (TRACE_FunctionHlp_GetTraceFormatTime() +
                                 TRACE_FunctionHlp_GetThreadName(QThread::currentThread()) + Text);
}
