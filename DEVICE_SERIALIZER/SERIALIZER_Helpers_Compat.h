#ifndef SERIALIZER_HELPERS_COMPAT_H
#define SERIALIZER_HELPERS_COMPAT_H

// Translation of values written by older software versions: the recall hook
// that rewrites a stored variable before its values reach the live one, and
// the translation of the live variables by the version that wrote them.

#include <QBitArray>
#include <QList>
#include <QString>

class CLASS_VARS;

// Recall hook of the main memory bank and of the import: translates a stored
// variable of definition version 1 in place or into the live variables, and
// appends the live variables it wrote or prepared to Changed.
void SERIALIZER_Helpers_RecallVarsCallback(CLASS_VARS *Stored, QList<CLASS_VARS *> &Changed);

// Translates the live variables for values written by Version: versions 1.0
// and 1.1 move the multiviewer preset bank, 1.0 to 1.2 fill the format
// helpers and the still rescale modes.
void SERIALIZER_Helpers_CheckCompatBetweenVersion(QString const &Version);
// The same, each step only for its module of Modules: the preset bank with
// MTVW_BANK, the helpers of inputs, outputs and stills with INPUT, OUTPUT and
// STILL, the rescale modes with STILL.
void SERIALIZER_Helpers_CheckCompatBetweenVersionForModules(QString const &Version, QBitArray const &Modules);

// Re-lays a stored multiviewer widget command from 24 to 64 widgets per
// output, in place; Current supplies the defaults.
void TranslateMultiviewerWidgetsCommandForVar(CLASS_VARS *Stored, CLASS_VARS *Current);

#endif
