#ifndef PUBLIC_FIXTURE_H
#define PUBLIC_FIXTURE_H

// Shared by the public catalogue tests: one build of the catalogue, the
// project's data rows and a reader of the error traces.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

class CLASS_VARS;

namespace PublicFixture
{
// Builds the foundations and the public catalogue once per process.
void Build();
// Whether the list and the first and last globals were empty before Build().
bool WasEmptyBeforeBuild();
// Rows of catalogue/data/public.tsv as column name -> cell, in file order.
QVector<QHash<QString, QString>> const &Rows();
// The public variable of that name, null when there is none.
CLASS_VARS *Find(QString const &Name);

// Error trace messages written since the last call, location prefix
// reduced to "<function> <message>".
QStringList TakeErrors();
} // namespace PublicFixture

#endif
