#ifndef SERIALIZER_ARCHIVEWRITER_H
#define SERIALIZER_ARCHIVEWRITER_H

// A configuration archive written in one pass, in the process: the data
// folder as a zip (links followed; the stills, pictures and archives stored
// as they are, the rest deflated), enciphered as it is made into the only
// member, stored, of the outer zip, whose comment is the package
// description. Plain zip, no Zip64: at most 65535 entries and 4 GiB.

#include <QByteArray>
#include <QString>

#include <memory>

class CLASS_ARCHIVE_CIPHER;

class CLASS_SERIALIZER_ARCHIVE_WRITER
{
public:
    // The most deflated bytes a plan holds in memory: a file whose deflated
    // form does not fit in what is left is stored, read once more when written.
    static qint64 const DEFAULT_HELD_LIMIT; // 64 MiB

    explicit CLASS_SERIALIZER_ARCHIVE_WRITER(qint64 HeldLimit = DEFAULT_HELD_LIMIT);
    ~CLASS_SERIALIZER_ARCHIVE_WRITER();
    CLASS_SERIALIZER_ARCHIVE_WRITER(CLASS_SERIALIZER_ARCHIVE_WRITER const &) = delete;
    CLASS_SERIALIZER_ARCHIVE_WRITER &operator=(CLASS_SERIALIZER_ARCHIVE_WRITER const &) = delete;

    // Lists Folder and everything below it, links followed (a link back into
    // its own chain of folders, and what is neither a folder nor a file, is
    // left out with a trace), and deflates the files worth it. False, traced,
    // when a folder or a file cannot be read or the zip would pass its limits.
    bool Plan(QString const &Folder);
    // The size of the enciphered member the plan makes.
    qint64 MemberSize() const;
    // Writes the archive at Path, in place once whole and on its disk with
    // its folder entry: the member Member enciphered by Cipher, and Comment
    // as zip -z stores it. False, traced, when a file changed since the plan,
    // a read or a write failed or the comment passes 65535 bytes; Path is
    // then as it was.
    bool Write(QString const &Path, QString const &Member, QByteArray const &Comment, CLASS_ARCHIVE_CIPHER &Cipher);

private:
    struct T_STATE;
    std::unique_ptr<T_STATE> State;
};

// The archive comment zip -z makes of Text read from its standard input
// (lines joined by CR LF, the last line break dropped).
QByteArray SERIALIZER_ArchiveWriter_Comment(QByteArray const &Text);

#endif
