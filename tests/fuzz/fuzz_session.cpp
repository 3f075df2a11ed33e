// lanvik's session-archive listing check over outside listings: the bytes up
// to the first NUL as the "unzip -Z1" names, the rest as the "unzip -Z" long
// listing. A top folder is given only for an accepted listing, and then it is
// a visible session name that every listed entry starts with.

#include "fuzz_harness.h"

#include "LAUNCHER/DEVICE/DEVICE_Helpers.h"

#include <cstdlib>

DRX_FUZZ_TARGET
{
    DrxFuzz::Application();
    QByteArray const Bytes = DrxFuzz::Input(Data, Size);
    int const Split = Bytes.indexOf('\0');
    QByteArray const Names = Split < 0 ? Bytes : Bytes.left(Split);
    QByteArray const Long = Split < 0 ? QByteArray() : Bytes.mid(Split + 1);
    QString Top = QStringLiteral("unset");
    bool const Accepted = DEVICE_Helprs_CheckSessionListing(Names, Long, Top);
    if (!Accepted)
    {
        if (!Top.isEmpty())
            std::abort();
        return 0;
    }
    if (!DEVICE_Helprs_IsSessionName(Top) || Top.startsWith('.'))
        std::abort();
    for (QByteArray const &Line : Names.split('\n'))
        if (!Line.isEmpty() && !QString::fromUtf8(Line).startsWith(Top + "/"))
            std::abort();
    return 0;
}
