#ifndef SERIALIZER_ARCHIVECIPHER_H
#define SERIALIZER_ARCHIVECIPHER_H

// The cipher of the configuration archives: AES-256-CBC with PKCS#7 padding,
// no header and no salt, one key and IV for every archive. The 48 bytes (key
// then IV) come from the setting ARCHIVE_KEY of group CONFIG_ARCHIVE (96
// hexadecimal digits), read once at start; without it the built-in value
// holds. The key never reaches a trace, a file or a command line.

#include <QString>
#include <QtGlobal>

// Takes the key from the settings file at Path; a malformed setting keeps
// the built-in key and is traced (without its value). Call before the
// worker threads start.
void SERIALIZER_CommonFct_LoadArchiveKey(QString const &SettingsPath);

// Appends the key (64 lowercase hexadecimal digits) and the IV (32) to the texts.
void SERIALIZER_CommonFct_BuildArchiveKey(QString &Key, QString &Iv);

// Encrypts the clear file into the encrypted one (Encrypt true) or decrypts
// the encrypted file into the clear one, streaming. The output file is
// replaced only on success: false, with an error trace and the output left as
// it was, when a file cannot be read or written or the data is not valid.
bool SERIALIZER_CommonFct_EncryptArchive(QString const &ClearPath, QString const &EncryptedPath, bool Encrypt);
// Decrypts the Size bytes at Offset of ArchivePath (a stored archive member)
// into ClearPath, as above; false too when their zip CRC-32 is not Crc.
bool SERIALIZER_CommonFct_DecryptMember(QString const &ArchivePath, qint64 Offset, qint64 Size, quint32 Crc,
                                        QString const &ClearPath);

#endif
