#ifndef FORMATS_FIXTURE_H
#define FORMATS_FIXTURE_H

// The real external catalogue with its callbacks, built once per test
// program, and the error trace lines written while some code runs.

#include <QStringList>

#include <functional>

namespace FormatsTest
{
void Catalogue();
// Messages (the text after "[M]") of the error lines traced while Run runs.
QStringList ErrorTraces(std::function<void()> const &Run);
}

#endif
