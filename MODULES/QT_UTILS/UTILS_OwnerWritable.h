#ifndef UTILS_OWNERWRITABLE_H
#define UTILS_OWNERWRITABLE_H

#include <QString>
#include <QStringList>

// Makes Path and everything below it ours to read, change and remove: folders
// u+rwx, regular files u+rw, set-id and sticky bits dropped; links and other
// entries are left alone and never followed. A folder is opened only once its
// own mode allows it (a 0000 folder hides its entries). Each failure adds a
// sentence naming its path to Failures; false when there was one.
bool UtilsFiles_MakeOwnerWritable(QString const &Path, QStringList *Failures = nullptr);

#endif
