#ifndef SERIALIZER_CLASSDEVICECONFIG_COMMONFUNCTIONS_H
#define SERIALIZER_CLASSDEVICECONFIG_COMMONFUNCTIONS_H

// File helpers of the configuration archives, built into both programs
// (library qvserializercommon).

#include <QString>

// Copies the visible, readable files and folders of Source into Destination
// (created with its parents), recursively. An existing file is not replaced
// and a link to a folder is not followed: both count as failed entries. True
// when every entry was copied; a missing or empty Source gives true.
bool SERIALIZER_CommonFct_CopyDir(QString const &Source, QString const &Destination);

#endif
