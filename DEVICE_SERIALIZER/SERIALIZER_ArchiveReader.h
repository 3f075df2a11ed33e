#ifndef SERIALIZER_ARCHIVEREADER_H
#define SERIALIZER_ARCHIVEREADER_H

// A zip archive read in the process: its central directory listed (names,
// kinds from the Unix modes, sizes; Zip64 records read), then its entries
// unpacked one after the other from one open file, stored or deflated, the
// bytes written counted against a room and each entry's CRC checked. What
// it refuses (a second disk, encryption, another method, records out of the
// file, an empty name, more than ENTRY_LIMIT entries) is traced and the
// archive taken for corrupted.

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

// One entry of an archive.
struct T_SERIALIZER_ARCHIVE_ENTRY
{
    QString Name;
    // The first letter of its mode: "d" a folder, "l" a link, "c", "b", "p"
    // or "s" a special file; "-" a file.
    char Kind = '-';
    quint16 Method = 0;
    quint32 Crc = 0;
    qint64 Packed = 0;
    // As its directory declares it.
    qint64 Size = 0;
    qint64 LocalOffset = 0;
};

// The most entries an archive may have (a plain zip's most).
int const SERIALIZER_ARCHIVE_ENTRY_LIMIT = 65535;

// The entries of Archive in its directory's order and the sum of their
// declared sizes; false, the reason in Error, when it is no archive this
// reader takes.
bool SERIALIZER_ArchiveReader_List(QIODevice &Archive, QList<T_SERIALIZER_ARCHIVE_ENTRY> &Entries, qint64 &Content,
                                   QString &Error);

// How writing an entry ended.
enum class T_SERIALIZER_UNPACKED
{
    DONE,
    // It would have written more than the room: stopped before.
    OVER,
    FAILED,
};

// Writes the file entry Entry of Archive to Target (a new file), taking its
// bytes from Room; on FAILED the reason is in Error. What was written stays.
T_SERIALIZER_UNPACKED SERIALIZER_ArchiveReader_Unpack(QIODevice &Archive, T_SERIALIZER_ARCHIVE_ENTRY const &Entry,
                                                      QString const &Target, qint64 &Room, QString &Error);

#endif
