#ifndef IMPORT_FIXTURE_H
#define IMPORT_FIXTURE_H

// Archives for the import tests, written byte by byte so that names a zip
// tool would refuse (absolute, "..", links) can be stored.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace ImportTest
{
struct T_ENTRY
{
    QString Name;
    QByteArray Data;
    // A symbolic link whose target is Data.
    bool Link = false;
    // The mode bits unzip restores (permissions and set-id bits); -1: 0755
    // for a folder, 0644 for a file.
    int Mode = -1;
    // The uncompressed size the local and central headers claim; -1: the real one.
    qint64 ClaimedSize = -1;
    // Deflated rather than stored.
    bool Deflated = false;
};

// A zip of the entries (stored unless deflated) with Comment as archive comment.
QByteArray ZipBytes(QList<T_ENTRY> const &Entries, QByteArray const &Comment = QByteArray());

// The package description the device writes, with one field replaced when
// Group is given.
QJsonObject Package(QString const &Group = QString(), QString const &Key = QString(), QString const &Value = QString());
QByteArray PackageText(QJsonObject const &Package);

// A configuration archive: the inner zip of Inner encrypted with the
// device's key under Member, packed with the package description as comment
// (the member's claimed size as given when not -1).
void WriteArchive(QString const &Path, QList<T_ENTRY> const &Inner, QByteArray const &Comment,
                  QString const &Member = QStringLiteral("1a2b3c"), qint64 MemberClaimedSize = -1);
// Size zero bytes deflated into an entry that claims Claimed bytes: what a
// crafted archive may hold to fill a disk.
T_ENTRY Bomb(QString const &Name, int Size, qint64 Claimed);
// A data set holding package.json and one GENERAL variable file.
QList<T_ENTRY> MinimalDataSet(QByteArray const &PackageJson);
}

#endif
