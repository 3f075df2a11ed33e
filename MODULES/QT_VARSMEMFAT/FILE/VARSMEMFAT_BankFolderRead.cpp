/*
 * Takes a stored folder from its name to a variable in stages, with the result of each stage kept
 * in the same item. AppendFolders records where the folder is, ReadFirst lists it and keeps the
 * newest file's bytes, Settle decodes them unless they equal the known form, and MakeStored builds
 * the variable from the JSON. An empty folder or invalid file leaves FirstValid false, which makes
 * the later stages return at once.
 */
#include "VARSMEMFAT_BankFolderRead.h"

using namespace BankFile;

void BankFile::ReadFirst(T_STORED_FOLDER &Item)
{
    TraceDeferral = &Item.Traces;
    // The folder and its newest file are opened from the folder above.
    T_FOLDER const Folder(Item.ParentFd, QFile::encodeName(Item.Name).constData());
    Item.Files = JsonNamesNewestFirstIn(Folder.Fd);
    if (!Item.Files.isEmpty())
    {
        QString const &Name = Item.Files.first();
        QByteArray Bytes;
        Item.FirstValid = ReadWholeFileAt(Folder.Fd, QFile::encodeName(Name).constData(), Bytes) &&
                          ValidContent(
                              Bytes, Name, [&Item, &Name] { return Item.Path() + "/" + Name; }, Item.FirstBytes);
    }
    TraceDeferral = nullptr;
}

bool BankFile::MustDecode(T_STORED_FOLDER const &Item)
{
    return Item.FirstValid && (Item.Form == nullptr || Item.FirstBytes != *Item.Form);
}

void BankFile::Settle(T_STORED_FOLDER &Item, CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType)
{
    if (!Item.FirstValid)
        return;
    Item.FirstIsForm = !MustDecode(Item);
    if (!Item.FirstIsForm)
    {
        TraceDeferral = &Item.Traces;
        Item.FirstJson = DecodeStored(Item.Path() + "/" + Item.Files.first(), Item.FirstBytes, SaveType);
        TraceDeferral = nullptr;
    }
    // From here on MustDecode no longer gives a usable answer for this item: it would compare an
    // empty array with the form. FirstIsForm keeps the result.
    Item.FirstBytes.clear();
}

void BankFile::ReadAndDecode(T_STORED_FOLDER &Item, CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType)
{
    ReadFirst(Item);
    Settle(Item, SaveType);
}

void BankFile::MakeStored(T_STORED_FOLDER &Item, QHash<QString, CLASS_VARS_INDEX const *> const *Indexes,
                          QHash<QString, CLASS_VARS_ENUM const *> const *Enums)
{
    if (!Item.FirstValid || Item.FirstJson.isEmpty())
        return;
    Item.FirstStored.reset(CreateVarFromJson(Item.FirstJson, Indexes, Enums));
}

void BankFile::AppendFolders(std::vector<T_STORED_FOLDER> &Items, int ParentFd, QString const *Parent,
                             QStringList const &Names)
{
    Items.reserve(Items.size() + size_t(Names.size()));
    for (QString const &Name : Names)
    {
        Items.emplace_back();
        T_STORED_FOLDER &Item = Items.back();
        Item.ParentFd = ParentFd;
        // Only the pointer is kept, so the parent's string must outlive the items and stay in
        // place.
        Item.Parent = Parent;
        Item.Name = Name;
    }
}
