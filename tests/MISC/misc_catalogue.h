#ifndef MISC_CATALOGUE_H
#define MISC_CATALOGUE_H

// The whole variable catalogue in the test process (no banks): foundations,
// preferences, external variables with their callbacks, internal and public
// variables, each initialised. Built once per test run.

#include <QStringList>
#include <QVariant>

class CLASS_VARS;

namespace MiscTest
{
void BuildCatalogue();
// Writes and reads a variable at a linear index.
void Set(CLASS_VARS *Var, QVariant const &Value, int LinearIndex = 0, QStringList const &Sources = {"INTERNAL"});
QVariant Get(CLASS_VARS *Var, int LinearIndex = 0);
// Every external and internal variable back to its default.
void ResetAll();
}

#endif
