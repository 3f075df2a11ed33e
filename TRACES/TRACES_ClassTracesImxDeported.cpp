/*
 * Turns value changes of nTRACE_IMX_INFO and nTRACE_IMX_ERROR into lines of one of two file
 * workers, chosen by the first index of the changed position. The connections and the first trim
 * are queued, so both run in the thread the object lives in, which TRACES_Init changes right after
 * construction. The static counter functions trim each worker's folder, first by number of runs
 * and then by size.
 */
#include "TRACES_ClassTracesImxDeported.h"

#include "TRACES_Init.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

namespace
{
// The callers are static and have no object to ask, so the path starts from TRACES_FOLDER and not
// from the constructor's argument. Both must name the same folder, or the trim works beside the
// files: "IMX_FRAME_1" gives "QV_TRACES/IMX_FRAME_1".
QString DeportedFolder(char const *Name)
{
    return QString::fromLatin1(TRACES_FOLDER) + QString::fromLatin1(Name);
}

bool ClearDeported(char const *Name)
{
    QString const Folder = DeportedFolder(Name);
    // The runs beyond the count go, and so do the empty files of earlier
    // runs (a frame processor that wrote nothing).
    CLASS_WORKER_FILE::ClearFolderToRuns(Folder, TRACES_FOLDER_RUNS);
    // The suffix pass runs only when the prefix pass returns false, so a failure is reported only
    // after both have failed.
    if (CLASS_WORKER_FILE::ClearFolderToSizeInPrefix(Folder, TRACES_FOLDER_LIMIT))
        return true;
    return CLASS_WORKER_FILE::ClearFolderToSizeInSuffix(Folder, TRACES_FOLDER_LIMIT);
}
}

// TraceFolder must end with a slash, because the worker names are appended to it as they are.
CLASS_TRACES_IMX_DEPORTED::CLASS_TRACES_IMX_DEPORTED(QString const &TraceFolder, QObject *Parent)
    : QObject(Parent), Frame1(TraceFolder + "IMX_FRAME_1", QStringLiteral("IMX_FRAME_1"), nullptr, CounterFunctionImx1,
                              TRACES_ROTATION_LINES, nullptr, this, CLASS_WORKER_FILE::LINKS_IN_WORKER_THREAD),
      Frame2(TraceFolder + "IMX_FRAME_2", QStringLiteral("IMX_FRAME_2"), nullptr, CounterFunctionImx2,
             TRACES_ROTATION_LINES, nullptr, this, CLASS_WORKER_FILE::LINKS_IN_WORKER_THREAD)
{
    // The folders are trimmed to their limit by the object's thread: a folder
    // of many runs is a stat per file.
    QMetaObject::invokeMethod(
        this,
        [] {
            CounterFunctionImx1(0);
            CounterFunctionImx2(0);
        },
        Qt::QueuedConnection);
    Frame1.SetStatusEnableTrace(true);
    Frame2.SetStatusEnableTrace(true);
    // Without a descriptor that level is simply not connected; the workers can still be reached
    // through GetWorker.
    if (nTRACE_IMX_INFO_Desc != nullptr)
        connect(nTRACE_IMX_INFO_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
                &CLASS_TRACES_IMX_DEPORTED::SLOT_ImxTracesLevelInfoRequest, Qt::QueuedConnection);
    if (nTRACE_IMX_ERROR_Desc != nullptr)
        connect(nTRACE_IMX_ERROR_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
                &CLASS_TRACES_IMX_DEPORTED::SLOT_ImxTracesLevelErrorRequest, Qt::QueuedConnection);
}

void CLASS_TRACES_IMX_DEPORTED::SLOT_ImxTracesLevelInfoRequest(CLASS_VARS *Var, QStringList const &, int LinearIndex,
                                                               QVariant const &Value)
{
    QList<int> Index;
    if (Var != nullptr)
        Var->GetIndexInList(LinearIndex, Index);
    // Index 0, a null Var and an empty index list all lead to Frame1; any other first index leads
    // to Frame2.
    GetWorker(Index.isEmpty() ? 0 : Index.first())->WriteTraceInfo(Value.toString(), QStringLiteral("MAIN"), 0);
}

void CLASS_TRACES_IMX_DEPORTED::SLOT_ImxTracesLevelErrorRequest(CLASS_VARS *Var, QStringList const &, int LinearIndex,
                                                                QVariant const &Value)
{
    QList<int> Index;
    if (Var != nullptr)
        Var->GetIndexInList(LinearIndex, Index);
    GetWorker(Index.isEmpty() ? 0 : Index.first())->WriteTraceError(Value.toString(), QStringLiteral("MAIN"), 0);
}

void CLASS_TRACES_IMX_DEPORTED::CounterFunctionImx1(unsigned int)
{
    // A failure goes to the program's own error trace, not into the folder that could not be
    // trimmed.
    if (!ClearDeported("IMX_FRAME_1"))
        QvTracesLevelError(
            TRACE_LOCATION("TRACES/TRACES_ClassTracesImxDeported") + "Error in files logs suppression for IMX1", 0);
}

void CLASS_TRACES_IMX_DEPORTED::CounterFunctionImx2(unsigned int)
{
    if (!ClearDeported("IMX_FRAME_2"))
        QvTracesLevelError(
            TRACE_LOCATION("TRACES/TRACES_ClassTracesImxDeported") + "Error in logs file suppression for IMX2", 0);
}

#include "moc_TRACES_ClassTracesImxDeported.cpp"
