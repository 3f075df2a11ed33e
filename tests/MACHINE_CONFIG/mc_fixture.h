#ifndef MC_FIXTURE_H
#define MC_FIXTURE_H

// The real catalogue of the device in the test process, and a session folder
// made the current directory, for in-process tests of the machine set-up.

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <QVariant>

#include <vector>

class CLASS_VARS;

// Creates the enumerations, dimensions, indexes and the external and internal
// variables with their callbacks, once per test program.
void McFixture_Catalogue();
// Brings every external and internal variable back to its default.
void McFixture_Reset();
// A variable's value at a multi-dimensional index, read as the managers read it.
QVariant McFixture_Get(CLASS_VARS *Var, std::vector<int> const &Index = {});

// A temporary folder with the given settings.ini (none for a null text),
// current while the object lives.
struct McSession
{
    explicit McSession(QByteArray const &Settings);
    ~McSession();
    QTemporaryDir Dir;
    QString Previous;
};

#endif
