#ifndef FACTORY_FORMULA_H
#define FACTORY_FORMULA_H

// The factory LUTs' conversions on the neutral axis (R = G = B), written
// apart from the generator: nominal signal in, nominal signal out.

#include <QString>
#include <QStringList>

namespace FactoryTest
{
// Nominal value of a limited-range code, and back (clamped to the file's range).
double Nominal(double code);
double Code(double nominal);
// The conversion a factory file name stands for, on the neutral axis.
double Neutral(QString const &name, double x);
// The 68 files as "QV/<name>" and "BBC/<name>".
QStringList FactoryFiles();
} // namespace FactoryTest

#endif
