/*
 * Checks the arguments from left to right against a fixed list of option names and stops at the
 * first one it cannot accept, returning the reason as text. It only reads argv, so the application
 * object still finds its options there.
 */
#include "LAUNCHER_CommandLine.h"

#include <cstring>

namespace
{
struct T_QT_OPTION
{
    // Compared whole and case-sensitively, so an abbreviation is unknown.
    char const *Name;
    // True when the next argument is the option's value.
    bool Value;
};

// Qt 5.15's: the application objects' (core, GUI, widgets) and the X11
// platform's, without their leading dash.
T_QT_OPTION const QtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"reverse", false},
    {"session", true},
    {"testability", false},
    {"style", true},
    {"stylesheet", true},
    {"widgetcount", false},
    {"display", true},
    {"name", true},
    {"visual", true},
    {"nograb", false},
    {"dograb", false},
    {"geometry", true},
    {"title", true},
    {"icon", true},
};
// The ones also written -name=value.
char const *const JoinedOptions[] = {"style=", "stylesheet=", "qmljsdebugger="};
}

QString LAUNCHER_CommandLineError(int Argc, char const *const *Argv)
{
    bool Options = true;
    for (int N = 1; N < Argc; ++N)
    {
        char const *const Argument = Argv[N];
        // An empty argument is refused here too, as its first character is the terminator.
        if (!Options || Argument[0] != '-')
            return QString("unexpected argument '%1' (lanvik takes no argument)").arg(QString::fromLocal8Bit(Argument));
        if (std::strcmp(Argument, "--") == 0)
        {
            Options = false;
            continue;
        }
        // Both -style and --style give "style"; a lone "-" gives an empty name, which ends as
        // unknown.
        char const *const Name = Argument + (Argument[1] == '-' ? 2 : 1);
        bool Known = false;
        for (T_QT_OPTION const &Option : QtOptions)
        {
            if (std::strcmp(Name, Option.Name) != 0)
                continue;
            Known = true;
            // The increment steps over the value, so it is never checked itself: in "-title -x",
            // -x is taken as the title. With -title last, N reaches Argc and the value is missing.
            if (Option.Value && ++N >= Argc)
                return QString("option '%1' needs a value").arg(QString::fromLocal8Bit(Argument));
            break;
        }
        // Text must follow the equals sign: style=fusion passes, style= alone does not.
        for (char const *const Prefix : JoinedOptions)
            Known = Known || (std::strncmp(Name, Prefix, std::strlen(Prefix)) == 0 && Name[std::strlen(Prefix)] != 0);
        if (!Known)
            return QString("unknown option '%1'").arg(QString::fromLocal8Bit(Argument));
    }
    return QString();
}
