#include "import_fixture.h"

#include "drxdevice.h"

#include "DEVICE_SERIALIZER/SERIALIZER_ArchiveCipher.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace
{
quint32 Crc32(QByteArray const &Data)
{
    quint32 Crc = 0xFFFFFFFFu;
    for (char const Byte : Data)
    {
        Crc ^= quint8(Byte);
        for (int Bit = 0; Bit < 8; ++Bit)
            Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1u)));
    }
    return ~Crc;
}
}

QByteArray ImportTest::ZipBytes(QList<T_ENTRY> const &Entries, QByteArray const &Comment)
{
    QByteArray Out;
    QByteArray Central;
    QDataStream Local(&Out, QIODevice::WriteOnly);
    Local.setByteOrder(QDataStream::LittleEndian);
    QDataStream Dir(&Central, QIODevice::WriteOnly);
    Dir.setByteOrder(QDataStream::LittleEndian);
    for (T_ENTRY const &Entry : Entries)
    {
        QByteArray const Name = Entry.Name.toUtf8();
        quint32 const Crc = Crc32(Entry.Data);
        // qCompress gives a zlib stream behind four bytes of length: its raw
        // deflate data lies between the two header bytes and the checksum.
        QByteArray const Packed = Entry.Deflated ? qCompress(Entry.Data, 9).mid(6).chopped(4) : Entry.Data;
        quint16 const Method = Entry.Deflated ? 8 : 0;
        quint32 const Offset = quint32(Out.size());
        bool const Folder = Name.endsWith('/');
        quint32 const Mode = Entry.Link ? 0120777u
                             : Folder   ? 040000u | (Entry.Mode >= 0 ? quint32(Entry.Mode) : 0755u)
                                        : 0100000u | (Entry.Mode >= 0 ? quint32(Entry.Mode) : 0644u);
        quint32 const Claimed = Entry.ClaimedSize < 0 ? quint32(Entry.Data.size()) : quint32(Entry.ClaimedSize);
        quint32 const LocalClaimed = Entry.Deflated ? Claimed : quint32(Entry.Data.size());
        Local << quint32(0x04034b50) << quint16(20) << quint16(0) << Method << quint16(0) << quint16(0x21) << Crc
              << quint32(Packed.size()) << LocalClaimed << quint16(Name.size()) << quint16(0);
        Local.writeRawData(Name.constData(), Name.size());
        Local.writeRawData(Packed.constData(), Packed.size());
        Dir << quint32(0x02014b50) << quint16(0x0314) << quint16(20) << quint16(0) << Method << quint16(0)
            << quint16(0x21) << Crc << quint32(Packed.size()) << Claimed << quint16(Name.size()) << quint16(0)
            << quint16(0) << quint16(0) << quint16(0) << quint32(Mode << 16) << Offset;
        Dir.writeRawData(Name.constData(), Name.size());
    }
    quint32 const CentralOffset = quint32(Out.size());
    Out += Central;
    QDataStream End(&Out, QIODevice::Append);
    End.setByteOrder(QDataStream::LittleEndian);
    End << quint32(0x06054b50) << quint16(0) << quint16(0) << quint16(Entries.size()) << quint16(Entries.size())
        << quint32(Central.size()) << CentralOffset << quint16(Comment.size());
    End.writeRawData(Comment.constData(), Comment.size());
    return Out;
}

QJsonObject ImportTest::Package(QString const &Group, QString const &Key, QString const &Value)
{
    QJsonObject General{{"ExportStandard", "01.00.01"}};
    QJsonObject Platform{{"PlatformName", "TRV"}, {"VersionExport", "01.00.01"}};
    QJsonObject Device{{"Label", ""}, {"Version", "1.0.0"}, {"VerVar", 1}};
    QJsonObject Result{{"General", General}, {"Platform", Platform}, {"DeviceItem", Device}};
    if (!Group.isEmpty())
    {
        QJsonObject Part = Result.value(Group).toObject();
        Part.insert(Key, Value);
        Result.insert(Group, Part);
    }
    return Result;
}

QByteArray ImportTest::PackageText(QJsonObject const &Package)
{
    return QJsonDocument(Package).toJson();
}

void ImportTest::WriteArchive(QString const &Path, QList<T_ENTRY> const &Inner, QByteArray const &Comment,
                              QString const &Member, qint64 MemberClaimedSize)
{
    QTemporaryDir Work;
    DrxTest::WriteFile(Work.filePath("inner.zip"), ZipBytes(Inner));
    SERIALIZER_CommonFct_EncryptArchive(Work.filePath("inner.zip"), Work.filePath("member"), true);
    QDir().mkpath(QFileInfo(Path).absolutePath());
    T_ENTRY Entry{Member, DrxTest::ReadFile(Work.filePath("member"))};
    Entry.ClaimedSize = MemberClaimedSize;
    DrxTest::WriteFile(Path, ZipBytes({Entry}, Comment));
}

ImportTest::T_ENTRY ImportTest::Bomb(QString const &Name, int Size, qint64 Claimed)
{
    T_ENTRY Entry{Name, QByteArray(Size, '\0')};
    Entry.ClaimedSize = Claimed;
    Entry.Deflated = true;
    return Entry;
}

QList<ImportTest::T_ENTRY> ImportTest::MinimalDataSet(QByteArray const &PackageJson)
{
    QByteArray const Variables = "{\"variables\": [{\"ClassVarType\": \"STRUCT\"}]}";
    return {{"package.json", PackageJson}, {"VARS/", QByteArray()}, {"VARS/GENERAL.json", Variables}};
}
