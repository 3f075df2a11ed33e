/*
 * Encrypts and decrypts files in chunks with AES-256-CBC, under one key and IV shared by the whole
 * process. Loading the settings fills that shared key, and each cipher object takes it when
 * constructed, so loading has to come first. Both file functions pass a lambda to one helper,
 * which opens a partial file, lets the lambda stream into it, and renames it over the target only
 * on success. Decrypting a member adds an offset, a length and a CRC check to the same path.
 */
#include "SERIALIZER_ArchiveCipher.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>

#include <algorithm>

#include <string.h>

#include <openssl/evp.h>
#include <zlib.h>

#define CIPHER_LOCATION(Function)                                                                                    \
    (QStringLiteral("DEVICE_SERIALIZER/SERIALIZER_ArchiveCipher " Function "() Line ") + QString::number(__LINE__) + \
     " ")

namespace
{
int const KEY_SIZE = 32;
int const IV_SIZE = 16;
int const CHUNK_SIZE = 1 << 16;

// Key and IV sit in one block so that a plain assignment restores both; the IV starts at Bytes +
// KEY_SIZE.
struct T_KEY
{
    unsigned char Bytes[KEY_SIZE + IV_SIZE];
};

// Built-in key then IV.
T_KEY const BUILT_IN_KEY = {{0xcd, 0xaf, 0x83, 0x54, 0x55, 0x07, 0x5d, 0x21, 0xa5, 0xe9, 0x3b, 0xd8,
                             0xc5, 0x2b, 0x9c, 0xe9, 0xe9, 0xfc, 0x85, 0xcc, 0x41, 0x63, 0xb2, 0x4b,
                             0x53, 0x66, 0x0d, 0xf5, 0x2b, 0x0d, 0x47, 0x33, 0xea, 0xa2, 0x4e, 0xbe,
                             0x83, 0x64, 0x9f, 0xab, 0xe8, 0x7b, 0x73, 0x12, 0x79, 0x31, 0x59, 0xd9}};

// The key and IV in use.
T_KEY ArchiveKey = BUILT_IN_KEY;

void Cleanse(QByteArray &Bytes)
{
    // Unlike memset, explicit_bzero is not optimised away on a buffer about to be freed.
    explicit_bzero(Bytes.data(), size_t(Bytes.size()));
}

bool IsHexText(QString const &Text)
{
    // ASCII ranges only, so digits of other scripts are refused; an empty text passes, which is
    // why the caller checks the length too.
    for (QChar const C : Text)
        if (!((C >= '0' && C <= '9') || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F')))
            return false;
    return true;
}

// Streams In (Limit bytes from its position, all when negative) through the
// cipher into Out, the zip CRC-32 of what was read into Crc when given; false
// on any read, cipher or write failure, or when In ends before Limit.
bool RunCipher(QFile &In, QFile &Out, bool Encrypt, qint64 Limit = -1, quint32 *Crc = nullptr)
{
    CLASS_ARCHIVE_CIPHER Cipher(Encrypt);
    bool Ok = Cipher.IsReady();
    QByteArray Input(CHUNK_SIZE, Qt::Uninitialized);
    // One update can release a block held back earlier on top of its own input, hence the extra
    // block of room.
    QByteArray Output(CHUNK_SIZE + EVP_MAX_BLOCK_LENGTH, Qt::Uninitialized);
    int Written = 0;
    uLong Sum = crc32(0L, Z_NULL, 0);
    while (Ok && Limit != 0)
    {
        // With a Limit of 70000 the reads take at most 65536 and then 4464 bytes; Limit is then 0
        // and the loop ends without touching what follows.
        qint64 const Read = In.read(Input.data(), Limit < 0 ? CHUNK_SIZE : qMin<qint64>(CHUNK_SIZE, Limit));
        if (Read < 0 || (Read == 0 && Limit > 0))
            Ok = false;
        if (Read <= 0)
            break;
        if (Limit > 0)
            Limit -= Read;
        // Taken before the cipher runs, so when decrypting it covers the encrypted bytes.
        if (Crc != nullptr)
            Sum = crc32(Sum, reinterpret_cast<Bytef const *>(Input.constData()), uInt(Read));
        Ok = Cipher.Update(Input.constData(), int(Read), Output.data(), Written) &&
             Out.write(Output.constData(), Written) == Written;
    }
    if (Ok)
        Ok = Cipher.Finish(Output.data(), Written) && Out.write(Output.constData(), Written) == Written;
    if (Crc != nullptr)
        *Crc = quint32(Sum);
    Cleanse(Output);
    Cleanse(Input);
    return Ok;
}
}

CLASS_ARCHIVE_CIPHER::CLASS_ARCHIVE_CIPHER(bool Encrypt) : Context(EVP_CIPHER_CTX_new())
{
    if (Context != nullptr && EVP_CipherInit_ex(Context, EVP_aes_256_cbc(), nullptr, ArchiveKey.Bytes,
                                                ArchiveKey.Bytes + KEY_SIZE, Encrypt ? 1 : 0) != 1)
    {
        // A null Context is the one sign of failure: IsReady, Update and Finish all test it.
        EVP_CIPHER_CTX_free(Context);
        Context = nullptr;
    }
}

CLASS_ARCHIVE_CIPHER::~CLASS_ARCHIVE_CIPHER()
{
    EVP_CIPHER_CTX_free(Context);
}

bool CLASS_ARCHIVE_CIPHER::Update(char const *In, int Size, char *Out, int &Written)
{
    // CBC works on whole 16-byte blocks: encrypting 20 bytes gives 16 here and keeps 4, which
    // Finish pads into another 16.
    Written = 0;
    return Context != nullptr && EVP_CipherUpdate(Context, reinterpret_cast<unsigned char *>(Out), &Written,
                                                  reinterpret_cast<unsigned char const *>(In), Size) == 1;
}

bool CLASS_ARCHIVE_CIPHER::Finish(char *Out, int &Written)
{
    // When decrypting, this fails if the data was not a whole number of blocks or its padding is
    // wrong.
    Written = 0;
    return Context != nullptr && EVP_CipherFinal_ex(Context, reinterpret_cast<unsigned char *>(Out), &Written) == 1;
}

void SERIALIZER_CommonFct_LoadArchiveKey(QString const &SettingsPath)
{
    // Reset first, so each early return below leaves the built-in key in force, even after an
    // earlier load.
    ArchiveKey = BUILT_IN_KEY;
    QSettings Settings(SettingsPath, QSettings::IniFormat);
    QString const Key = QStringLiteral("CONFIG_ARCHIVE/ARCHIVE_KEY");
    if (!Settings.contains(Key))
        return;
    QString Text = Settings.value(Key).toString();
    // fromHex skips characters that are not hexadecimal, so both tests are needed for exactly 48
    // bytes to reach the copy below.
    if (Text.size() != 2 * (KEY_SIZE + IV_SIZE) || !IsHexText(Text))
    {
        QvTracesLevelError(CIPHER_LOCATION("SERIALIZER_CommonFct_LoadArchiveKey") +
                               "Invalid archive key setting, built-in key used",
                           0);
        return;
    }
    QByteArray Bytes = QByteArray::fromHex(Text.toLatin1());
    std::copy(Bytes.constBegin(), Bytes.constEnd(), ArchiveKey.Bytes);
    Cleanse(Bytes);
    Text.fill(QChar('0'));
}

void SERIALIZER_CommonFct_BuildArchiveKey(QString &Key, QString &Iv)
{
    // Padding to two digits keeps byte 5 as "05", so the text length stays fixed.
    for (int I = 0; I < KEY_SIZE + IV_SIZE; ++I)
        (I < KEY_SIZE ? Key : Iv) += QString::number(ArchiveKey.Bytes[I], 16).rightJustified(2, QChar('0'));
}

namespace
{
// Runs Cipher from In into the file beside Target, which it replaces only
// once all is written; a failure removes the partial file and is traced.
template <typename CIPHER> bool CipherInto(QString const &Target, bool Encrypt, CIPHER const &Cipher)
{
    QFile Out(Target + ".partial");
    Out.remove();
    // The flush belongs to the test because QFile buffers: a full disk may show only here.
    bool Ok = Out.open(QIODevice::WriteOnly) && Cipher(Out) && Out.flush();
    Out.close();
    if (Ok)
    {
        // QFile::rename does not overwrite, so the old file has to go first.
        QFile::remove(Target);
        Ok = Out.rename(Target);
    }
    if (!Ok)
    {
        Out.remove();
        QvTracesLevelError(Encrypt
                               ? CIPHER_LOCATION("SERIALIZER_CommonFct_EncryptArchive") + "Error process to encrypt"
                               : CIPHER_LOCATION("SERIALIZER_CommonFct_EncryptArchive") + "Error process to decrypt",
                           0);
    }
    return Ok;
}
}

bool SERIALIZER_CommonFct_EncryptArchive(QString const &ClearPath, QString const &EncryptedPath, bool Encrypt)
{
    QFile In(Encrypt ? ClearPath : EncryptedPath);
    // The input is opened inside the lambda, so a missing source gets the same cleanup and trace
    // as a failed write.
    return CipherInto(Encrypt ? EncryptedPath : ClearPath, Encrypt,
                      [&](QFile &Out) { return In.open(QIODevice::ReadOnly) && RunCipher(In, Out, Encrypt); });
}

bool SERIALIZER_CommonFct_DecryptMember(QString const &ArchivePath, qint64 Offset, qint64 Size, quint32 Crc,
                                        QString const &ClearPath)
{
    QFile In(ArchivePath);
    return CipherInto(ClearPath, false, [&](QFile &Out) {
        quint32 Read = 0;
        if (!In.open(QIODevice::ReadOnly) || !In.seek(Offset) || !RunCipher(In, Out, false, Size, &Read))
            return false;
        // Compared while the output is still the partial file, so a mismatch never reaches
        // ClearPath.
        if (Read == Crc)
            return true;
        QvTracesLevelError(
            CIPHER_LOCATION("SERIALIZER_CommonFct_DecryptMember") + "Bad CRC of the member of " + ArchivePath, 0);
        return false;
    });
}
