#ifndef TRACES_INTERFACE_H
#define TRACES_INTERFACE_H

// Entry points of the trace module, callable from any thread. Lines passed
// before QvTracesInit, or while writing is disabled, are dropped.

#include "TRACES_Helpers.h"

#include <QDir>
#include <QString>
#include <functional>

class QThread;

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
// Writes the lines left waiting once the trace thread has ended (at the
// process's end, after the worker threads were told to quit and waited for).
void QvTracesWriteLeftLines();
// Cuts the program's trace folder back under ByteLimit; RunLimit > 0 first
// keeps only the files of its newest RunLimit runs.
void QvTracesDeleteToSize(qint64 ByteLimit, unsigned int RunLimit = 0);
// The same cut-back made by the worker's thread, before it writes the lines
// queued after this call, with no report: for the cut-back made before
// QvTracesStart, whose report would be dropped.
void QvTracesDeleteToSizeInThread(qint64 ByteLimit, unsigned int RunLimit = 0);
void QvTracesLevelDebug_Enable(bool Enable);
bool QvTracesLevelDebug_IsEnable();
void QvTracesLevelDebug(QString const &Text);
void QvTracesLevelApp_Enable(bool Enable);
bool QvTracesLevelApp_IsEnable();
void QvTracesLevelApp(QString const &Text);

#endif
