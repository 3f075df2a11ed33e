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

void CLASS_WORKER::WriteTraceInfo(QString const &Text, QString const &ThreadField, int MessageType)
{
    if (!Initialised || !WritingEnabled)
        return;
    if (!InfoHeaderSent.exchange(true))
        Queue(false, Header);
    QueueLine(false, Text, ThreadField, MessageType);
}

void CLASS_WORKER::WriteTraceError(QString const &Text, QString const &ThreadField, int MessageType)
{
    if (!Initialised || !WritingEnabled)
        return;
    if (!ErrorHeaderSent.exchange(true))
        Queue(true, Header);
    if (ErrorCallback)
        ErrorCallback();
    QueueLine(true, Text, ThreadField, MessageType);
}

void CLASS_WORKER::WriteTraceMade(bool Error, std::function<QString()> Make, int MessageType)
{
    if (!Initialised || !WritingEnabled)
        return;
    if (!(Error ? ErrorHeaderSent : InfoHeaderSent).exchange(true))
        Queue(Error, Header);
    if (Error && ErrorCallback)
        ErrorCallback();
    Queue(Error, LineStart(CurrentThreadField(), MessageType, 64), std::move(Make));
}

// "[<13-digit time>]<thread><symbol>", with room for Reserve more characters.
QString CLASS_WORKER::LineStart(QString const &ThreadField, int MessageType, int Reserve) const
{
    // The time in decimal, at least 13 digits (zeros in front).
    qint64 const Now = TRACE_FunctionHlp_GetCurrentMachineTime();
    QChar Digits[24];
    int First = 24;
    if (Now >= 0)
    {
        quint64 Rest = quint64(Now);
        do
        {
            Digits[--First] = QLatin1Char(char('0' + Rest % 10));
            Rest /= 10;
        } while (Rest != 0);
        while (24 - First < 13)
            Digits[--First] = QLatin1Char('0');
    }
    QString const Negative = Now < 0 ? QString::number(Now) : QString();
    int const Padding = Now < 0 ? qMax(0, 13 - Negative.size()) : 0;
    QString const &Mark = Symbol(MessageType);
    QString Line;
    Line.reserve(2 + (24 - First) + Padding + Negative.size() + ThreadField.size() + Mark.size() + Reserve);
    Line += QLatin1Char('[');
    if (Now < 0)
    {
        Line.append(QString(Padding, QLatin1Char('0')));
        Line += Negative;
    }
    else
        Line.append(Digits + First, 24 - First);
    Line += QLatin1Char(']');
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
