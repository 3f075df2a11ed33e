#include "SERIALIZER_ArchiveCipher.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>

#include <algorithm>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#define CIPHER_LOCATION(Function) \
    (QStringLiteral("DEVICE_SERIALIZER/SERIALIZER_ArchiveCipher " Function "() Line ") + QString::number(__LINE__) + " ")

namespace
{
int const KEY_SIZE = 32;
int const IV_SIZE = 16;
int const CHUNK_SIZE = 1 << 16;

struct T_KEY
{
    unsigned char Bytes[KEY_SIZE + IV_SIZE];
};

// Built-in key then IV.
T_KEY const BUILT_IN_KEY = {{
    0xcd, 0xaf, 0x83, 0x54, 0x55, 0x07, 0x5d, 0x21, 0xa5, 0xe9, 0x3b, 0xd8, 0xc5, 0x2b, 0x9c, 0xe9,
    0xe9, 0xfc, 0x85, 0xcc, 0x41, 0x63, 0xb2, 0x4b, 0x53, 0x66, 0x0d, 0xf5, 0x2b, 0x0d, 0x47, 0x33,
    0xea, 0xa2, 0x4e, 0xbe, 0x83, 0x64, 0x9f, 0xab, 0xe8, 0x7b, 0x73, 0x12, 0x79, 0x31, 0x59, 0xd9}};

// The key and IV in use.
T_KEY ArchiveKey = BUILT_IN_KEY;

bool IsHexText(QString const &Text)
{
    for (QChar const C : Text)
        if (!((C >= '0' && C <= '9') || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F')))
            return false;
    return true;
}

// Streams In through the cipher into Out; false on any read, cipher or write failure.
bool RunCipher(QFile &In, QFile &Out, bool Encrypt)
{
    EVP_CIPHER_CTX *Context = EVP_CIPHER_CTX_new();
    if (Context == nullptr)
        return false;
    bool Ok = EVP_CipherInit_ex(Context, EVP_aes_256_cbc(), nullptr, ArchiveKey.Bytes, ArchiveKey.Bytes + KEY_SIZE,
                                Encrypt ? 1 : 0) == 1;
    QByteArray Input(CHUNK_SIZE, Qt::Uninitialized);
    QByteArray Output(CHUNK_SIZE + EVP_MAX_BLOCK_LENGTH, Qt::Uninitialized);
    auto const OutputData = reinterpret_cast<unsigned char *>(Output.data());
    int Written = 0;
    while (Ok)
    {
        qint64 const Read = In.read(Input.data(), CHUNK_SIZE);
        if (Read < 0)
            Ok = false;
        if (Read <= 0)
            break;
        Ok = EVP_CipherUpdate(Context, OutputData, &Written, reinterpret_cast<unsigned char const *>(Input.constData()),
                              int(Read)) == 1
             && Out.write(Output.constData(), Written) == Written;
    }
    if (Ok)
        Ok = EVP_CipherFinal_ex(Context, OutputData, &Written) == 1 && Out.write(Output.constData(), Written) == Written;
    EVP_CIPHER_CTX_free(Context);
    OPENSSL_cleanse(Output.data(), size_t(Output.size()));
    OPENSSL_cleanse(Input.data(), size_t(Input.size()));
    return Ok;
}
}

void SERIALIZER_CommonFct_LoadArchiveKey(QString const &SettingsPath)
{
    ArchiveKey = BUILT_IN_KEY;
    QSettings Settings(SettingsPath, QSettings::IniFormat);
    QString const Key = QStringLiteral("CONFIG_ARCHIVE/ARCHIVE_KEY");
    if (!Settings.contains(Key))
        return;
    QString Text = Settings.value(Key).toString();
    if (Text.size() != 2 * (KEY_SIZE + IV_SIZE) || !IsHexText(Text))
    {
        QvTracesLevelError(CIPHER_LOCATION("SERIALIZER_CommonFct_LoadArchiveKey")
                               + "Invalid archive key setting, built-in key used",
                           0);
        return;
    }
    QByteArray Bytes = QByteArray::fromHex(Text.toLatin1());
    std::copy(Bytes.constBegin(), Bytes.constEnd(), ArchiveKey.Bytes);
    OPENSSL_cleanse(Bytes.data(), size_t(Bytes.size()));
    Text.fill(QChar('0'));
}

void SERIALIZER_CommonFct_BuildArchiveKey(QString &Key, QString &Iv)
{
    for (int I = 0; I < KEY_SIZE + IV_SIZE; ++I)
        (I < KEY_SIZE ? Key : Iv) += QString::number(ArchiveKey.Bytes[I], 16).rightJustified(2, QChar('0'));
}

bool SERIALIZER_CommonFct_EncryptArchive(QString const &ClearPath, QString const &EncryptedPath, bool Encrypt)
{
    QFile In(Encrypt ? ClearPath : EncryptedPath);
    QString const Target = Encrypt ? EncryptedPath : ClearPath;
    // Written beside the target, which is replaced only once all is written.
    QFile Out(Target + ".partial");
    Out.remove();
    bool Ok = In.open(QIODevice::ReadOnly) && Out.open(QIODevice::WriteOnly) && RunCipher(In, Out, Encrypt)
              && Out.flush();
    Out.close();
    if (Ok)
    {
        QFile::remove(Target);
        Ok = Out.rename(Target);
    }
    if (!Ok)
    {
        Out.remove();
        QvTracesLevelError(Encrypt ? CIPHER_LOCATION("SERIALIZER_CommonFct_EncryptArchive") + "Error process to encrypt"
                                   : CIPHER_LOCATION("SERIALIZER_CommonFct_EncryptArchive") + "Error process to decrypt",
                           0);
    }
    return Ok;
}
