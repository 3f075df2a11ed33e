#ifndef TRACES_HELPERS_H
#define TRACES_HELPERS_H

// What the trace module and its workers share: the message types and their
// symbols, the callbacks' types, the clock and the parts of a line, the
// numbering of trace file names, and where a worker's own report goes.

#include <QFileInfo>
#include <QList>
#include <QString>

class QThread;

enum _TRACES_MESSAGE_TYPE
{
    TRACES_MESSAGE_TYPE_MESSAGE = 0, // "[M]"
    TRACES_MESSAGE_TYPE_VARIABLE = 1, // "[V]"
    TRACES_MESSAGE_TYPE_TIME = 2, // "[T]"
};

// Symbol printed for each message type, indexed by _TRACES_MESSAGE_TYPE.
extern const QString TRACES_MESSAGE_SYMBOLE[3];

typedef void (*TRACES_ErrorCallback)();
typedef void (*TRACES_RotationCallback)(unsigned int LineCount);
typedef unsigned int (*TRACES_FileNumberFunction)(QList<QFileInfo> const &Files);

void TRACE_FunctionHlp_StartMachineTime();
qint64 TRACE_FunctionHlp_GetCurrentMachineTime();
// "[" + elapsed milliseconds on 13 digits + "]".
QString TRACE_FunctionHlp_GetTraceFormatTime();
// The same for a time of the clock taken before (milliseconds, not
// negative), appended to Line.
void TRACE_FunctionHlp_AppendTraceFormatTime(QString &Line, qint64 Time);
// "[" + object name without "THREAD_" + "]", or "[UNKNOWN]" for an unnamed thread.
QString TRACE_FunctionHlp_GetThreadName(QThread *Thread);
// Prefix + local time "yyyy-MM-dd_HH-mm-ss" + ".log".
QString TRACE_FunctionHlp_GetTraceFileName(QString const &Prefix);
// Part Part of Name cut at Separator, empty parts skipped, read as a decimal
// number (QString::toUInt); false when Name has fewer than MinParts parts or
// the part does not read. Part < MinParts.
bool TRACE_FunctionHlp_ReadNamePart(QString const &Name, QChar Separator, int MinParts, int Part, unsigned int &Number);
// Largest leading number ("<n>_...") of the file names, 0 when none reads.
unsigned int TRACE_FunctionHlp_GetCurrentLogFilePrefixNumber(QList<QFileInfo> const &Files);
// Largest switch number ("<name>.log.<n>") of the file names, 0 when none reads.
unsigned int TRACE_FunctionHlp_GetCurrentLogFileSuffixNumber(QList<QFileInfo> const &Files);

// A worker's own error report (a folder it could not cut back): written as
// a line of the module's error file by the function the module registers
// when it starts, dropped before.
void TRACE_FunctionHlp_SetErrorReport(void (*Report)(QString const &Text));
void TRACE_FunctionHlp_ReportError(QString const &Text);

// Builds the conventional error text "<file> <function>() Line <n> <message>".
#define TRACE_LOCATION(File) (QString(File) + " " + QString(__func__) + "() Line " + QString::number(__LINE__) + " ")

#endif
