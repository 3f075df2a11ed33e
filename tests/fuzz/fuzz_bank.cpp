// A bank file read back into a variable: the input, named by its CRC as the
// bank names its files, lies in the folder of every variable of a file bank
// and in the descriptions' folders; the bank loads and recalls them.

#include "fuzz_bank_vars.h"
#include "fuzz_harness.h"

#include "QT_VARSMEMFAT/FILE/VARSMEMFAT_ClassVarsBankFile.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFat.h"

#include <QDir>
#include <QFile>

namespace
{
void Place(QString const &Folder, QByteArray const &Content)
{
    QDir().mkpath(Folder);
    QFile File(Folder + "/" + BankFileName(Content));
    if (File.open(QIODevice::WriteOnly))
        File.write(Content);
}
} // namespace

DRX_FUZZ_TARGET
{
    static QString const Root = DrxFuzz::WorkFolder() + "/bank";
    QByteArray const Bytes = DrxFuzz::Input(Data, Size);
    QDir(Root).removeRecursively();
    QString const VarFolder = Root + "/SaveVarFileBank";
    QString const DimFolder = Root + "/SaveDimensionsFileBank";
    FUZZ_BANK_VARS Session;
    QDir().mkpath(VarFolder);
    QFile Version(VarFolder + "/Version.ini");
    if (Version.open(QIODevice::WriteOnly))
        Version.write("[General]\nVERSION=1.0.0\nTYPE=2\n");
    Version.close();
    for (auto const &Var : Session.Vars)
        Place(VarFolder + "/" + GetVarDirName(Var.get()), Bytes);
    Place(DimFolder + "/ENUM/ENUM_FUZZ_MODE", Bytes);
    Place(DimFolder + "/DIM/DIM_FUZZ_4", Bytes);
    Place(DimFolder + "/INDEX/IDX_FUZZ_4", Bytes);

    std::unique_ptr<CLASS_VARS_BANK_FILE> Bank(new CLASS_VARS_BANK_FILE(
        {QStringLiteral("MEM")}, "FILE_BANK", VarFolder, DimFolder, true, "1.0.0", nullptr,
        CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR));
    {
        CLASS_VARS_MEM_FAT Fat;
        Fat.AddBank(Bank.get());
        for (auto const &Var : Session.Vars)
            Fat.AddVar(Var.get());
        Fat.LoadBank("FILE_BANK", &Session.Indexes, &Session.Enums);
        Fat.RecallBank("FILE_BANK");
    }
    return 0;
}
