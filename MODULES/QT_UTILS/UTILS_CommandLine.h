#ifndef UTILS_COMMANDLINE_H
#define UTILS_COMMANDLINE_H

// The two options every program on the PATH answers, looked for before the
// program makes anything (no application object, no display, no file).

#include <QString>

// When Argv holds --help, -h or --version (the first of them, before any
// "--"): prints Help, or Version, and a line break on the standard output
// and returns true; the program then ends with 0.
bool UTILS_AnswerStandardOption(int Argc, char **Argv, QString const &Help, QString const &Version);

// A command-line error for people: "<Program>: <Reason>" and the usage line
// on the standard error.
void UTILS_PrintUsageError(QString const &Program, QString const &Reason, QString const &UsageLine);

#endif
