#ifndef PRESET_SLICEDWORK_H
#define PRESET_SLICEDWORK_H

// Long work of the main thread done in slices of a few milliseconds, each
// from its own event-loop turn, so that every client is answered while it
// runs. Requests that come while one runs wait their turn, in order.

#include <QElapsedTimer>
#include <QList>
#include <QObject>

class CLASS_PRESET_SLICED_WORK : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool busy READ IsBusy)
public:
    bool IsBusy() const { return Running != 0 || !Queue.isEmpty(); }

signals:
    // A request has ended.
    void SIGNAL_WorkDone();

protected:
    using QObject::QObject;
    // Time one slice may take.
    static constexpr qint64 SliceNs = 8000000;

    // Queues request Kind (above 0) and runs what it can at once.
    void Ask(int Kind);
    // Prepares request Kind.
    virtual void Begin(int Kind) = 0;
    // Does part of the running request until Clock passes SliceNs (one step
    // at least); true when the request has ended.
    virtual bool Slice(int Kind, QElapsedTimer const &Clock) = 0;

private:
    void Run();

    QList<int> Queue;
    int Running = 0;
    bool Posted = false;
};

#endif
