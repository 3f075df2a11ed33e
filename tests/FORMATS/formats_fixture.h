#ifndef FORMATS_FIXTURE_H
#define FORMATS_FIXTURE_H

// The real external catalogue with its callbacks, built once per test
// program, and the error trace lines written while some code runs.

#include "drxcatalogue.h"
#include "drxtraces.h"

namespace FormatsTest
{
inline void Catalogue()
{
    DrxCatalogue::Build(DrxCatalogue::Preferences | DrxCatalogue::External | DrxCatalogue::Callbacks);
}
using DrxTest::ErrorTraces;
}

#endif
