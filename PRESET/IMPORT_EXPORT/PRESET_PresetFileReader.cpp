/*
 * Splits a JSON array, read chunk by chunk, into its top-level elements by tracking only strings
 * and nesting, and leaves real parsing to a later step. After Open, NextBatch is called until it
 * returns END or INVALID; each batch is a small array of its own that ParseBatch can parse without
 * the reader. The places it records let ReadBytes and ParseElement fetch one element again and
 * check by size and digest that it has not changed.
 */
#include "PRESET_PresetFileReader.h"

#include "QT_UTILS/UTILS_Json.h"

#include <QHash>

#include <sys/stat.h>

namespace
{
// Bytes read at a time, and the batch size at which elements are parsed.
constexpr int ChunkBytes = 256 * 1024;
constexpr int BatchBytes = 256 * 1024;

bool IsBlank(char C)
{
    return C == ' ' || C == '\t' || C == '\n' || C == '\r';
}

bool IsBlank(char const *Begin, char const *End)
{
    for (char const *P = Begin; P < End; ++P)
        if (!IsBlank(*P))
            return false;
    return true;
}

uint Digest(char const *Data, int Size)
{
    return qHashBits(Data, size_t(Size));
}
}

bool CLASS_PRESET_FILE_READER::Open(QString const &Path)
{
    // Only a regular file is opened: a FIFO or a device would block or
    // never end.
    struct stat Info;
    if (::stat(QFile::encodeName(Path).constData(), &Info) != 0 || !S_ISREG(Info.st_mode) || Info.st_size > LargestFile)
        return false;
    File = std::make_unique<QFile>(Path);
    if (!File->open(QIODevice::ReadOnly))
    {
        File.reset();
        return false;
    }
    return true;
}

CLASS_PRESET_FILE_READER::T_STATE CLASS_PRESET_FILE_READER::Flush(T_BATCH &Batch)
{
    if (Pending.isEmpty())
        return MORE;
    // Places hold file offsets; subtracting BufferOffset gives positions in the buffer. With
    // BufferOffset 1000, a first element at 1010 and a last one at 1035 of 5 bytes, bytes 10 to 40
    // are taken, commas between elements included, and the two brackets make them an array.
    int const First = int(Pending.first().Offset - BufferOffset);
    int const Last = int(Pending.last().Offset + Pending.last().Size - BufferOffset);
    Batch.Bytes.reserve(Last - First + 2);
    Batch.Bytes.append('[').append(Buffer.constData() + First, Last - First).append(']');
    Batch.Places = Pending;
    Pending.clear();
    // What the batch held is no longer needed.
    Buffer.remove(0, Last);
    // The three positions shift together, so that each still points at the same byte of the file.
    BufferOffset += Last;
    Scan -= Last;
    ElementStart -= Last;
    return MORE;
}

bool CLASS_PRESET_FILE_READER::ParseBatch(T_BATCH &Batch, QJsonArray &Elements)
{
    Elements = QJsonArray();
    if (Batch.Places.isEmpty())
        return true;
    QJsonParseError Error;
    QJsonDocument const Document = UTILS_JsonParse(Batch.Bytes, &Error);
    // Equal counts guarantee that element n belongs to place n, which callers rely on.
    if (Error.error != QJsonParseError::NoError || !Document.isArray() ||
        Document.array().size() != Batch.Places.size())
        return false;
    // File offset matching the added opening bracket: if the first element lies at 101, Start is
    // 100 and its text begins at index 1.
    qint64 const Start = Batch.Places.first().Offset - 1;
    for (T_PLACE &Place : Batch.Places)
        Place.Digest = Digest(Batch.Bytes.constData() + (Place.Offset - Start), Place.Size);
    Elements = Document.array();
    return true;
}

CLASS_PRESET_FILE_READER::T_STATE CLASS_PRESET_FILE_READER::Next(QJsonArray &Elements, QVector<T_PLACE> &Places)
{
    T_BATCH Batch;
    T_STATE const State = NextBatch(Batch);
    Places.clear();
    // On END the batch is empty, which ParseBatch accepts, so the state passes through.
    if (State == INVALID || !ParseBatch(Batch, Elements))
    {
        Elements = QJsonArray();
        return INVALID;
    }
    Places = Batch.Places;
    return State;
}

CLASS_PRESET_FILE_READER::T_STATE CLASS_PRESET_FILE_READER::NextBatch(T_BATCH &Batch)
{
    Batch = T_BATCH();
    if (!File)
        return INVALID;
    // Ends the element at End and tells whether it was blank; a blank one is not recorded. The
    // place includes any white space around the value, and its digest stays 0 until ParseBatch
    // fills it in.
    auto AddElement = [this](int End) {
        char const *Begin = Buffer.constData() + ElementStart;
        bool const Blank = IsBlank(Begin, Buffer.constData() + End);
        if (!Blank)
            Pending.append({BufferOffset + ElementStart, End - ElementStart, 0});
        return Blank;
    };
    for (;;)
    {
        if (Scan >= Buffer.size())
        {
            // The file may end only after the array has been closed.
            if (AtEof)
                return Part == AFTER ? END : INVALID;
            QByteArray const Chunk = File->read(ChunkBytes);
            if (Chunk.isEmpty())
            {
                // An empty read means either the end of the file or a failure; only the error
                // state tells them apart.
                if (File->error() != QFileDevice::NoError)
                    return INVALID;
                AtEof = true;
                continue;
            }
            Buffer.append(Chunk);
            continue;
        }
        char const C = Buffer.at(Scan);
        switch (Part)
        {
        case BEFORE:
            // A UTF-8 byte-order mark may open the file, as the parser allows.
            if (BufferOffset + Scan == 0 && static_cast<unsigned char>(C) == 0xef)
            {
                if (Buffer.size() < 3 && !AtEof)
                {
                    QByteArray const Chunk = File->read(ChunkBytes);
                    AtEof = Chunk.isEmpty();
                    Buffer.append(Chunk);
                    continue;
                }
                if (!Buffer.startsWith("\xef\xbb\xbf"))
                    return INVALID;
                Scan += 3;
                continue;
            }
            if (C == '[')
            {
                Part = INSIDE;
                ElementStart = Scan + 1;
            }
            else if (!IsBlank(C))
                return INVALID;
            ++Scan;
            continue;
        case AFTER:
            if (!IsBlank(C))
                return INVALID;
            ++Scan;
            continue;
        case INSIDE:
            break;
        }

        // Runs over the buffer to the next event at the array's own level.
        char const *const Data = Buffer.constData();
        int const Size = Buffer.size();
        int At = Scan;
        bool Event = false;
        while (At < Size)
        {
            // InString, Escape and Depth are kept between calls, so a chunk may end inside a
            // string or right after a backslash.
            if (InString)
            {
                if (Escape)
                {
                    Escape = false;
                    ++At;
                    continue;
                }
                while (At < Size && Data[At] != '"' && Data[At] != '\\')
                    ++At;
                if (At == Size)
                    break;
                if (Data[At] == '\\')
                    Escape = true;
                else
                    InString = false;
                ++At;
                continue;
            }
            char const Byte = Data[At];
            // Brackets inside strings never get here. Nesting is counted without matching the
            // kinds, so an element such as {] passes and is refused by ParseBatch.
            if (Byte == '"')
                InString = true;
            else if (Byte == '[' || Byte == '{')
                ++Depth;
            else if (Byte == ']' || Byte == '}')
            {
                if (Depth == 0)
                {
                    Event = true;
                    break;
                }
                --Depth;
            }
            else if (Byte == ',' && Depth == 0)
            {
                Event = true;
                break;
            }
            ++At;
        }
        Scan = At;
        // Also limits how far the buffer can grow while an element has not ended.
        if (Scan - ElementStart > LargestElement)
            return INVALID;
        if (!Event)
            continue;
        char const Mark = Data[Scan];
        if (Mark == ']' || Mark == '}')
        {
            // The end of the top-level array: "[ ]" holds nothing, any
            // other blank element is a missing value.
            if (Mark != ']')
                return INVALID;
            if (AddElement(Scan) && SawComma)
                return INVALID;
            Part = AFTER;
            ++Scan;
            // Hands over the remaining elements with MORE; the next call checks that only blanks
            // follow before it returns END.
            Flush(Batch);
            return MORE;
        }
        // A comma between two elements.
        if (AddElement(Scan))
            return INVALID;
        SawComma = true;
        ElementStart = Scan + 1;
        ++Scan;
        // Measured from the first pending element, so a batch closes at the first comma at or past
        // the limit, and one large element can exceed it.
        if (Scan - int(Pending.first().Offset - BufferOffset) >= BatchBytes)
            return Flush(Batch);
    }
}

QByteArray CLASS_PRESET_FILE_READER::ReadBytes(T_PLACE const &Place)
{
    // Moves the read position that NextBatch continues from, so it belongs after the scan has
    // ended.
    if (!File || !File->seek(Place.Offset))
        return QByteArray();
    return File->read(Place.Size);
}

QJsonObject CLASS_PRESET_FILE_READER::ParseElement(QByteArray const &Bytes, T_PLACE const &Place)
{
    // A short or failed read is caught by the size, changed content by the digest; both give the
    // same empty object as a value that is not an object.
    if (Bytes.size() != Place.Size || Digest(Bytes.constData(), Bytes.size()) != Place.Digest)
        return QJsonObject();
    QJsonDocument const Document = UTILS_JsonParse(Bytes);
    return Document.isObject() ? Document.object() : QJsonObject();
}
