#ifndef TRACES_CLASSWORKER_H
#define TRACES_CLASSWORKER_H

// Formatting and line counting part of a trace worker. Lines are formatted in
// the caller's thread and reach the worker's slots through queued signals.

#include "TRACES_Interface.h"

#include <QObject>
#include <QString>
#include <atomic>

class CLASS_WORKER : public QObject
{
    Q_OBJECT
public:
    CLASS_WORKER(QString const &Name, TRACES_ErrorCallback ErrorCallback, TRACES_RotationCallback RotationCallback,
                 unsigned int RotationInterval, QObject *Parent = nullptr);
    ~CLASS_WORKER() override = default;

    virtual void DeleteToSize(qint64 Limit) = 0;
    // 0: file worker, 1: deported worker.
    virtual int GetWorkerType() const = 0;

    void WriteTraceInfo(QString const &Text, int MessageType);
    void WriteTraceError(QString const &Text, int MessageType);
    void WriteTraceInfo(QString const &Text, QString const &ThreadField, int MessageType);
    void WriteTraceError(QString const &Text, QString const &ThreadField, int MessageType);

    bool GetStatusInit() const { return Initialised; }
    bool GetStatusEnableTrace() const { return WritingEnabled; }
    void SetStatusEnableTrace(bool Enable) { WritingEnabled = Enable; }
    QString const &GetName() const { return Name; }
    QString const &GetHeader() const { return Header; }

signals:
    void SIGNAL_WriteTraceError(QString const &Line);
    void SIGNAL_WriteTraceInfo(QString const &Line);

public slots:
    // Base behaviour, run first by every override: line counting and rotation.
    virtual void SLOT_WriteTraceError(QString const &Line);
    virtual void SLOT_WriteTraceInfo(QString const &Line);

protected:
    virtual void InitTrace() = 0;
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
};

#endif
