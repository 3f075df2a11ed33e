#ifndef DRXTRACES_H
#define DRXTRACES_H

// The trace module of an in-process test: started once on a temporary folder,
// with the error lines written while some code runs. Link drxtesttraces.

#include <QString>

#include <QStringList>

#include <functional>

namespace DrxTest
{
// Starts the trace module once per process, its lines written by the
// tracing thread itself, under the program name Program; returns the folder
// of its files (CURRENT_ERROR.lnk, CURRENT_INFO.lnk). When the module runs
// already, its folder.
QString StartTracesInPlace(QString const &Program = QStringLiteral("TEST"));
// Messages (the text after "[M]", a message of several lines whole) of the
// module's error (Error) or info file written since the last call with the
// same Seen (the characters read so far), the run's header lines left out;
// this thread's posted events are run first.
QStringList FreshTraceMessages(bool Error, int &Seen);
// Messages (the text after "[M]") of the error lines traced while Run runs.
QStringList ErrorTraces(std::function<void()> const &Run);
// The same of the info lines.
QStringList InfoTraces(std::function<void()> const &Run);
} // namespace DrxTest

#endif
