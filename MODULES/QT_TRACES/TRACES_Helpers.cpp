/*
 * Supplies the time, thread and file name fields of the traces, and reads the numbers in file
 * names back. Line stamps come from one module clock, which gives 0 until it is started. The
 * largest-number searches and the deletion passes share ReadNamePart, so they agree on which names
 * carry a number.
 */
#include "TRACES_Helpers.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>

const QString TRACES_MESSAGE_SYMBOLE[3] = {QStringLiteral("[M]"), QStringLiteral("[V]"), QStringLiteral("[T]")};

namespace
{
QElapsedTimer ModuleClock;
std::atomic<void (*)(QString const &)> ErrorReport{nullptr};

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

// Part must be below MinParts, as the scan stops after MinParts parts. "__7_x" with '_', 2 and 0
// gives 7. With too few parts Number is left unchanged; a part that is no number sets it to 0.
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

// Calling this again restarts the stamps from 0, so later lines would seem older than earlier
// ones.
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
    // Twenty digits hold the largest quint64. They are filled from the end, then padded to 13:
    // 1234 gives "[0000000001234]".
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
    // The date holds no dot, which keeps a switch suffix the third dot-separated part of the name.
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

void TRACE_FunctionHlp_SetErrorReport(void (*Report)(QString const &Text))
{
    ErrorReport = Report;
}

void TRACE_FunctionHlp_ReportError(QString const &Text)
{
    // The pointer is read once, so clearing it from another thread between the test and the call
    // cannot lead to a null call.
    if (void (*Report)(QString const &) = ErrorReport)
        Report(Text);
}
