#ifndef LAUNCHER_COMMANDLINE_H
#define LAUNCHER_COMMANDLINE_H

// lanvik's command line, looked at before any display is opened: it takes
// the options of Qt's own (the application object takes them out of argv)
// and nothing else.

#include <QString>

// The reason the command line is refused, for people ("unknown option
// '-x'"), or an empty text when every argument is one of Qt's options with
// its value. Options are written -name or --name; "--" ends them, and lanvik
// takes no argument after it.
QString LAUNCHER_CommandLineError(int Argc, char const *const *Argv);

#endif
