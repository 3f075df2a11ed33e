// The checks of a configuration archive's outside text: the zipnote listing
// with the package description as archive comment (JSON), the member name
// taken from it, the unpacked package.json, the entry names of a listing and
// the entry lines and the totals line of unzip's listing.

#include "fuzz_harness.h"

#include "DEVICE_SERIALIZER/SERIALIZER_ImportFct.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"

#include <QStringList>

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
    {
        Names << QString::fromUtf8(Line);
        T_SERIALIZER_ARCHIVE_ENTRY Entry;
        if (SERIALIZER_ImportFct_ParseListingLine(Line, Entry))
            SERIALIZER_ImportFct_LiteralMemberName(Entry.Name);
    }
    SERIALIZER_ImportFct_AreSafeNames(Names);
    qint64 Total = 0;
    SERIALIZER_ImportFct_ParseContentSize(Bytes, Total);
    return 0;
}
