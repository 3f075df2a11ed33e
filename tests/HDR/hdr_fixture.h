#ifndef HDR_FIXTURE_H
#define HDR_FIXTURE_H

// Shared by the LUT tests: the trace module writing to a temporary folder,
// the real catalogue built once in the test process, and .cube texts.

#include "HDR/HDR_ClassLutCube.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class CLASS_VARS;

namespace HdrTest
{
typedef LUT::CLASS_LUT_CUBE CUBE;
typedef LUT::CLASS_LUT_CUBE::T_LUT_VALUE VALUE;
typedef std::function<VALUE(int, int, int)> ENTRY_FCT;

// Starts the traces (once).
void StartTraces();
// Builds the catalogue with its callbacks and initial values (once).
void BuildCatalogue();

// The messages (text after the "[M]" symbol) written at error level, or at
// info level, while running F.
QStringList Errors(std::function<void()> const &F);
QStringList Infos(std::function<void()> const &F);

// A value written as a client of the given kind would ("MEM" passes every policy).
void Write(CLASS_VARS *Var, QVariant const &Value, int LinearIndex = 0, QString const &Source = "MEM");

// .cube text: Header, then one "r g b" line per entry (i fastest), size^3 lines.
QByteArray CubeText(int Size, ENTRY_FCT const &Entry, QByteArray const &Header = QByteArray());
// "LUT_3D_SIZE n" and the entries of F.
QByteArray Cube3D(int Size, ENTRY_FCT const &Entry);
// A table built by size from an entry function.
CUBE Table(int Size, ENTRY_FCT const &Entry, CUBE::T_LUT_TYPE Type = CUBE::LUT_TYPE_3D);
VALUE Identity33(int i, int j, int k);
// A smooth, non-separable test transform on the 33-point grid.
VALUE Warp(float r, float g, float b);

bool Near(VALUE const &A, VALUE const &B, float Tolerance = 1e-5f);
QString Text(VALUE const &V);
// CRC-32 as zlib computes it.
quint32 ZlibCrc32(QByteArray const &Data);
}

#endif
