/*
 * Fills the catalogue globals that the foundation tests read, and loads the data files they are
 * compared with. Build first records whether the globals were empty, then builds them, and a
 * file-level flag turns later calls into no-ops.
 */
#include "catalogue_fixture.h"

#include "drxcatalogue.h"

#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include <QFile>
#include <QTextStream>

namespace
{
bool s_Built = false;
bool s_EmptyBeforeBuild = false;
}

void CatalogueFixture::Build()
{
    if (s_Built)
        return;
    // Has to be read before the build below, which fills the catalogues; afterwards the answer
    // would be lost.
    s_EmptyBeforeBuild = ENUM_DEV_Desc == nullptr && ENUM_ERRORS_Desc == nullptr && DIM_MICRO_Desc == nullptr &&
                         DIM_VARSCOM_INTERFACE_Desc == nullptr && IDX_MICRO_Desc == nullptr &&
                         IDX_VARSCOM_INTERFACE_Desc == nullptr && ENUM_HashTable.isEmpty() && DIM_HashTable.isEmpty() &&
                         IDX_HashTable.isEmpty();
    DrxCatalogue::Build(DrxCatalogue::Foundations);
    s_Built = true;
}

bool CatalogueFixture::WasEmptyBeforeBuild()
{
    return s_EmptyBeforeBuild;
}

QVector<QStringList> CatalogueFixture::ReadRows(QString const &FileName)
{
    QVector<QStringList> Rows;
    QFile File(QStringLiteral(DRX_SOURCE_DIR "/catalogue/data/") + FileName);
    // An unreadable file gives no rows, so the callers' row count checks fail.
    if (!File.open(QIODevice::ReadOnly | QIODevice::Text))
        return Rows;
    QTextStream Stream(&File);
    Stream.readLine();
    while (!Stream.atEnd())
    {
        QString const Line = Stream.readLine();
        // The split keeps empty fields, so a dimension without an enumeration still has all its
        // columns.
        if (!Line.isEmpty())
            Rows.append(Line.split(QLatin1Char('\t')));
    }
    return Rows;
}
