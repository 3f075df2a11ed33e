// The file bank's Version.ini: the version of the program that last wrote
// the bank and the save type of its files, read and written.
#include "VARSMEMFAT_ClassVarsBankFile.h"

#include "VARSMEMFAT_BankFiles.h"
#include "VARSMEMFAT_StoreOps.h"

#include "QT_UTILS/UTILS_Durability.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <sys/stat.h>

#include <cstring>

#include <functional>

using namespace BankFile;

static bool IniUnreadable(QString const &Path)
{
    QFileInfo const Info(Path);
    return Info.exists() && (!Info.isFile() || !Info.isReadable());
}

QByteArray BankFile::PlainVersionIni(int Type, QString const &Version)
{
    for (QChar const C : Version)
    {
        ushort const U = C.unicode();
        bool const Plain = (U >= '0' && U <= '9') || (U >= 'A' && U <= 'Z') || (U >= 'a' && U <= 'z') || U == '.' ||
                           U == '-' || U == '_';
        if (!Plain)
            return QByteArray();
    }
    return "[General]\nTYPE=" + QByteArray::number(Type) + "\nVERSION=" + Version.toLatin1() + "\n";
}

T_VERSION_INI BankFile::ReadVersionIni(QByteArray const &Bytes, bool Missing)
{
    T_VERSION_INI Ini;
    Ini.Missing = Missing;
    if (Missing)
        return Ini;
    static char const Head[] = "[General]\nTYPE=";
    static char const Key[] = "VERSION=";
    int const HeadSize = int(sizeof(Head)) - 1;
    int const TypeEnd = Bytes.indexOf('\n', HeadSize);
    if (!Bytes.startsWith(Head) || TypeEnd < 0 || !Bytes.endsWith('\n'))
        return Ini;
    int const VersionStart = TypeEnd + 1 + int(sizeof(Key)) - 1;
    if (Bytes.mid(TypeEnd + 1, int(sizeof(Key)) - 1) != Key || VersionStart > Bytes.size() - 1)
        return Ini;
    bool Ok = false;
    int const Type = Bytes.mid(HeadSize, TypeEnd - HeadSize).toInt(&Ok);
    QString const Version = QString::fromLatin1(Bytes.constData() + VersionStart, Bytes.size() - 1 - VersionStart);
    // Anything but the exact form (other keys, comments, escapes, spacing) is QSettings' to read.
    if (!Ok || PlainVersionIni(Type, Version) != Bytes)
        return Ini;
    Ini.Plain = true;
    Ini.Type = Type;
    Ini.Version = Version;
    return Ini;
}

QByteArray CLASS_VARS_BANK_FILE::ReadVersionBytes(bool *Missing) const
{
    QByteArray Bytes;
    *Missing = false;
    if (VarHeld && VarHeld->IsOpen() && ReadWholeFileAt(VarHeld->Fd(), "Version.ini", Bytes))
        return Bytes.left(4096);
    struct stat Status;
    *Missing = !VarHeld || !VarHeld->IsOpen() || ::fstatat(VarHeld->Fd(), "Version.ini", &Status, 0) != 0;
    return QByteArray();
}

QString CLASS_VARS_BANK_FILE::VersionIniPath() const
{
    // QSettings reads and writes by path: the held folder's own.
    if (VarHeld && VarHeld->IsOpen())
        return QStringLiteral("/proc/self/fd/%1/Version.ini").arg(VarHeld->Fd());
    return VarFolder.absolutePath() + "/Version.ini";
}

void CLASS_VARS_BANK_FILE::SetVersionAndSaveTypeInIniFile()
{
    QString const Path = VersionIniPath();
    QSettings Settings(Path, QSettings::IniFormat);
    if (Settings.status() != QSettings::NoError || IniUnreadable(Path))
    {
        TraceError("SetVersionAndSaveTypeInIniFile", __LINE__,
                   "Invalid ini file, unable to set the updater version and the save type");
        return;
    }
    Settings.setValue("VERSION", Version);
    Settings.setValue("TYPE", static_cast<int>(SaveType));
    // Written whole under a temporary name and renamed: the file and its
    // name synced, as every stored file is.
    if (int const Error = UTILS_StoreSettings(Settings); Error != 0)
        TraceError("SetVersionAndSaveTypeInIniFile", __LINE__,
                   "Can't store file " + StoreFolderNow() + "/Version.ini in FILE bank " + GetBankName() + ": " +
                       QString::fromLocal8Bit(std::strerror(Error)));
}

void CLASS_VARS_BANK_FILE::WriteVersionFile(QByteArray const &Bytes)
{
    std::vector<T_COMMIT> Batch;
    Batch.emplace_back(VarHeld.get(), ".", "Version.ini", Bytes);
    CommitFiles(Batch);
    if (!Batch[0].Stored)
        TraceError("WriteAndCommitFile", __LINE__,
                   "Can't store file " + StoreFolderNow() + "/Version.ini in FILE bank " + GetBankName() + ": " +
                       Batch[0].Reason);
}

namespace
{
// Work for a bank's thread, queued ahead of the bank's other events (those
// of every bank sharing the thread too), in the order it was posted.
class T_FIRST_WORK : public QEvent
{
public:
    explicit T_FIRST_WORK(std::function<void()> Made) : QEvent(Kind()), Work(std::move(Made)) {}
    static QEvent::Type Kind()
    {
        static QEvent::Type const Type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return Type;
    }
    std::function<void()> const Work;
};

void PostFirst(QObject *Bank, std::function<void()> Work)
{
    QCoreApplication::postEvent(Bank, new T_FIRST_WORK(std::move(Work)), Qt::HighEventPriority);
}
}

bool CLASS_VARS_BANK_FILE::event(QEvent *Event)
{
    if (Event->type() != T_FIRST_WORK::Kind())
        return CLASS_ABSTRACT_VARS_BANK::event(Event);
    static_cast<T_FIRST_WORK *>(Event)->Work();
    return true;
}

void CLASS_VARS_BANK_FILE::WriteVersionAndSaveType()
{
    bool Missing = false;
    QByteArray const Bytes = ReadVersionBytes(&Missing);
    T_VERSION_INI const Ini = ReadVersionIni(Bytes, Missing);
    // Already what the two writes below would leave.
    if (Ini.Plain && Ini.Type == static_cast<int>(SaveType) && Ini.Version == Version)
        return;
    QByteArray const Plain = PlainVersionIni(static_cast<int>(SaveType), Version);
    if (!Plain.isEmpty() && (Ini.Missing || Ini.Plain))
    {
        // The whole file at once, stored as a setting is, by the bank's
        // thread before anything else the bank writes.
        PostFirst(this, [this, Plain] { WriteVersionFile(Plain); });
        return;
    }
    // Other keys, or a version to escape: QSettings keeps what it does not know.
    SetVersionAndSaveTypeInIniFile();
}

CLASS_VARS_BANK_FILE::T_SAVE_TYPE CLASS_VARS_BANK_FILE::GetSaveTypeFromIniFile() const
{
    bool Missing = false;
    QByteArray const Bytes = ReadVersionBytes(&Missing);
    T_VERSION_INI const Ini = ReadVersionIni(Bytes, Missing);
    // QSettings reads a missing file as an empty one.
    if (Ini.Missing)
        return SAVE_TYPE_QT_BINARY_JSON;
    int Type = Ini.Type;
    if (!Ini.Plain)
    {
        QString const Path = VersionIniPath();
        QSettings Settings(Path, QSettings::IniFormat);
        if (Settings.status() != QSettings::NoError || IniUnreadable(Path))
        {
            TraceError("GetSaveTypeFromIniFile", __LINE__, "Invalid ini file, unable retreive the save type");
            return SAVE_TYPE_NONE;
        }
        if (!Settings.contains("TYPE"))
            return SAVE_TYPE_QT_BINARY_JSON;
        bool Ok = false;
        Type = Settings.value("TYPE").toInt(&Ok);
        if (!Ok)
            return SAVE_TYPE_NONE;
    }
    if (Type > SAVE_TYPE_CBOR)
    {
        TraceError("GetSaveTypeFromIniFile", __LINE__, "Save type unknow (too recent) : " + QString::number(Type));
        return SAVE_TYPE_NONE;
    }
    if (Type < SAVE_TYPE_QT_BINARY_JSON)
        return SAVE_TYPE_NONE;
    return static_cast<T_SAVE_TYPE>(Type);
}

QString CLASS_VARS_BANK_FILE::GetVersionFromIniFile() const
{
    bool Missing = false;
    QByteArray const Bytes = ReadVersionBytes(&Missing);
    T_VERSION_INI const Ini = ReadVersionIni(Bytes, Missing);
    if (Ini.Missing || Ini.Plain)
        return Ini.Version;
    QString const Path = VersionIniPath();
    QSettings Settings(Path, QSettings::IniFormat);
    if (Settings.status() != QSettings::NoError || IniUnreadable(Path))
    {
        TraceError("GetVersionFromIniFile", __LINE__, "Invalid ini file, unable retrieve the updater version");
        return QString();
    }
    return Settings.value("VERSION").toString();
}
