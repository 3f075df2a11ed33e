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
    QThread *const Thread = QThread::currentThread();
    QString const Now = Thread ? Thread->objectName() : QString();
    if (!Made || Now != Name)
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
        Queue(Error, Header);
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
        Queue(Error, LineStart(CurrentThreadField(), MessageType, 64), std::move(Make));
}

// "[<13-digit time>]<thread><symbol>", with room for Reserve more characters.
QString CLASS_WORKER::LineStart(QString const &ThreadField, int MessageType, int Reserve) const
{
    QString const &Mark = Symbol(MessageType);
    QString Line;
    Line.reserve(15 + ThreadField.size() + Mark.size() + Reserve);
    TRACE_FunctionHlp_AppendTraceFormatTime(Line);
    Line += ThreadField;
    Line += Mark;
    return Line;
}

// "[<13-digit time>]<thread><symbol><text>\n", made in one allocation.
void CLASS_WORKER::QueueLine(bool Error, QString const &Text, QString const &ThreadField, int MessageType)
{
    QString Line = LineStart(ThreadField, MessageType, Text.size() + 1);
    Line += Text;
    Line += QLatin1Char('\n');
    Queue(Error, Line);
}

void CLASS_WORKER::Queue(bool Error, QString const &Line, std::function<QString()> Tail)
{
    bool First = false;
    {
        QMutexLocker Locker(&QueueLock);
        First = Queued.isEmpty();
        if (Tail)
            HasTails = true;
        Queued.append({Error, Line, std::move(Tail)});
    }
    if (First)
        QMetaObject::invokeMethod(this, [this] { WriteQueued(); }, Qt::QueuedConnection);
}

void CLASS_WORKER::MakeTails(QVector<T_QUEUED> &Lines)
{
    for (T_QUEUED &Item : Lines)
        if (Item.Tail)
        {
            Item.Line += Item.Tail();
            Item.Line += QLatin1Char('\n');
            Item.Tail = nullptr;
        }
}

void CLASS_WORKER::WriteQueued()
{
    QVector<T_QUEUED> Lines;
    {
        QMutexLocker Making(&MakeLock);
        {
            QMutexLocker Locker(&QueueLock);
            Lines.swap(Queued);
        }
        MakeTails(Lines);
    }
    WriteLines(Lines);
}

void CLASS_WORKER::MakePending()
{
    if (!HasTails)
        return;
    QMutexLocker Making(&MakeLock);
    QMutexLocker Locker(&QueueLock);
    MakeTails(Queued);
}

void CLASS_WORKER::WriteLines(QVector<T_QUEUED> const &Lines)
{
    for (T_QUEUED const &Item : Lines)
    {
        if (Item.Error)
            SLOT_WriteTraceError(Item.Line);
        else
            SLOT_WriteTraceInfo(Item.Line);
    }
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
