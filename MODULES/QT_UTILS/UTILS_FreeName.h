#ifndef UTILS_FREENAME_H
#define UTILS_FREENAME_H

#include <QString>

// True when anything, a dangling link included, stands at Path.
bool UtilsFiles_PathTaken(QString const &Path);
// Stem + Extension, or Stem + "(n)" + Extension with the smallest n from 1,
// whichever names nothing in Folder yet.
QString UtilsFiles_FirstFreeName(QString const &Folder, QString const &Stem, QString const &Extension);

#endif
