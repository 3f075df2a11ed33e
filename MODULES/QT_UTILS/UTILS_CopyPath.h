#ifndef UTILS_COPYPATH_H
#define UTILS_COPYPATH_H

#include <QString>

// Copies every visible subfolder and file of Source into Destination,
// recursively. Destination itself must exist; existing files are kept.
void UtilsFiles_CopyPath(QString const &Source, QString const &Destination);

#endif
