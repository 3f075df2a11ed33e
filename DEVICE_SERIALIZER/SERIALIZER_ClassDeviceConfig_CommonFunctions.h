#ifndef SERIALIZER_CLASSDEVICECONFIG_COMMONFUNCTIONS_H
#define SERIALIZER_CLASSDEVICECONFIG_COMMONFUNCTIONS_H

// File helpers of the configuration archives, built into both programs
// (library qvserializercommon). Stateless; each call blocks its thread.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// Copies the visible, readable files and folders of Source into Destination
// (created with its parents), recursively. An existing file is not replaced
// and a link to a folder is not followed: both count as failed entries. True
// when every entry was copied; a missing or empty Source gives true.
bool SERIALIZER_CommonFct_CopyDir(QString const &Source, QString const &Destination);

// Bytes of the visible regular files below Folder, links followed (a link
// back into its own chain of folders is counted once); 0 when Folder is
// missing or not a folder.
quint64 SERIALIZER_CommonFct_GetDirectorySize(QString const &Folder);

// Whole-file write (created or truncated; the folder is not made) and read.
// Both report whether the file opened; a failed read leaves Content as it was.
bool SERIALIZER_CommonFct_WriteDocument(QByteArray const &Content, QString const &Path);
bool SERIALIZER_CommonFct_ReadDocument(QString const &Path, QByteArray &Content);

// The listing "zipnote" prints for the archive (white space runs reduced to
// one blank), empty when the tool failed.
QByteArray SERIALIZER_CommonFct_GetArchiveComment(QString const &ArchivePath);
// The archive comment of a listing: the bytes after the last comment marker,
// empty (with an error trace) when the listing has no marker.
QByteArray SERIALIZER_CommonFct_GetMetadataComment(QByteArray const &Listing);
// The comment parsed as a JSON object; empty when absent or not an object.
QJsonObject SERIALIZER_CommonFct_GetJsonObjectFromMetadata(QByteArray const &Listing);

#endif
