/*
 * Looks through the raw arguments for a help or version request and answers it, and prints usage
 * errors; both write through Print, which converts to the local 8-bit encoding.
 */
#include "UTILS_CommandLine.h"

#include <cstdio>
#include <cstring>

namespace
{
void Print(std::FILE *Stream, QString const &Text)
{
    std::fputs(Text.toLocal8Bit().constData(), Stream);
    // Flushed at once, so the text is out even if the program ends abruptly afterwards.
    std::fflush(Stream);
}
}

bool UTILS_AnswerStandardOption(int Argc, char **Argv, QString const &Help, QString const &Version)
{
    // Starts at 1 because Argv[0] is the program's name.
    for (int N = 1; N < Argc; ++N)
    {
        char const *Argument = Argv[N];
        if (std::strcmp(Argument, "--") == 0)
            return false;
        if (std::strcmp(Argument, "--help") == 0 || std::strcmp(Argument, "-h") == 0)
        {
            Print(stdout, Help + "\n");
            return true;
        }
        if (std::strcmp(Argument, "--version") == 0)
        {
            Print(stdout, Version + "\n");
            return true;
        }
    }
    return false;
}

void UTILS_PrintUsageError(QString const &Program, QString const &Reason, QString const &UsageLine)
{
    Print(stderr, Program + ": " + Reason + "\n" + UsageLine + "\n");
}
