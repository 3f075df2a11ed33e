// A record of a bank's journal: decoded (either kind), and each of its files
// put together over a base that is, or is not, the file it follows.

#include "fuzz_harness.h"

#include "QT_VARSMEMFAT/FILE/VARSMEMFAT_StoreOps.h"

#include <vector>

DRX_FUZZ_TARGET
{
    QByteArray const Bytes = DrxFuzz::Input(Data, Size);
    std::vector<BankFile::T_RECORD_FILE> Files;
    BankFile::T_RECORD_NUMBER Number;
    if (!BankFile::DecodeRecordFiles(Bytes, Files, &Number))
        return 0;
    QByteArray Content;
    for (BankFile::T_RECORD_FILE const &File : Files)
    {
        BankFile::RecordFileContent(File, Bytes, Content);
        BankFile::RecordFileContent(File, QByteArray(), Content);
    }
    return 0;
}
