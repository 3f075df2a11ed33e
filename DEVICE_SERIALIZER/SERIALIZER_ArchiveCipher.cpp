#include "SERIALIZER_ArchiveCipher.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>

#include <algorithm>
#include <type_traits>

#include <dlfcn.h>
#include <string.h>

#include <openssl/evp.h>
#include <openssl/opensslv.h>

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

// libcrypto is loaded at the first archive cipher run, not at start-up.
struct T_CRYPTO
{
    EVP_CIPHER_CTX *(*CtxNew)();
    void (*CtxFree)(EVP_CIPHER_CTX *);
    EVP_CIPHER const *(*Aes256Cbc)();
    int (*Init)(EVP_CIPHER_CTX *, EVP_CIPHER const *, ENGINE *, unsigned char const *, unsigned char const *, int);
    int (*Update)(EVP_CIPHER_CTX *, unsigned char *, int *, unsigned char const *, int);
    int (*Final)(EVP_CIPHER_CTX *, unsigned char *, int *);
};

#define CRYPTO_NAME2(Version) "libcrypto.so." #Version
#define CRYPTO_NAME(Version) CRYPTO_NAME2(Version)

T_CRYPTO const *Crypto()
{
    static T_CRYPTO const *const Loaded = []() -> T_CRYPTO const * {
        static T_CRYPTO Functions;
        void *Library = dlopen(CRYPTO_NAME(OPENSSL_SHLIB_VERSION), RTLD_NOW | RTLD_LOCAL);
        char const *Missing = nullptr;
        auto Resolve = [&](auto &Function, char const *Name) {
            void *Address = Library != nullptr ? dlsym(Library, Name) : nullptr;
            if (Address == nullptr && Missing == nullptr)
                Missing = Name;
            Function = reinterpret_cast<std::remove_reference_t<decltype(Function)>>(Address);
        };
        Resolve(Functions.CtxNew, "EVP_CIPHER_CTX_new");
        Resolve(Functions.CtxFree, "EVP_CIPHER_CTX_free");
        Resolve(Functions.Aes256Cbc, "EVP_aes_256_cbc");
        Resolve(Functions.Init, "EVP_CipherInit_ex");
        Resolve(Functions.Update, "EVP_CipherUpdate");
        Resolve(Functions.Final, "EVP_CipherFinal_ex");
        if (Missing == nullptr)
            return &Functions;
        QvTracesLevelError(CIPHER_LOCATION("Crypto") + "Cannot load " CRYPTO_NAME(OPENSSL_SHLIB_VERSION) ": "
                               + QString::fromLocal8Bit(Library != nullptr ? Missing : dlerror()),
                           0);
        return nullptr;
    }();
    return Loaded;
}

void Cleanse(QByteArray &Bytes)
{
    explicit_bzero(Bytes.data(), size_t(Bytes.size()));
}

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
    T_CRYPTO const *C = Crypto();
    EVP_CIPHER_CTX *Context = C != nullptr ? C->CtxNew() : nullptr;
    if (Context == nullptr)
        return false;
    bool Ok = C->Init(Context, C->Aes256Cbc(), nullptr, ArchiveKey.Bytes, ArchiveKey.Bytes + KEY_SIZE,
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
        Ok = C->Update(Context, OutputData, &Written, reinterpret_cast<unsigned char const *>(Input.constData()),
                              int(Read)) == 1
             && Out.write(Output.constData(), Written) == Written;
    }
    if (Ok)
        Ok = C->Final(Context, OutputData, &Written) == 1 && Out.write(Output.constData(), Written) == Written;
    C->CtxFree(Context);
    Cleanse(Output);
    Cleanse(Input);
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
    Cleanse(Bytes);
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
