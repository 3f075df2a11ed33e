#include "TRACES_ClassWorker.h"

#include <QThread>

CLASS_WORKER::CLASS_WORKER(QString const &WorkerName, TRACES_ErrorCallback ErrorCb, TRACES_RotationCallback RotationCb,
                           unsigned int Interval, QObject *Parent)
    : QObject(Parent), RotationInterval(Interval), RotationCallback(RotationCb), ErrorCallback(ErrorCb),
      Name(WorkerName)
{
}

static QString const &Symbol(int MessageType)
{
    if (MessageType < 0 || MessageType > 2)
        MessageType = TRACES_MESSAGE_TYPE_MESSAGE;
    return TRACES_MESSAGE_SYMBOLE[MessageType];
}

// The calling thread's field, made again only when the thread's name changed.
static QString CurrentThreadField()
{
    thread_local QString Name;
    thread_local QString Field;
    thread_local bool Made = false;
    // A thread keeps its QThread object for as long as it runs.
    thread_local QThread *const Thread = QThread::currentThread();
    QString const Now = Thread ? Thread->objectName() : QString();
    // The name still shared with the one seen last is that name.
    if (!Made || (!Now.isSharedWith(Name) && Now != Name))
    {
        Field = TRACE_FunctionHlp_GetThreadName(Thread);
        Name = Now;
        Made = true;
    }
    return Field;
}

void CLASS_WORKER::WriteTraceInfo(QString const &Text, int MessageType)
{
    WriteTraceInfo(Text, CurrentThreadField(), MessageType);
}

void CLASS_WORKER::WriteTraceError(QString const &Text, int MessageType)
{
    WriteTraceError(Text, CurrentThreadField(), MessageType);
}

// Whether a line goes to the files: the header first, once per file kind,
// and the error callback for an error line.
bool CLASS_WORKER::Admit(bool Error)
{
    if (!Initialised || !WritingEnabled)
        return false;
    if (!(Error ? ErrorHeaderSent : InfoHeaderSent).exchange(true))
        Queue({Error, TRACES_MESSAGE_TYPE_MESSAGE, -1, QString(), Header, {}});
    if (Error && ErrorCallback)
        ErrorCallback();
    return true;
}

void CLASS_WORKER::WriteTraceInfo(QString const &Text, QString const &ThreadField, int MessageType)
{
    if (Admit(false))
        QueueLine(false, Text, ThreadField, MessageType);
}

void CLASS_WORKER::WriteTraceError(QString const &Text, QString const &ThreadField, int MessageType)
{
    if (Admit(true))
        QueueLine(true, Text, ThreadField, MessageType);
}

void CLASS_WORKER::WriteTraceMade(bool Error, std::function<QString()> Make, int MessageType)
{
    if (Admit(Error))
        QueueLine(Error, QString(), CurrentThreadField(), MessageType, std::move(Make));
}

// The caller's time and thread are taken now; the line is put together in
// the worker's thread (MakeLines), so that a caller pays for no formatting.
void CLASS_WORKER::QueueLine(bool Error, QString const &Text, QString const &ThreadField, int MessageType,
                             std::function<QString()> Tail)
{
    Queue({Error, MessageType, TRACE_FunctionHlp_GetCurrentMachineTime(), ThreadField, Text, std::move(Tail)});
}

void CLASS_WORKER::Queue(T_QUEUED &&Item)
{
    bool First = false;
    {
        QMutexLocker Locker(&QueueLock);
        First = Queued.empty();
        if (Item.Tail)
            HasTails = true;
        Queued.push_back(std::move(Item));
    }
    if (First)
        QMetaObject::invokeMethod(
            this, [this] { WriteQueued(); }, Qt::QueuedConnection);
}

void CLASS_WORKER::MakeTails(T_QUEUE &Lines)
{
    for (T_QUEUED &Item : Lines)
        if (Item.Tail)
        {
            Item.Line = Item.Tail();
            Item.Tail = nullptr;
        }
}

// "[<13-digit time>]<thread><symbol><text>\n", made in one allocation.
void CLASS_WORKER::MakeLines(T_QUEUE &Lines)
{
    for (T_QUEUED &Item : Lines)
    {
        if (Item.Time < 0)
            continue;
        QString const &Mark = Symbol(Item.MessageType);
        QString Line;
        Line.reserve(16 + Item.ThreadField.size() + Mark.size() + Item.Line.size());
        TRACE_FunctionHlp_AppendTraceFormatTime(Line, Item.Time);
        Line += Item.ThreadField;
        Line += Mark;
        Line += Item.Line;
        Line += QLatin1Char('\n');
        Item.Line = std::move(Line);
        Item.ThreadField = QString();
        Item.Time = -1;
    }
}

void CLASS_WORKER::WriteQueued()
{
    T_QUEUE Lines;
    {
        QMutexLocker Making(&MakeLock);
        {
            QMutexLocker Locker(&QueueLock);
            Lines.swap(Queued);
        }
        MakeTails(Lines);
    }
    MakeLines(Lines);
    WriteLines(Lines);
}

bool CLASS_WORKER::WriteLeftLines()
{
    if (thread() != QThread::currentThread() && thread() != nullptr && thread()->isRunning())
        return false;
    WriteQueued();
    return true;
}

void CLASS_WORKER::MakePending()
{
    if (!HasTails)
        return;
    QMutexLocker Making(&MakeLock);
    QMutexLocker Locker(&QueueLock);
    MakeTails(Queued);
    // No text is left to make, here or in a batch the worker took (made
    // under MakeLock): the next caller returns at once until a new one comes.
    HasTails = false;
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
