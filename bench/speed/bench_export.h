#ifndef BENCH_EXPORT_H
#define BENCH_EXPORT_H

#include <QString>

// The configuration export of every module with StillMiB of incompressible
// stills, request to DONE over QVP on the real draxim, against "zip -r" of
// the same files (the archive's content unpacked) in the same run: medians
// of Rounds, the ratio and its goal. False when a step failed.
bool BenchExport(QString const &Draxim, int Rounds = 7, int StillMiB = 32);

#endif
