#ifndef INTERNAL_FIXTURE_H
#define INTERNAL_FIXTURE_H

#include <QString>
#include <QStringList>
#include <QVector>

class CLASS_VARS;

namespace InternalFixture
{
// Builds the foundations, the external and the internal catalogue, then runs InitVar on the
// internal variables (once per process).
void Build();

// True when the list and the globals were empty before the first Build().
bool WasEmptyBeforeBuild();

// Rows of catalogue/data/internal.tsv: header dropped, each line split at tabs.
QVector<QStringList> Rows();

// Column position in internal.tsv.
int Column(QString const &Name);

// The internal variable of that name, or null.
CLASS_VARS *Var(QString const &Name);
}

#endif
