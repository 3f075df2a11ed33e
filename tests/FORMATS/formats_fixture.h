#ifndef FORMATS_FIXTURE_H
#define FORMATS_FIXTURE_H

// The real external catalogue with its callbacks, built once per test
// program, and the error trace lines written while some code runs.

#include "drxtraces.h"

namespace FormatsTest
{
void Catalogue();
using DrxTest::ErrorTraces;
}

#endif
