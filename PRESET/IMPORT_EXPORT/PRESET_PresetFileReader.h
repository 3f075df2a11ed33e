#ifndef PRESET_PRESETFILEREADER_H
#define PRESET_PRESETFILEREADER_H

// Reads a preset file (a JSON array) as a stream: a few hundred KiB of
// elements at a time, each batch checked by the JSON parser, so that memory
// stays a few elements whatever the file's size. The whole file is valid
// JSON when every batch is and the array's frame around them is. Elements
// can be read back later by their place in the file, checked unchanged.

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVector>

#include <memory>

class CLASS_PRESET_FILE_READER
{
public:
    // Where an element lies in the file, and a digest of its bytes.
    struct T_PLACE
    {
        qint64 Offset = 0;
        int Size = 0;
        uint Digest = 0;
    };
    enum T_STATE
    {
        MORE,
        END,
        INVALID
    };

    // Larger files are refused unread; the largest export is about 520 MiB.
    static constexpr qint64 LargestFile = qint64(1) << 30;
    // One element larger than this makes the file invalid (a full preset is
    // under 1 MiB).
    static constexpr int LargestElement = 16 << 20;

    // Opens Path: false for anything but a readable regular file of at most
    // LargestFile bytes.
    bool Open(QString const &Path);
    // A batch of elements as the file holds them, framed as an array, and
    // their places (digests not yet made).
    struct T_BATCH
    {
        QByteArray Bytes;
        QVector<T_PLACE> Places;
    };

    // The next batch of elements with their places; INVALID as soon as the
    // file cannot be a JSON array, END after its last batch.
    T_STATE Next(QJsonArray &Elements, QVector<T_PLACE> &Places);
    // The same in two steps: the next batch unparsed (possibly empty), then,
    // in any thread, its parse and digests; false when the batch is not
    // JSON or not as many elements as found.
    T_STATE NextBatch(T_BATCH &Batch);
    static bool ParseBatch(T_BATCH &Batch, QJsonArray &Elements);
    // The element at Place read again, then parsed (in any thread): null when
    // it no longer reads as the same bytes or as an object.
    QByteArray ReadBytes(T_PLACE const &Place);
    static QJsonObject ParseElement(QByteArray const &Bytes, T_PLACE const &Place);

private:
    T_STATE Flush(T_BATCH &Batch);

    std::unique_ptr<QFile> File;
    QByteArray Buffer; // bytes from BufferOffset on
    qint64 BufferOffset = 0; // file offset of Buffer[0]
    int Scan = 0; // next byte of Buffer to look at
    int Depth = 0; // nesting inside the top-level array
    bool InString = false;
    bool Escape = false;
    enum
    {
        BEFORE,
        INSIDE,
        AFTER
    } Part = BEFORE;
    int ElementStart = 0; // in Buffer
    QVector<T_PLACE> Pending; // complete elements of the batch
    bool SawComma = false;
    bool AtEof = false;
};

#endif
