#ifndef DRXTRACES_H
#define DRXTRACES_H

// The trace module of an in-process test: started once on a temporary folder,
// with the error lines written while some code runs. Link drxtesttraces.

#include <QStringList>

#include <functional>

namespace DrxTest
{
// Messages (the text after "[M]") of the error lines traced while Run runs.
QStringList ErrorTraces(std::function<void()> const &Run);
// The same of the info lines.
QStringList InfoTraces(std::function<void()> const &Run);
} // namespace DrxTest

#endif
