#ifndef TRACES_CLASSTRACESIMXDEPORTED_H
#define TRACES_CLASSTRACESIMXDEPORTED_H

// Trace files of the two frame processors: a write of nTRACE_IMX_INFO or
// nTRACE_IMX_ERROR at index 0 or 1 becomes one line in "IMX_FRAME_1" or
// "IMX_FRAME_2" under the trace folder. The folders' links and their first
// trim to the size limit are made by the first events of the object's thread.

#include "QT_TRACES/TRACES_ClassWorkerFile.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

class CLASS_VARS;

class CLASS_TRACES_IMX_DEPORTED : public QObject
{
    Q_OBJECT
public:
    CLASS_TRACES_IMX_DEPORTED(QString const &TraceFolder, QObject *Parent = nullptr);

    CLASS_WORKER_DEPORT *GetWorker(int Imx) { return Imx == 0 ? &Frame1 : &Frame2; }

    static void CounterFunctionImx1(unsigned int LineCount);
    static void CounterFunctionImx2(unsigned int LineCount);

public slots:
    void SLOT_ImxTracesLevelInfoRequest(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                        QVariant const &Value);
    void SLOT_ImxTracesLevelErrorRequest(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                         QVariant const &Value);

private:
    CLASS_WORKER_DEPORT Frame1;
    CLASS_WORKER_DEPORT Frame2;
};

#endif
