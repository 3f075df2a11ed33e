#ifndef CATALOGUE_FIXTURE_H
#define CATALOGUE_FIXTURE_H

#include <QString>
#include <QStringList>
#include <QVector>

namespace CatalogueFixture
{
// Builds the three catalogues in start-up order (once per process).
void Build();

// True when no catalogue global was set before the first Build().
bool WasEmptyBeforeBuild();

// Rows of a project data file: header dropped, each line split at tabs.
QVector<QStringList> ReadRows(QString const &FileName);
}

#endif
