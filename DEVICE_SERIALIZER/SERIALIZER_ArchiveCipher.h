#ifndef SERIALIZER_ARCHIVECIPHER_H
#define SERIALIZER_ARCHIVECIPHER_H

// The cipher of the configuration archives: AES-256-CBC with PKCS#7 padding,
// no header and no salt, one key and IV for every archive. The 48 bytes (key
// then IV) come from the setting ARCHIVE_KEY of group CONFIG_ARCHIVE (96
// hexadecimal digits), read once at start; without it the built-in value
// holds. The key never reaches a trace, a file or a command line.

#include <QString>
#include <QtGlobal>

struct evp_cipher_ctx_st;

// Takes the key from the settings file at Path; a malformed setting keeps
// the built-in key and is traced (without its value). Call before the
// worker threads start.
void SERIALIZER_CommonFct_LoadArchiveKey(QString const &SettingsPath);

// Appends the key (64 lowercase hexadecimal digits) and the IV (32) to the texts.
void SERIALIZER_CommonFct_BuildArchiveKey(QString &Key, QString &Iv);

// The cipher over a stream: Update takes any number of bytes and writes to
// Out (room for Size + 16 bytes) what it enciphered so far, Finish the last
// block. Not ready (and every call false) when libcrypto is missing or
// refuses the key.
class CLASS_ARCHIVE_CIPHER
{
public:
    explicit CLASS_ARCHIVE_CIPHER(bool Encrypt);
    ~CLASS_ARCHIVE_CIPHER();
    CLASS_ARCHIVE_CIPHER(CLASS_ARCHIVE_CIPHER const &) = delete;
    CLASS_ARCHIVE_CIPHER &operator=(CLASS_ARCHIVE_CIPHER const &) = delete;

    bool IsReady() const { return Context != nullptr; }
    bool Update(char const *In, int Size, char *Out, int &Written);
    bool Finish(char *Out, int &Written);

private:
    evp_cipher_ctx_st *Context = nullptr;
};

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
