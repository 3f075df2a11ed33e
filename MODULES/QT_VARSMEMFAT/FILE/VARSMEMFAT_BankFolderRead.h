#ifndef VARSMEMFAT_BANKFOLDERREAD_H
#define VARSMEMFAT_BANKFOLDERREAD_H

// The file bank's folder reads (internal to the bank): its folders listed
// and their newest files read, checked and decoded for the load.

#include "VARSMEMFAT_BankFiles.h"
#include "VARSMEMFAT_ClassVarsBankFile.h"
#include "VARSMEMFAT_FolderListing.h"
#include "VARSMEMFAT_StoreOps.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsHelpers.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace BankFile
{
// A folder of stored files read: its files newest first,
// the first one checked and decoded, with the error lines that work wrote.
struct T_STORED_FOLDER
{
    // The folder's name in the open parent folder ParentFd, whose absolute
    // path is *Parent.
    int ParentFd = AT_FDCWD;
    QString const *Parent = nullptr;
    QString Name;
    QString Path() const { return *Parent + "/" + Name; }
    // The form of the known object the folder is named after, if any.
    QByteArray const *Form = nullptr;
    // The names of its files.
    QStringList Files;
    bool FirstValid = false;
    // The content of the valid first file until it is settled.
    QByteArray FirstBytes;
    // The first file holds exactly the form: not decoded.
    bool FirstIsForm = false;
    QJsonObject FirstJson;
    QStringList Traces;
    // The variable FirstJson describes (nullptr when it describes none);
    // whoever uses it takes it.
    std::unique_ptr<CLASS_VARS> FirstStored;
};

// Lists the folder and reads its newest file, kept when valid.
void ReadFirst(T_STORED_FOLDER &Item);
// True when the valid first file read is not exactly the folder's form.
bool MustDecode(T_STORED_FOLDER const &Item);
// The first file read compared with the form, decoded when it differs.
void Settle(T_STORED_FOLDER &Item, CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType);
// ReadFirst, then Settle.
void ReadAndDecode(T_STORED_FOLDER &Item, CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType);
// The stored variable of the first file a folder read gave, made with the
// given descriptions.
void MakeStored(T_STORED_FOLDER &Item, QHash<QString, CLASS_VARS_INDEX const *> const *Indexes,
                QHash<QString, CLASS_VARS_ENUM const *> const *Enums);
// The folders Names of the open folder ParentFd (at *Parent), to read.
void AppendFolders(std::vector<T_STORED_FOLDER> &Items, int ParentFd, QString const *Parent, QStringList const &Names);

// The description folders of the three kinds, listed (in the kinds' order)
// and read: each folder's newest file, not yet compared with the forms
// nor decoded. Leaf is the descriptions' folder in the held folder Parent,
// Shown its path for people.
struct T_DESCRIPTION_READ
{
    bool Exists[3] = {false, false, false};
    QString Parents[3];
    std::unique_ptr<T_FOLDER> Opened[3];
    std::vector<T_STORED_FOLDER> Items;
    size_t Ends[3] = {0, 0, 0};

    T_DESCRIPTION_READ(T_HELD const &Parent, QByteArray const &Leaf, QString const &Shown)
    {
        static char const *const Kinds[] = {"ENUM", "DIM", "INDEX"};
        for (int Kind = 0; Kind < 3; ++Kind)
        {
            Opened[Kind].reset(
                new T_FOLDER(Parent.IsOpen() ? Parent.Fd() : -1, (Leaf + "/" + Kinds[Kind]).constData()));
            Exists[Kind] = Opened[Kind]->Fd >= 0;
            if (Exists[Kind])
            {
                Parents[Kind] = Shown + "/" + Kinds[Kind];
                AppendFolders(Items, Opened[Kind]->Fd, &Parents[Kind], BankFolder_ListEntries(Opened[Kind]->Fd, true));
            }
            Ends[Kind] = Items.size();
        }
        for (T_STORED_FOLDER &Item : Items)
            ReadFirst(Item);
    }
};
} // namespace BankFile

#endif
