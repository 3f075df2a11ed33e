#include "TRACES_Init.h"

#include "TRACES_ClassExport.h"
#include "TRACES_ClassTracesImxDeported.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <QCoreApplication>
#include <QDir>

CLASS_TRACES_EXPORT *TracesExportObj = nullptr;
CLASS_TRACES_IMX_DEPORTED *TracesImxDeportedObj = nullptr;
const char TRACES_FOLDER[] = "QV_TRACES/";

namespace
{
void NoTraceError() {}

void ProgramRotation(unsigned int)
{
    QvTracesDeleteToSize(TRACES_FOLDER_LIMIT, TRACES_FOLDER_RUNS);
    QvTracesStart(true);
}
}

void TRACES_Init(QCoreApplication &, QThread *TraceThread)
{
    QString const Folder = QString::fromLatin1(TRACES_FOLDER);
    if (!QDir(Folder).exists())
        QDir().mkpath(Folder);
    QvTracesInit(QCoreApplication::applicationName(), QStringLiteral("DRAXIM"), QDir(Folder), TraceThread, NoTraceError,
                 ProgramRotation, TRACES_ROTATION_LINES, nullptr, true);
    // Before QvTracesStart a failed cut-back reports nothing: the trace
    // thread makes it, ahead of every line, and the folder's links.
    QvTracesDeleteToSizeInThread(TRACES_FOLDER_LIMIT, TRACES_FOLDER_RUNS);
    QvTracesStart(false);

    TracesExportObj = new CLASS_TRACES_EXPORT(Folder, nullptr);
    TracesExportObj->moveToThread(TraceThread);
    // Both frame workers are made here, before the trace thread starts: their
    // headers carry the main thread. Their links and the folders' first
    // cut-back are made by the trace thread's first events.
    TracesImxDeportedObj = new CLASS_TRACES_IMX_DEPORTED(Folder, nullptr);
    if (TraceThread != nullptr)
        TracesImxDeportedObj->moveToThread(TraceThread);
}
