#ifndef BENCHSTATS_H
#define BENCHSTATS_H

// What the benchmarks report of their repeated runs and of a process: the
// median, a percentile, the extremes of a list of figures, a memory figure of
// /proc/<pid>/status, the CPU time of this process and the time of one call. Header only: link
// drxbenchstats for its folder.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <algorithm>
#include <ctime>
#include <functional>

namespace DrxBench
{
// The middle figure (the upper one of an even count); -1 when there is none.
template <typename LIST> typename LIST::value_type Median(LIST Values)
{
    if (Values.empty())
        return -1;
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

// The figure at Fraction (0 to 1) of the sorted list, nearest rank; -1 when
// there is none.
template <typename LIST> typename LIST::value_type Percentile(LIST Values, double Fraction)
{
    if (Values.empty())
        return -1;
    std::sort(Values.begin(), Values.end());
    auto const Last = Values.size() - 1;
    auto const Position = static_cast<decltype(Last)>(Fraction * static_cast<double>(Last) + 0.5);
    return Values[std::min(Position, Last)];
}

// The least and the greatest figure; -1 when there is none.
template <typename LIST> typename LIST::value_type Minimum(LIST const &Values)
{
    return Values.empty() ? -1 : *std::min_element(Values.begin(), Values.end());
}
template <typename LIST> typename LIST::value_type Maximum(LIST const &Values)
{
    return Values.empty() ? -1 : *std::max_element(Values.begin(), Values.end());
}

// A figure in KiB of a process's status ("VmRSS", "VmHWM"), this process's
// when Pid is 0; -1 when it cannot be read.
inline long StatusKiB(char const *Field, qint64 Pid = 0)
{
    QFile Status(Pid == 0 ? QStringLiteral("/proc/self/status") : QStringLiteral("/proc/%1/status").arg(Pid));
    if (!Status.open(QIODevice::ReadOnly))
        return -1;
    QByteArray const Key = QByteArray(Field) + ':';
    for (QByteArray const &Line : Status.readAll().split('\n'))
        if (Line.startsWith(Key))
            return Line.mid(Key.size()).trimmed().split(' ').first().toLong();
    return -1;
}

// CPU time of this process in milliseconds (wall time suffers on a loaded
// machine).
inline double CpuMs()
{
    timespec Now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
    return Now.tv_sec * 1e3 + Now.tv_nsec / 1e6;
}

// Microseconds per call of Work over Rounds calls (events processed after each).
inline double PerCall(int Rounds, std::function<void(int)> const &Work)
{
    QElapsedTimer Timer;
    qint64 Total = 0;
    for (int Round = 0; Round < Rounds; ++Round)
    {
        Timer.start();
        Work(Round);
        Total += Timer.nsecsElapsed();
        QCoreApplication::processEvents();
    }
    return Total / 1e3 / Rounds;
}
} // namespace DrxBench

#endif
