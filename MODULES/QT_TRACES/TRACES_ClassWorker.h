#ifndef TRACES_CLASSWORKER_H
#define TRACES_CLASSWORKER_H

// Formatting and line counting part of a trace worker. A line's time and
// thread are taken in the caller's thread; lines are queued in the order they
// come, put together and written (WriteLines) in the worker's own thread: a
// burst of lines wakes the worker once.

#include "TRACES_Helpers.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <atomic>
#include <deque>
#include <functional>

class CLASS_WORKER : public QObject
{
    Q_OBJECT
public:
    CLASS_WORKER(QString const &Name, TRACES_ErrorCallback ErrorCallback, TRACES_RotationCallback RotationCallback,
                 unsigned int RotationInterval, QObject *Parent = nullptr);
    ~CLASS_WORKER() override = default;

    // Cuts the worker's folder back under Limit bytes; Runs > 0 first keeps
    // only its newest Runs runs.
    virtual void DeleteToSize(qint64 Limit, unsigned int Runs = 0) = 0;
    // 0: file worker, 1: deported worker.
    virtual int GetWorkerType() const = 0;

    void WriteTraceInfo(QString const &Text, int MessageType);
    void WriteTraceError(QString const &Text, int MessageType);
    void WriteTraceInfo(QString const &Text, QString const &ThreadField, int MessageType);
    void WriteTraceError(QString const &Text, QString const &ThreadField, int MessageType);
    // The text is made by Make in the worker's thread, when the line is written.
    void WriteTraceMade(bool Error, std::function<QString()> Make, int MessageType);
    // Makes the texts of the lines still waiting, in the calling thread.
    void MakePending();
    // Writes the lines still waiting, in the calling thread, once the
    // worker's thread has ended (a thread told to quit leaves its queued
    // writes undone); false, writing nothing, while that thread runs.
    bool WriteLeftLines();

    bool GetStatusInit() const { return Initialised; }
    bool GetStatusEnableTrace() const { return WritingEnabled; }
    void SetStatusEnableTrace(bool Enable) { WritingEnabled = Enable; }
    QString const &GetName() const { return Name; }
    QString const &GetHeader() const { return Header; }

protected:
    // A line as queued: its start ("[<time>]<thread><symbol>") and end are
    // put around the text in the worker's thread. WriteLines receives whole
    // lines only (Time < 0, Line holding the line).
    struct T_QUEUED
    {
        bool Error;
        int MessageType;
        // Milliseconds of the caller's clock; < 0 for a line queued whole (the header).
        qint64 Time;
        QString ThreadField;
        QString Line;
        // Made in the worker's thread: the text, when Line has none yet.
        std::function<QString()> Tail;
    };
    // Grows by small blocks: a long burst (the lines of the start-up) neither
    // moves lines nor takes large blocks.
    using T_QUEUE = std::deque<T_QUEUED>;

    virtual void InitTrace() = 0;
    // Writes queued lines in their order, in the worker's thread, counting
    // each (CountLine).
    virtual void WriteLines(T_QUEUE const &Lines) = 0;
    void CountLine();
    void ClearHeadersSent();

    quint32 LineCounter = 0;
    quint32 RotationInterval;
    TRACES_RotationCallback RotationCallback;
    TRACES_ErrorCallback ErrorCallback;
    std::atomic<bool> Initialised{false};
    std::atomic<bool> WritingEnabled{false};
    std::atomic<bool> InfoHeaderSent{false};
    std::atomic<bool> ErrorHeaderSent{false};
    QString Name;
    QString Header;

private:
    bool Admit(bool Error);
    void Queue(T_QUEUED &&Item);
    void QueueLine(bool Error, QString const &Text, QString const &ThreadField, int MessageType,
                   std::function<QString()> Tail = {});
    static void MakeTails(T_QUEUE &Lines);
    static void MakeLines(T_QUEUE &Lines);
    void WriteQueued();

    QMutex QueueLock;
    T_QUEUE Queued;
    // Held while texts are made, so that MakePending also waits for a batch
    // the worker has taken from the queue.
    QMutex MakeLock;
    std::atomic<bool> HasTails{false};
};

#endif
