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
struct T_FOLDERS
{
    QString Var;
    QString Dim;
    QStringList Written;
};

// The bank's folders, made once; the files of the previous input go.
T_FOLDERS &Folders()
{
    static T_FOLDERS Made = [] {
        T_FOLDERS F;
        QString const Root = DrxFuzz::WorkFolder() + "/bank";
        F.Var = Root + "/SaveVarFileBank";
        F.Dim = Root + "/SaveDimensionsFileBank";
        QDir().mkpath(F.Var);
        QFile Version(F.Var + "/Version.ini");
        if (Version.open(QIODevice::WriteOnly))
            Version.write("[General]\nVERSION=1.0.0\nTYPE=2\n");
        return F;
    }();
    for (QString const &Path : Made.Written)
        QFile::remove(Path);
    Made.Written.clear();
    return Made;
}

void Place(T_FOLDERS &F, QString const &Folder, QByteArray const &Content)
{
    QDir().mkpath(Folder);
    QFile File(Folder + "/" + BankFileName(Content));
    if (File.open(QIODevice::WriteOnly))
        File.write(Content);
    F.Written << File.fileName();
}
} // namespace

DRX_FUZZ_TARGET
{
    T_FOLDERS &F = Folders();
    QByteArray const Bytes = DrxFuzz::Input(Data, Size);
    FUZZ_BANK_VARS Session;
    for (auto const &Var : Session.Vars)
        Place(F, F.Var + "/" + GetVarDirName(Var.get()), Bytes);
    Place(F, F.Dim + "/ENUM/ENUM_FUZZ_MODE", Bytes);
    Place(F, F.Dim + "/DIM/DIM_FUZZ_4", Bytes);
    Place(F, F.Dim + "/INDEX/IDX_FUZZ_4", Bytes);

    std::unique_ptr<CLASS_VARS_BANK_FILE> Bank(new CLASS_VARS_BANK_FILE({QStringLiteral("MEM")}, "FILE_BANK", F.Var,
                                                                        F.Dim, true, "1.0.0", nullptr,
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
