#include "TRACES_ClassWorker.h"

#include <QThread>

CLASS_WORKER::CLASS_WORKER(QString const &WorkerName, TRACES_ErrorCallback ErrorCb, TRACES_RotationCallback RotationCb,
                           unsigned int Interval, QObject *Parent)
    : QObject(Parent), RotationInterval(Interval), RotationCallback(RotationCb), ErrorCallback(ErrorCb),
      Name(WorkerName)
{
    connect(this, &CLASS_WORKER::SIGNAL_WriteTraceError, this, &CLASS_WORKER::SLOT_WriteTraceError,
            Qt::QueuedConnection);
    connect(this, &CLASS_WORKER::SIGNAL_WriteTraceInfo, this, &CLASS_WORKER::SLOT_WriteTraceInfo,
            Qt::QueuedConnection);
}

static QString const &Symbol(int MessageType)
{
    if (MessageType < 0 || MessageType > 2)
        MessageType = TRACES_MESSAGE_TYPE_MESSAGE;
    return TRACES_MESSAGE_SYMBOLE[MessageType];
}

void CLASS_WORKER::WriteTraceInfo(QString const &Text, int MessageType)
{
    WriteTraceInfo(Text, TRACE_FunctionHlp_GetThreadName(QThread::currentThread()), MessageType);
}

void CLASS_WORKER::WriteTraceError(QString const &Text, int MessageType)
{
    WriteTraceError(Text, TRACE_FunctionHlp_GetThreadName(QThread::currentThread()), MessageType);
}

void CLASS_WORKER::WriteTraceInfo(QString const &Text, QString const &ThreadField, int MessageType)
{
    if (!Initialised || !WritingEnabled)
        return;
    if (!InfoHeaderSent.exchange(true))
        emit SIGNAL_WriteTraceInfo(Header);
    emit SIGNAL_WriteTraceInfo(TRACE_FunctionHlp_GetTraceFormatTime() + ThreadField + Symbol(MessageType) + Text +
                               QLatin1Char('\n'));
}

void CLASS_WORKER::WriteTraceError(QString const &Text, QString const &ThreadField, int MessageType)
{
    if (!Initialised || !WritingEnabled)
        return;
    if (!ErrorHeaderSent.exchange(true))
        emit SIGNAL_WriteTraceError(Header);
    if (ErrorCallback)
        ErrorCallback();
    emit SIGNAL_WriteTraceError(TRACE_FunctionHlp_GetTraceFormatTime() + ThreadField + Symbol(MessageType) + Text +
                                QLatin1Char('\n'));
}

void CLASS_WORKER::CountLine()
{
    if (RotationInterval == 0)
        return;
    ++LineCounter;
    if (LineCounter % RotationInterval == 0 && RotationCallback)
        RotationCallback(LineCounter);
}

void CLASS_WORKER::ClearHeadersSent()
{
    InfoHeaderSent = false;
    ErrorHeaderSent = false;
}

void CLASS_WORKER::SLOT_WriteTraceError(QString const &)
{
    CountLine();
}

void CLASS_WORKER::SLOT_WriteTraceInfo(QString const &)
{
    CountLine();
}
