#ifndef VARSMEMFAT_FOLDERLISTING_H
#define VARSMEMFAT_FOLDERLISTING_H

// Listings of an open bank folder as QDir gives them, straight from the
// directory's entries. Each reads the folder from its first entry, whoever
// read the descriptor before; the descriptor stays open.

#include <QStringList>

#include <functional>

// The names of the entries QDir lists in the open folder Fd with QDir::Dirs
// | NoDotAndDotDot (Dirs) or QDir::Files: no hidden entry; folders and links
// to folders, or files and links to anything else; no broken link and no
// other kind of entry. Folders come in QDir's default order (by name, case
// ignored), files in the directory's.
QStringList BankFolder_ListEntries(int Fd, bool Dirs);

// Every entry's name in the open folder Fd, hidden ones and "." and ".."
// included, in the directory's order.
void BankFolder_ForEachName(int Fd, std::function<void(char const *Name)> const &Name);

#endif
