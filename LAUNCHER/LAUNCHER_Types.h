#ifndef LAUNCHER_TYPES_H
#define LAUNCHER_TYPES_H

// Value-type names used in the launcher's signal signatures.

typedef bool Bool;
typedef unsigned char Byte;
typedef unsigned short Word;
typedef unsigned int DWord;
typedef unsigned long long QWord;
typedef signed char SByte;
typedef short SWord;
typedef int SDWord;

// Registers the eight names with the meta-type system as aliases.
void LAUNCHER_RegisterValueTypes();

// Product texts.
#define LAUNCHER_PRODUCT_NAME "Meridane Simulator"
#define LAUNCHER_VERSION "2.1.2"

#endif
