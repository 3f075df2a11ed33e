// A bank file read back into a variable: the input, named by its CRC as the
// bank names its files, lies in the folders of a file bank whose variable or
// description it names (or in one of them); the bank loads and recalls them.

#include "fuzz_bank_vars.h"
#include "fuzz_harness.h"

#include "QT_VARSMEMFAT/FILE/VARSMEMFAT_ClassVarsBankFile.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFat.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <cstdio>

namespace
{
// A folder of the bank, the name its files hold, and its file (there when
// Held; the name is kept when it goes, so that an input allocates and frees
// alike and no leak check of the heap follows it).
struct T_FOLDER
{
    QString Path;
    QByteArray Name;
    QString File;
    bool Held;
};

struct T_BANK
{
    QString Var;
    QString Dim;
    QList<T_FOLDER> Folders;
};

// The bank's folders, made once.
T_BANK &Bank(FUZZ_BANK_VARS const &Session)
{
    static T_BANK Made = [&Session] {
        T_BANK B;
        QString const Root = DrxFuzz::WorkFolder() + "/bank";
        B.Var = Root + "/SaveVarFileBank";
        B.Dim = Root + "/SaveDimensionsFileBank";
        for (auto const &Var : Session.Vars)
            B.Folders.append({B.Var + "/" + GetVarDirName(Var.get()), Var->GetVarName().toLatin1(), QString(), false});
        B.Folders.append({B.Dim + "/ENUM/ENUM_FUZZ_MODE", "ENUM_FUZZ_MODE", QString(), false});
        B.Folders.append({B.Dim + "/DIM/DIM_FUZZ_4", "DIM_FUZZ_4", QString(), false});
        B.Folders.append({B.Dim + "/INDEX/IDX_FUZZ_4", "IDX_FUZZ_4", QString(), false});
        for (T_FOLDER const &Folder : B.Folders)
            QDir().mkpath(Folder.Path);
        // As the bank writes it: read without QSettings.
        QFile Version(B.Var + "/Version.ini");
        if (Version.open(QIODevice::WriteOnly))
            Version.write("[General]\nTYPE=2\nVERSION=1.0.0\n");
        return B;
    }();
    return Made;
}

// The input as the one file of Folder: the previous input's file written
// over, cut to size and renamed (a new file and a removal each time would
// cost the file system many times the run itself).
void Place(T_FOLDER &Folder, QByteArray const &Content)
{
    QString const Path = Folder.Path + "/" + BankFileName(Content);
    QFile File(Folder.Held ? Folder.File : Path);
    if (File.open(QIODevice::ReadWrite))
    {
        File.write(Content);
        File.resize(Content.size());
        File.close();
    }
    if (Folder.Held && Folder.File != Path)
        std::rename(QFile::encodeName(Folder.File).constData(), QFile::encodeName(Path).constData());
    Folder.File = Path;
    Folder.Held = true;
}

// Folder left without a file.
void Clear(T_FOLDER &Folder)
{
    if (Folder.Held)
        QFile::remove(Folder.File);
    Folder.Held = false;
}
} // namespace

DRX_FUZZ_TARGET
{
    QByteArray const Bytes = DrxFuzz::Input(Data, Size);
    FUZZ_BANK_VARS Session;
    T_BANK &B = Bank(Session);
    // The input lies in the folders whose name it holds, or in one chosen by
    // its checksum; the others stay empty. A load decodes every file, and a
    // file's recall is reached in its own folder only: a copy in each folder
    // decoded the same bytes eleven times, ten of them for a refusal.
    bool Named = false;
    for (T_FOLDER const &Folder : B.Folders)
        Named = Named || Bytes.contains(Folder.Name);
    int const Chosen = int(qChecksum(Bytes.constData(), uint(Bytes.size())) % uint(B.Folders.size()));
    for (int i = 0; i < B.Folders.size(); ++i)
    {
        T_FOLDER &Folder = B.Folders[i];
        if (Named ? Bytes.contains(Folder.Name) : i == Chosen)
            Place(Folder, Bytes);
        else
            Clear(Folder);
    }

    std::unique_ptr<CLASS_VARS_BANK_FILE> File(new CLASS_VARS_BANK_FILE({QStringLiteral("MEM")}, "FILE_BANK", B.Var,
                                                                        B.Dim, true, "1.0.0", nullptr,
                                                                        CLASS_VARS_BANK_FILE::SAVE_TYPE_CBOR));
    {
        CLASS_VARS_MEM_FAT Fat;
        Fat.AddBank(File.get());
        for (auto const &Var : Session.Vars)
            Fat.AddVar(Var.get());
        Fat.LoadBank("FILE_BANK", &Session.Indexes, &Session.Enums);
        Fat.RecallBank("FILE_BANK");
    }
    return 0;
}
