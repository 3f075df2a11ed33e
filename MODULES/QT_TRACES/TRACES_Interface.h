#ifndef TRACES_INTERFACE_H
#define TRACES_INTERFACE_H

// Entry points of the trace module, callable from any thread. Lines passed
// before QvTracesInit, or while writing is disabled, are dropped.

#include <QDir>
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

typedef void (*TRACES_ErrorCallback)();
typedef void (*TRACES_RotationCallback)(unsigned int LineCount);
typedef unsigned int (*TRACES_FileNumberFunction)(QList<QFileInfo> const &Files);

void QvTracesInit(QString const &Name, QString const &Label, QDir const &TraceDir, QThread *Thread,
                  TRACES_ErrorCallback ErrorCallback, TRACES_RotationCallback RotationCallback,
                  unsigned int RotationInterval, TRACES_FileNumberFunction FileNumberFunction);
void QvTracesStart(bool NewFiles);
void QvTracesStop();
void QvTracesLevelInfo(QString const &Text, int MessageType = TRACES_MESSAGE_TYPE_MESSAGE);
void QvTracesLevelError(QString const &Text, int MessageType = TRACES_MESSAGE_TYPE_MESSAGE);
void QvTracesDeleteToSize(qint64 ByteLimit);
void QvTracesLevelDebug_Enable(bool Enable);
bool QvTracesLevelDebug_IsEnable();
void QvTracesLevelDebug(QString const &Text);
void QvTracesLevelApp_Enable(bool Enable);
bool QvTracesLevelApp_IsEnable();
void QvTracesLevelApp(QString const &Text);

// Builds the conventional error text "<file> <function>() Line <n> <message>".
#define TRACE_LOCATION(File) (QString(File) + " " + QString(__func__) + "() Line " + QString::number(__LINE__) + " ")

#endif
