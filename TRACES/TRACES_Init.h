#ifndef TRACES_INIT_H
#define TRACES_INIT_H

// Trace initialiser of draxim: the module with the program's rotation policy,
// the log export and the deported traces of the two frame processors.

#include <QtGlobal>

class CLASS_TRACES_EXPORT;
class CLASS_TRACES_IMX_DEPORTED;
class QCoreApplication;
class QThread;

extern CLASS_TRACES_EXPORT *TracesExportObj;
extern CLASS_TRACES_IMX_DEPORTED *TracesImxDeportedObj;

// Folder of every trace worker, relative to the session folder.
extern const char TRACES_FOLDER[];
// Byte limit of each trace folder, the runs each keeps (one file or pair a
// run, and its switch files) and line count between rotations.
constexpr qint64 TRACES_FOLDER_LIMIT = 104857600;
constexpr unsigned int TRACES_FOLDER_RUNS = 20;
constexpr unsigned int TRACES_ROTATION_LINES = 14000;

void TRACES_Init(QCoreApplication &Application, QThread *TraceThread);

#endif
