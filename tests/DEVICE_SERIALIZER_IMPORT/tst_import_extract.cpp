// The extraction worker and the load request of the archive manager, in the
// process: refused archives (package checks, unsafe names, links, sizes, free
// space, slots), a full round trip from the export side, cancel and load.
#include "archive_fixture.h"
#include "drxdevice.h"
#include "drxtest.h"
#include "drxtraces.h"
#include "import_fixture.h"

#include "DEVICE_SERIALIZER/SERIALIZER_BankFct.h"
#include "DEVICE_SERIALIZER/SERIALIZER_ClassDeviceConfig.h"
#include "DEVICE_SERIALIZER/SERIALIZER_ExportFct.h"
#include "DEVICE_SERIALIZER/SERIALIZER_Helpers.h"
#include "DEVICE_SERIALIZER/SERIALIZER_ImportFct.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "catalogue/CATALOGUE_External.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

using namespace ArchiveTest;
using namespace ImportTest;

namespace
{
QString const BUNDLE = QStringLiteral("QV_APPS/webapp-bundle/");
QString const DATA = QStringLiteral("QV_TEMP/SERIALIZER/IMPORT/DATA/");

// Progress and status values written while the object lives.
struct T_WATCH
{
    T_WATCH()
    {
        for (CLASS_VARS *Var : std::initializer_list<CLASS_VARS *>{
                 xCFG_IMPORT_EXTRACT_STATUS_Desc, xCFG_IMPORT_EXTRACT_PROGRESS_Desc, xCFG_IMPORT_EXTRACTED_VERSION_Desc,
                 xCFG_IMPORT_EXTRACTED_VERVAR_Desc, xCFG_IMPORT_EXTRACTED_MODULE_LIST_Desc,
                 xCFG_IMPORT_LOAD_TO_DEVICE_STATUS_Desc, xCFG_IMPORT_LOAD_TO_DEVICE_PROGRESS_Desc})
            Var->ResetVar(VAR_EVT_SRC_INTERNAL);
        Connections << QObject::connect(xCFG_IMPORT_EXTRACT_PROGRESS_Desc, &CLASS_VARS::SIGNAL_NewValueEvent,
                                        [this](CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant Value) {
                                            Progress << Value.toInt();
                                        });
        Connections << QObject::connect(xCFG_IMPORT_LOAD_TO_DEVICE_STATUS_Desc, &CLASS_VARS::SIGNAL_NewValueEvent,
                                        [this](CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant Value) {
                                            Load << Value.toInt();
                                        });
    }
    ~T_WATCH()
    {
        for (QMetaObject::Connection const &C : Connections)
            QObject::disconnect(C);
    }
    QList<int> Progress;
    QList<int> Load;
    QList<QMetaObject::Connection> Connections;
};

int ExtractStatus()
{
    return xCFG_IMPORT_EXTRACT_STATUS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {});
}

int Progress()
{
    return xCFG_IMPORT_EXTRACT_PROGRESS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {});
}

void SelectOutside(QString const &Path)
{
    xCFG_IMPORT_SOURCE_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, 0, {});
    xCFG_IMPORT_PATH_Desc->SetString(VAR_EVT_SRC_EXTERN, Path, {});
}

void SelectSlot(int Slot)
{
    xCFG_IMPORT_SOURCE_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, 1, {});
    xCFG_IMPORT_BANK_SLOT_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, Slot, {});
}

// An extraction request, then every step the timer would run.
void Extract(CLASS_DEVICE_CONFIG &Config)
{
    Config.SLOT_ImportExtractRequest(nullptr, VAR_EVT_SRC_EXTERN, 0, true);
    for (int Guard = 0; Config.ExtractPending() && Guard < 20; ++Guard)
        Config.ExtractProcess();
}

void Cancel(CLASS_DEVICE_CONFIG &Config)
{
    Config.SLOT_ImportExtractCancelRequest(nullptr, VAR_EVT_SRC_EXTERN, 0, true);
    for (int Guard = 0; Config.ExtractPending() && Guard < 20; ++Guard)
        Config.ExtractProcess();
}

QBitArray Mask(std::initializer_list<int> Bits)
{
    QBitArray Result(19);
    for (int Bit : Bits)
        Result.setBit(Bit);
    return Result;
}

// A real export of the GENERAL and OUTPUT modules into Folder; the archive's path.
QString ExportArchive(QString const &Folder)
{
    QDir().mkpath("QV_INTERNAL/DeviceCounter");
    QDir().mkpath(Folder);
    QBitArray Selection = Mask({0, 5});
    auto const Ignore = [](unsigned char) {};
    if (!SERIALIZER_ExportFct_CreateData("QV_TEMP/SERIALIZER/EXPORT/DATA/", Selection, "ts", "label", Ignore, Ignore))
        return QString();
    QString Name;
    if (!SERIALIZER_ExportFct_CreateArchive("QV_TEMP/SERIALIZER/EXPORT/DATA/", "CSL_CONFIG_X_ts", "tmp/EXPORT/FLIP/",
                                            "QV_TEMP/SERIALIZER/EXPORT/FLOP/", Folder, Ignore, Ignore, &Name))
        return QString();
    return QDir(Folder).absoluteFilePath(Name);
}
}

class TestImportExtract : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { StartCatalogue(); }
    void refusedArchives_data();
    void refusedArchives();
    void sizeLimit_data();
    void sizeLimit();
    void freeSpace_data();
    void freeSpace();
    void roundTripAndCancel();
    void bankSlots();
    void loadRequest();
};

void TestImportExtract::refusedArchives_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("progress");
    QTest::newRow("missing file: no file, progress stays at 1") << "missing" << 4 << 1;
    QTest::newRow("comment that is not JSON") << "comment" << 10 << 5;
    QTest::newRow("platform name in other letter case") << "platform" << 9 << 5;
    QTest::newRow("export standard of a higher major") << "standard" << 6 << 5;
    QTest::newRow("export version of a higher major") << "version" << 5 << 5;
    QTest::newRow("member named ../x") << "member" << 10 << 30;
    QTest::newRow("outer archive with a second entry") << "second" << 10 << 30;
    QTest::newRow("inner entry ../evil") << "dotdot" << 10 << 85;
    QTest::newRow("inner entry /abs") << "absolute" << 10 << 85;
    QTest::newRow("inner symbolic link") << "link" << 10 << 85;
    QTest::newRow("inner entry below a link") << "throughlink" << 10 << 85;
    QTest::newRow("member that does not decrypt") << "garbage" << 10 << 60;
    QTest::newRow("inner package of a newer export version") << "innerversion" << 5 << 90;
    QTest::newRow("data set without any module") << "nomodule" << 11 << 90;
}

void TestImportExtract::refusedArchives()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(int, progress);
    SessionFolder S;
    EnvironmentGuard Guard;
    SERIALIZER_Environment().FreeSpace = [](QString const &) { return qint64(1) << 40; };
    T_WATCH Watch;
    QString const Outside = QDir(S.Path()).absoluteFilePath("../evil");
    QString const Archive = BUNDLE + "in.qvc";
    QByteArray const Good = PackageText(Package());
    QList<T_ENTRY> const Data = MinimalDataSet(Good);
    if (kind == "comment")
        WriteArchive(Archive, Data, "not json");
    else if (kind == "platform")
        WriteArchive(Archive, Data, PackageText(Package("Platform", "PlatformName", "trv")));
    else if (kind == "standard")
        WriteArchive(Archive, Data, PackageText(Package("General", "ExportStandard", "02.00.00")));
    else if (kind == "version")
        WriteArchive(Archive, Data, PackageText(Package("Platform", "VersionExport", "03.00.00")));
    else if (kind == "member")
        WriteArchive(Archive, Data, Good, "../x");
    else if (kind == "second")
        DrxTest::WriteFile(Archive, ZipBytes({{"1a2b3c", "x"}, {"other", "y"}}, Good));
    else if (kind == "dotdot")
        WriteArchive(Archive, Data + QList<T_ENTRY>{{"../evil", "boom"}}, Good);
    else if (kind == "absolute")
        WriteArchive(Archive, Data + QList<T_ENTRY>{{Outside, "boom"}}, Good);
    else if (kind == "link")
        WriteArchive(Archive, Data + QList<T_ENTRY>{{"VARS/lnk.json", Outside.toUtf8(), true}}, Good);
    else if (kind == "throughlink")
        WriteArchive(Archive,
                     Data + QList<T_ENTRY>{{"up", QDir(S.Path()).absolutePath().toUtf8() + "/..", true},
                                           {"up/evil", "boom"}},
                     Good);
    else if (kind == "garbage")
        DrxTest::WriteFile(Archive, ZipBytes({{"1a2b3c", QByteArray(64, 'z')}}, Good));
    else if (kind == "innerversion")
        WriteArchive(Archive, MinimalDataSet(PackageText(Package("Platform", "VersionExport", "03.00.00"))), Good);
    else if (kind == "nomodule")
        WriteArchive(Archive, {{"package.json", Good}}, Good);
    SelectOutside("in.qvc");

    CLASS_DEVICE_CONFIG Config;
    QStringList const Errors = DrxTest::ErrorTraces([&] { Extract(Config); });
    QCOMPARE(ExtractStatus(), status);
    QCOMPARE(Progress(), progress);
    QVERIFY(!QFileInfo::exists(Outside));
    QVERIFY(!QFileInfo::exists(DATA));
    QVERIFY(!QFileInfo::exists("QV_TEMP/SERIALIZER/IMPORT/EXTRACT"));
    QVERIFY(!QFileInfo::exists("tmp/IMPORT/DECRYPT"));
    // A refused archive of the web application's folder is consumed.
    QVERIFY(!QFileInfo::exists(Archive));
    QVERIFY(!Config.ExtractPending());
    if (status == 10 && progress >= 30)
        QVERIFY2(!Errors.isEmpty(), "the refusal is traced");
    // A later load request finds nothing to load.
    Config.SLOT_ImportRequest(nullptr, VAR_EVT_SRC_EXTERN, 0, Mask({0}));
    QCOMPARE(xCFG_IMPORT_LOAD_TO_DEVICE_STATUS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}), 0);
}

void TestImportExtract::sizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("refused");
    QTest::newRow("2 GiB and 5 MiB pass") << qint64(2152726528) << false;
    QTest::newRow("one byte more") << qint64(2152726529) << true;
}

void TestImportExtract::sizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, refused);
    SessionFolder S;
    T_WATCH Watch;
    QFile File(BUNDLE + "big.qvc");
    QVERIFY(File.open(QIODevice::WriteOnly));
    QVERIFY(File.resize(size)); // sparse
    File.close();
    SelectOutside("big.qvc");
    CLASS_DEVICE_CONFIG Config;
    DrxTest::ErrorTraces([&] { Extract(Config); });
    if (refused)
    {
        QCOMPARE(ExtractStatus(), 7);
        QCOMPARE(Watch.Progress, QList<int>({1}));
    }
    else
    {
        // Past the size check, the metadata of a file that is no zip is refused.
        QCOMPARE(ExtractStatus(), 10);
        QCOMPARE(Watch.Progress, QList<int>({1, 5}));
    }
    QVERIFY(!QFileInfo::exists(BUNDLE + "big.qvc"));
}

void TestImportExtract::freeSpace_data()
{
    QTest::addColumn<int>("extraSpace");
    QTest::addColumn<bool>("decryptFolder");
    QTest::addColumn<int>("status");
    QTest::newRow("1.1 times the size on the extraction folder") << 0 << false << 8;
    QTest::newRow("1.1 times the size on the decryption folder") << 0 << true << 8;
    QTest::newRow("one byte more passes") << 1 << false << 2;
    QTest::newRow("one byte more on the decryption folder passes") << 1 << true << 2;
}

void TestImportExtract::freeSpace()
{
    QFETCH(int, extraSpace);
    QFETCH(bool, decryptFolder);
    QFETCH(int, status);
    SessionFolder S;
    EnvironmentGuard Guard;
    T_WATCH Watch;
    QString const Archive = ExportArchive(BUNDLE);
    QVERIFY(!Archive.isEmpty());
    // The largest free space that does not exceed 1.1 times the size.
    qint64 const Limit = 11 * QFileInfo(Archive).size() / 10;
    SERIALIZER_Environment().FreeSpace = [=](QString const &Path) {
        bool const Tested = decryptFolder ? Path.startsWith("tmp/") : Path.startsWith("QV_TEMP/");
        return Tested ? Limit + extraSpace : qint64(1) << 40;
    };
    SelectOutside(QFileInfo(Archive).fileName());
    CLASS_DEVICE_CONFIG Config;
    DrxTest::ErrorTraces([&] { Extract(Config); });
    QCOMPARE(ExtractStatus(), status);
    if (status == 8)
    {
        QCOMPARE(Watch.Progress, QList<int>({1, 5, 10}));
        QVERIFY(!QFileInfo::exists("QV_TEMP/SERIALIZER/IMPORT"));
        QVERIFY(!QFileInfo::exists("tmp/IMPORT"));
        QVERIFY(!QFileInfo::exists(Archive));
    }
}

void TestImportExtract::roundTripAndCancel()
{
    SessionFolder S;
    EnvironmentGuard Guard;
    SERIALIZER_Environment().FreeSpace = [](QString const &) { return qint64(1) << 40; };
    T_WATCH Watch;
    QString const Archive = ExportArchive(BUNDLE + "exports");
    QVERIFY(!Archive.isEmpty());
    // An archive outside the web application's folder is only read.
    QString const Kept = S.FilePath("kept.qvc");
    QVERIFY(QFile::copy(Archive, Kept));
    SelectOutside("exports/" + QFileInfo(Archive).fileName());

    CLASS_DEVICE_CONFIG Config;
    QStringList const Errors = DrxTest::ErrorTraces([&] { Extract(Config); });
    QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n')));
    QCOMPARE(ExtractStatus(), 2);
    QCOMPARE(Watch.Progress, QList<int>({1, 5, 10, 15, 30, 60, 85, 90, 100}));
    QBitArray const Found = xCFG_IMPORT_EXTRACTED_MODULE_LIST_Desc->GetBoolArray(VAR_EVT_SRC_INTERNAL, {});
    QCOMPARE(Found, Mask({0, 5}));
    QCOMPARE(xCFG_IMPORT_EXTRACTED_VERSION_Desc->GetString(VAR_EVT_SRC_INTERNAL, {}),
             xVER_UPDATER_Desc->GetString(VAR_EVT_SRC_INTERNAL, {}));
    QCOMPARE(xCFG_IMPORT_EXTRACTED_VERVAR_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}),
             xVER_VAR_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}));
    QVERIFY(!QFileInfo::exists(Archive));
    QVERIFY(QFileInfo(DATA + "package.json").isFile());
    QVERIFY(QFileInfo(DATA + "VARS/GENERAL.json").isFile());

    // A second extraction drops the first; this one is only read.
    SelectOutside(Kept);
    Watch.Progress.clear();
    Extract(Config);
    QCOMPARE(ExtractStatus(), 2);
    QCOMPARE(Watch.Progress.first(), 1);
    QVERIFY(QFileInfo::exists(Kept));

    // A cancel puts every published value back and drops the extracted data.
    xCFG_IMPORT_EXTRACTED_VERSION_Desc->SetString(VAR_EVT_SRC_INTERNAL, "9.9.9", {});
    Cancel(Config);
    QCOMPARE(ExtractStatus(), 0);
    QCOMPARE(Progress(), 0);
    QCOMPARE(xCFG_IMPORT_EXTRACTED_VERSION_Desc->GetString(VAR_EVT_SRC_INTERNAL, {}), QString());
    QCOMPARE(xCFG_IMPORT_EXTRACTED_VERVAR_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}), 0);
    QVERIFY(CLASS_VARS_BOOL_ARRAY::BitArrayIsAllSetToFalse(
        xCFG_IMPORT_EXTRACTED_MODULE_LIST_Desc->GetBoolArray(VAR_EVT_SRC_INTERNAL, {})));
    QVERIFY(!QFileInfo::exists(DATA));
    Config.SLOT_ImportRequest(nullptr, VAR_EVT_SRC_EXTERN, 0, Mask({0}));
    QCOMPARE(xCFG_IMPORT_LOAD_TO_DEVICE_STATUS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}), 0);

    // Two requests before the timer fires start one extraction.
    Config.SLOT_ImportExtractRequest(nullptr, VAR_EVT_SRC_EXTERN, 0, true);
    Config.SLOT_ImportExtractRequest(nullptr, VAR_EVT_SRC_EXTERN, 0, false);
    Watch.Progress.clear();
    Extract(Config);
    QCOMPARE(Watch.Progress, QList<int>({1, 5, 10, 15, 30, 60, 85, 90, 100}));
    Config.ExtractProcess();
    QVERIFY(!Config.ExtractPending());
}

void TestImportExtract::bankSlots()
{
    SessionFolder S;
    EnvironmentGuard Guard;
    SERIALIZER_Environment().FreeSpace = [](QString const &) { return qint64(1) << 40; };
    T_WATCH Watch;
    CLASS_DEVICE_CONFIG Config;
    auto const SetSlotStatus = [](int Slot, int Status) {
        xCFG_BANK_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, Status, {Slot});
    };
    auto const SlotStatus = [](int Slot) { return xCFG_BANK_STATUS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {Slot}); };

    // An empty slot lists no file.
    SetSlotStatus(0, SERIALIZER_BANK_EMPTY);
    SelectSlot(0);
    Extract(Config);
    QCOMPARE(ExtractStatus(), 4);

    // An INVALID slot is refused without touching its folder.
    QString const Slot0 = SERIALIZER_BankFct_SlotFolder(0);
    QString const Good = ExportArchive(Slot0);
    QVERIFY(!Good.isEmpty());
    SetSlotStatus(0, SERIALIZER_BANK_INVALID);
    Extract(Config);
    QCOMPARE(ExtractStatus(), 10);
    QVERIFY(QFileInfo::exists(Good));

    // A valid slot extracts and keeps its archive.
    SetSlotStatus(0, SERIALIZER_BANK_VALID);
    Extract(Config);
    QCOMPARE(ExtractStatus(), 2);
    QVERIFY(QFileInfo::exists(Good));

    // An archive that does not unpack marks its slot INVALID, the other slot keeps its status.
    QString const Slot1 = SERIALIZER_BankFct_SlotFolder(1);
    WriteArchive(Slot1 + "bad.qvc", MinimalDataSet(PackageText(Package())), PackageText(Package()), "../x");
    SetSlotStatus(1, SERIALIZER_BANK_VALID);
    SelectSlot(1);
    Extract(Config);
    QCOMPARE(ExtractStatus(), 10);
    QCOMPARE(SlotStatus(1), int(SERIALIZER_BANK_INVALID));
    QCOMPARE(SlotStatus(0), int(SERIALIZER_BANK_VALID));
    QVERIFY(QFileInfo::exists(Slot1 + "bad.qvc"));

    // Two files in a slot: traced, and the first listed is used.
    QVERIFY(QFile::copy(Good, Slot0 + "second.qvc"));
    SelectSlot(0);
    QStringList const Errors = DrxTest::ErrorTraces([&] { Extract(Config); });
    QCOMPARE(ExtractStatus(), 2);
    QCOMPARE(Errors.filter("Directory of slot 0 contains 2files, expected only one.").size(), 1);

}

void TestImportExtract::loadRequest()
{
    SessionFolder S;
    EnvironmentGuard Guard;
    SERIALIZER_Environment().FreeSpace = [](QString const &) { return qint64(1) << 40; };
    QList<unsigned long> Sleeps;
    T_SERIALIZER_IMPORT_ENVIRONMENT const Saved = SERIALIZER_ImportEnvironment();
    SERIALIZER_ImportEnvironment().Sleep = [&Sleeps](unsigned long Ms) { Sleeps << Ms; };
    T_WATCH Watch;
    CLASS_DEVICE_CONFIG Config;

    // Nothing extracted: the status reads 0 even when it held another value.
    xCFG_IMPORT_LOAD_TO_DEVICE_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 3, {});
    Config.SLOT_ImportRequest(nullptr, VAR_EVT_SRC_EXTERN, 0, Mask({0}));
    QCOMPARE(xCFG_IMPORT_LOAD_TO_DEVICE_STATUS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}), 0);
    // An empty mask does nothing.
    Config.SLOT_ImportRequest(nullptr, VAR_EVT_SRC_EXTERN, 0, QBitArray(19));
    QCOMPARE(xCFG_IMPORT_LOAD_TO_DEVICE_STATUS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}), 0);

    int const Archived = 7;
    xINT_PROC_HDR_NIT_LEVEL_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, Archived, {});
    // Outside the web application's folder, the archive is kept for the second extraction.
    QString const Archive = ExportArchive("exports");
    QVERIFY(!Archive.isEmpty());
    xINT_PROC_HDR_NIT_LEVEL_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, 3, {});
    SelectOutside(Archive);
    Extract(Config);
    QCOMPARE(ExtractStatus(), 2);

    // Modules the archive does not hold.
    Watch.Load.clear();
    Config.SLOT_ImportRequest(nullptr, VAR_EVT_SRC_EXTERN, 0, Mask({3, 7}));
    QCOMPARE(Watch.Load, QList<int>({1, 3}));
    QCOMPARE(xCFG_IMPORT_LOAD_TO_DEVICE_PROGRESS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}), 1);
    QVERIFY(!QFileInfo::exists(DATA));

    Extract(Config);
    QCOMPARE(ExtractStatus(), 2);
    Watch.Load.clear();
    QStringList const Errors =
        DrxTest::ErrorTraces([&] { Config.SLOT_ImportRequest(nullptr, VAR_EVT_SRC_EXTERN, 0, Mask({0, 3})); });
    QCOMPARE(Watch.Load, QList<int>({1, 2}));
    QCOMPARE(xCFG_IMPORT_LOAD_TO_DEVICE_PROGRESS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}), 100);
    QCOMPARE(xINT_PROC_HDR_NIT_LEVEL_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}), Archived);
    // One pause per imported variable, then the pause before the reboot.
    QVERIFY(Sleeps.size() > 1);
    QCOMPARE(Sleeps.last(), 5000ul);
    QCOMPARE(Sleeps.count(10ul), Sleeps.size() - 1);
    QCOMPARE(Errors.filter("Misc Request handler is nullptr, cannot request reboot").size(), 1);
    SERIALIZER_ImportEnvironment() = Saved;
}

DRX_TEST(TestImportExtract)
#include "tst_import_extract.moc"
