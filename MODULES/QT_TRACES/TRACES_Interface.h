#ifndef TRACES_INTERFACE_H
#define TRACES_INTERFACE_H

// Entry points of the trace module, callable from any thread. Lines passed
// before QvTracesInit, or while writing is disabled, are dropped.

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <functional>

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

// LinksInThread: the CURRENT_*.lnk links of the run are made by the first
// event of Thread instead of before returning.
void QvTracesInit(QString const &Name, QString const &Label, QDir const &TraceDir, QThread *Thread,
                  TRACES_ErrorCallback ErrorCallback, TRACES_RotationCallback RotationCallback,
                  unsigned int RotationInterval, TRACES_FileNumberFunction FileNumberFunction,
                  bool LinksInThread = false);
void QvTracesStart(bool NewFiles);
void QvTracesStop();
void QvTracesLevelInfo(QString const &Text, int MessageType = TRACES_MESSAGE_TYPE_MESSAGE);
void QvTracesLevelError(QString const &Text, int MessageType = TRACES_MESSAGE_TYPE_MESSAGE);
// A line whose text Make returns when the trace thread writes it (its time
// and thread are the caller's): for lines that take work to make, such as
// variable changes. Make must only read what no longer changes once made.
void QvTracesLevelInfoMade(std::function<QString()> Make, int MessageType = TRACES_MESSAGE_TYPE_MESSAGE);
void QvTracesLevelErrorMade(std::function<QString()> Make, int MessageType = TRACES_MESSAGE_TYPE_MESSAGE);
// Makes the texts of every line still waiting, in the calling thread; called
// before something a Make may read is destroyed.
void QvTracesMakePending();
void QvTracesDeleteToSize(qint64 ByteLimit);
// The same cut-back made by the worker's thread, before it writes the lines
// queued after this call, with no report: for the cut-back made before
// QvTracesStart, whose report would be dropped.
void QvTracesDeleteToSizeInThread(qint64 ByteLimit);
void QvTracesLevelDebug_Enable(bool Enable);
bool QvTracesLevelDebug_IsEnable();
void QvTracesLevelDebug(QString const &Text);
void QvTracesLevelApp_Enable(bool Enable);
bool QvTracesLevelApp_IsEnable();
void QvTracesLevelApp(QString const &Text);

// Helpers shared by the module and its workers.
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

// Builds the conventional error text "<file> <function>() Line <n> <message>".
#define TRACE_LOCATION(File) (QString(File) + " " + QString(__func__) + "() Line " + QString::number(__LINE__) + " ")

#endif
