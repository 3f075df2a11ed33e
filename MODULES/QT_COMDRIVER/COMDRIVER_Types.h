#ifndef COMDRIVER_TYPES_H
#define COMDRIVER_TYPES_H

// The program's value type names, as used in invokable declarations.

#include <QtGlobal>

typedef bool Bool;
typedef quint32 DWord;
typedef qint32 SDWord;

#endif
