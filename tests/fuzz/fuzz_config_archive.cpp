// The checks of a configuration archive's outside text: the zipnote listing
// with the package description as archive comment (JSON), the member name
// taken from it, the unpacked package.json, the entry names of a listing, and
// the bytes read as a zip archive: its directory listed, its entries unpacked.

#include "fuzz_harness.h"

#include "DEVICE_SERIALIZER/SERIALIZER_ArchiveReader.h"
#include "DEVICE_SERIALIZER/SERIALIZER_ImportFct.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"

#include <QBuffer>
#include <QStringList>
#include <QTemporaryDir>

DRX_FUZZ_TARGET
{
    static bool const Ready = [] {
        DrxFuzz::Catalogue();
        return true;
    }();
    Q_UNUSED(Ready);
    QByteArray const Bytes = DrxFuzz::Input(Data, Size);
    SERIALIZER_ImportFct_CheckMetadataInfo(Bytes, VAR_EVT_SRC_INTERNAL);
    QByteArray const Member = SERIALIZER_ImportFct_GetFileNameFromMetadata(Bytes);
    SERIALIZER_ImportFct_IsMemberName(
        QString::fromLatin1(Member.constData(), int(qstrnlen(Member.constData(), uint(Member.size())))));
    SERIALIZER_ImportFct_CheckPackageContent(Bytes, [](T_DEV_CFG_IMPORT_STATUS) {});
    QStringList Names;
    for (QByteArray const &Line : Bytes.split('\n'))
        Names << QString::fromUtf8(Line);
    SERIALIZER_ImportFct_AreSafeNames(Names);
    static QTemporaryDir const Work;
    QBuffer Archive;
    Archive.setData(Bytes);
    Archive.open(QIODevice::ReadOnly);
    QList<T_SERIALIZER_ARCHIVE_ENTRY> Entries;
    qint64 Total = 0;
    QString Error;
    if (SERIALIZER_ArchiveReader_List(Archive, Entries, Total, Error))
        for (int N = 0; N < Entries.size() && N < 16; ++N)
        {
            qint64 Room = 1 << 20;
            QString const Target = Work.filePath("entry");
            SERIALIZER_ArchiveReader_Unpack(Archive, Entries.at(N), Target, Room, Error);
            QFile::remove(Target);
        }
    return 0;
}
