#ifndef DEVICE_HELPERS_H
#define DEVICE_HELPERS_H

// Session folders on disk and the session archives (zip with a two-line
// comment), made and read through the command-line tools.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The folder that holds every session folder, ending with "/".
QString DEVICE_Helprs_SessionsRoot();
// Removes a file, a link (never what it points to) or a folder tree whose
// links are removed, not followed. True when nothing is left; a missing path
// counts as removed.
bool DEVICE_Helprs_RemovePath(QString const &Path);
// A session folder name usable directly under the sessions root.
bool DEVICE_Helprs_IsSessionName(QString const &Name);

// Runs "zip -r <archive> <folder name> [-z]" in WorkingFolder, the comment read
// from CommentFile when one is named, then "sync". True when both succeeded.
bool DEVICE_Helprs_CompressArchive(QString const &WorkingFolder, QString const &FolderName,
                                   QString const &ArchivePath, QString const &CommentFile);
// The "zipnote" listing of an archive, white space simplified; empty on failure.
QByteArray DEVICE_Helprs_GetArchiveComment(QString const &ArchivePath);

// Checks that an archive holds one visible top folder and nothing else: no
// absolute name, no "..", no link. Gives the top folder; false when refused.
bool DEVICE_Helprs_CheckSessionArchive(QString const &ArchivePath, QString &TopFolder);
// Extracts the archive into a private folder of Root and moves its top folder
// into Root. The private folder is always removed.
bool DEVICE_Helprs_ExtractSessionArchive(QString const &ArchivePath, QString const &Root, QString const &TopFolder);

#endif
