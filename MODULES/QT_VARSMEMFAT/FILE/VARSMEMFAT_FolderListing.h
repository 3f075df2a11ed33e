#ifndef VARSMEMFAT_FOLDERLISTING_H
#define VARSMEMFAT_FOLDERLISTING_H

// Listings of an open bank folder as QDir gives them, straight from the
// directory's entries. Each reads the folder from its first entry, whoever
// read the descriptor before; the descriptor stays open.

#include <QByteArray>
#include <QStringList>

// The names of the entries QDir lists in the open folder Fd with QDir::Dirs
// | NoDotAndDotDot (Dirs) or QDir::Files: no hidden entry; folders and links
// to folders, or files and links to anything else; no broken link and no
// other kind of entry. Folders come in QDir's default order (by name, case
// ignored), files in the directory's. Raw, when given, gets every entry's
// type and name in the directory's order (BankFolder_RawEntries).
QStringList BankFolder_ListEntries(int Fd, bool Dirs, QByteArray *Raw = nullptr);

// Every entry of the open folder Fd as the directory gives them, type and
// name, unsorted and undecoded; empty when one is a link or of no given
// type (what they are would need a look).
QByteArray BankFolder_RawEntries(int Fd);

// Whether the open folder Fd lists the folders Listed, which a listing of it
// gave with Raw: the same raw entries are the same folders, in a tenth of
// the time; anything else is listed again.
bool BankFolder_ListsTheSameFolders(int Fd, QStringList const &Listed, QByteArray const &Raw);

#endif
