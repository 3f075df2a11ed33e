/*
 * Lists the entries of a folder that is already open, straight from its descriptor. ForEachEntry
 * reads the raw entries and hands each to a callback; BankFolder_ForEachName passes the names on
 * unfiltered, while BankFolder_ListEntries drops hidden ones, settles each entry's kind and keeps
 * either folders or files, sorting the folders. Both move the descriptor's read position, so two
 * listings of one descriptor must not run at once.
 */
#include "VARSMEMFAT_FolderListing.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// Every entry of the open folder Fd, in the directory's order, as (name,
// type) with the type of its dirent (DT_UNKNOWN when the file system does
// not give it). Reads Fd from its start; Fd stays open.
template <typename ENTRY> void ForEachEntry(int Fd, ENTRY Entry)
{
#if defined(__linux__)
    alignas(struct dirent64) char Buffer[32 * 1024];
    // getdents64 goes on from the descriptor's position: without this, a second listing would
    // begin where the last one ended.
    if (::lseek(Fd, 0, SEEK_SET) != 0)
        return;
    for (;;)
    {
        ssize_t const Got = ::getdents64(Fd, Buffer, sizeof(Buffer));
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got <= 0)
            return;
        for (ssize_t Offset = 0; Offset < Got;)
        {
            auto const *Item = reinterpret_cast<struct dirent64 const *>(Buffer + Offset);
            Entry(Item->d_name, Item->d_type);
            Offset += Item->d_reclen;
        }
    }
#else
    // closedir closes the descriptor its stream was given, so the stream gets a copy. The copy
    // shares its position with Fd, hence the rewind below.
    int const Copy = ::dup(Fd);
    DIR *Dir = Copy >= 0 ? ::fdopendir(Copy) : nullptr;
    if (Dir == nullptr)
    {
        if (Copy >= 0)
            ::close(Copy);
        return;
    }
    ::rewinddir(Dir);
    while (struct dirent *Item = ::readdir(Dir))
        Entry(Item->d_name, Item->d_type);
    ::closedir(Dir);
#endif
}

} // namespace

void BankFolder_ForEachName(int Fd, std::function<void(char const *Name)> const &Name)
{
    ForEachEntry(Fd, [&Name](char const *Entry, unsigned char) { Name(Entry); });
}

namespace
{
bool IsAscii(QString const &Text)
{
    return std::all_of(Text.cbegin(), Text.cend(), [](QChar Unit) { return Unit.unicode() < 0x80; });
}

// Compares by UTF-16 unit: "Bank2" against "bank10" first differs at '2' and '1', which gives 1,
// so "bank10" comes first. When one name begins the other, the shorter comes first.
int AsciiCompareIgnoringCase(QString const &A, QString const &B)
{
    auto const Lower = [](ushort Unit) { return Unit >= 'A' && Unit <= 'Z' ? ushort(Unit + ('a' - 'A')) : Unit; };
    ushort const *X = A.utf16(), *Y = B.utf16();
    int const Common = qMin(A.size(), B.size());
    for (int I = 0; I < Common; ++I)
        if (ushort const L = Lower(X[I]), R = Lower(Y[I]); L != R)
            return L < R ? -1 : 1;
    return A.size() - B.size();
}
}

QStringList BankFolder_ListEntries(int Fd, bool Dirs)
{
    QStringList Names;
    if (Fd < 0)
        return Names;
    ForEachEntry(Fd, [Fd, Dirs, &Names](char const *Name, unsigned char Type) {
        if (Name[0] == '.')
            return;
        struct stat Status;
        // The entry itself is looked at here, not what a link points to, so that a link still
        // reaches its own branch below.
        if (Type == DT_UNKNOWN)
        {
            if (::fstatat(Fd, Name, &Status, AT_SYMLINK_NOFOLLOW) != 0)
                return;
            Type = S_ISLNK(Status.st_mode)   ? DT_LNK
                   : S_ISDIR(Status.st_mode) ? DT_DIR
                   : S_ISREG(Status.st_mode) ? DT_REG
                                             : DT_UNKNOWN;
        }
        bool IsDir;
        if (Type == DT_DIR || Type == DT_REG)
            IsDir = Type == DT_DIR;
        else if (Type == DT_LNK)
        {
            // Follows the link: one whose target is gone fails here and is in neither listing.
            if (::fstatat(Fd, Name, &Status, 0) != 0)
                return;
            IsDir = S_ISDIR(Status.st_mode);
        }
        else
            return;
        if (IsDir == Dirs)
            Names.append(QFile::decodeName(Name));
    });
    if (!Dirs || Names.size() < 2)
        return Names;
    if (std::all_of(Names.cbegin(), Names.cend(), IsAscii))
    {
        // The same order without lowered copies: ASCII letters are all
        // that lowering changes here.
        std::stable_sort(Names.begin(), Names.end(),
                         [](QString const &A, QString const &B) { return AsciiCompareIgnoringCase(A, B) < 0; });
        return Names;
    }
    struct T_ITEM
    {
        QString Key;
        int Position;
    };
    // Each name is lowered once, not at every comparison. The position breaks ties, so names that
    // differ only in case keep the directory's order, as with the stable sort above.
    std::vector<T_ITEM> Items;
    Items.reserve(size_t(Names.size()));
    for (int I = 0; I < Names.size(); ++I)
        Items.push_back({Names.at(I).toLower(), I});
    std::sort(Items.begin(), Items.end(), [](T_ITEM const &A, T_ITEM const &B) {
        int const Order = A.Key.compare(B.Key);
        return Order != 0 ? Order < 0 : A.Position < B.Position;
    });
    QStringList Sorted;
    Sorted.reserve(Names.size());
    for (T_ITEM const &Item : Items)
        Sorted.append(Names.at(Item.Position));
    return Sorted;
}
