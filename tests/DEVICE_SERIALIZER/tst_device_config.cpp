// The archive manager in the process, on a session folder of the test's own
// with a fixed clock: outside and bank exports (names, refusals, free space,
// failures that keep the slot), the slot copy, slot resets, the slots read at
// start-up, and the hardware description.
#include "archive_fixture.h"
#include "drxdevice.h"
#include "drxtest.h"
#include "drxtraces.h"

#include "DEVICE_SERIALIZER/SERIALIZER_BankFct.h"
#include "DEVICE_SERIALIZER/SERIALIZER_ClassDeviceConfig.h"
#include "DEVICE_SERIALIZER/SERIALIZER_Helpers.h"
#include "QT_UTILS/UTILS_Durability.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_External.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace ArchiveTest;

namespace
{
// The two origins a request can have in these tests. The manager treats them differently: an
// export asked with WEB removes the previous one asked with WEB, while one asked with PROTOCOL
// removes nothing.
QStringList const WEB = VAR_EVT_SRC_EXTERN;
QStringList const PROTOCOL = VAR_EVT_SRC_COM_INTERN;
// The folders are relative to the current directory, so a test has to create its SessionFolder
// before it touches them.
QString const BUNDLE = "QV_APPS/webapp-bundle/";
QString const SLOT0 = "QV_USER_LIB/CONFIG_BANK/SLOT_0/";
QString const SLOT1 = "QV_USER_LIB/CONFIG_BANK/SLOT_1/";
// STAMP is this moment as the file names spell it, 14:05:09 giving 14_05_09. The two have to be
// changed together.
QDateTime const WHEN(QDate(2025, 3, 2), QTime(14, 5, 9));
QString const STAMP = "2025_03_02_14_05_09";

// One bit for each of the 19 module numbers, so the positions given must lie between 0 and 18.
QBitArray Mask(QList<int> const &Bits)
{
    QBitArray Result(19);
    for (int Bit : Bits)
        Result.setBit(Bit);
    return Result;
}

// Without a slot the variable is read with no index; with one, the slot is the index.
int Signed(CLASS_VARS_SIGNED<int> *Var, int Slot = -1)
{
    return Slot < 0 ? Var->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}) : Var->GetVarSigned(VAR_EVT_SRC_INTERNAL, {Slot});
}

QString Text(CLASS_VARS_STRING *Var, int Slot = -1)
{
    return Slot < 0 ? Var->GetString(VAR_EVT_SRC_INTERNAL, {}) : Var->GetString(VAR_EVT_SRC_INTERNAL, {Slot});
}

QStringList Files(QString const &Folder)
{
    // Hidden and system entries are listed too, so a leftover temporary file in a folder makes the
    // comparisons fail. The list is sorted by name.
    return QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Values written to a variable while the object lives.
class Recorder : public QObject
{
public:
    explicit Recorder(CLASS_VARS *Var)
    {
        // Passing this as context ends the connection together with the recorder. Values written
        // before it was created are not in the list, which the tests use to skip earlier runs.
        connect(Var, &CLASS_VARS::SIGNAL_NewValueEvent, this,
                [this](CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant Value) { Values << Value.toInt(); });
    }
    QList<int> Values;
};

// One manager on the current thread, with the export variables set up.
struct T_MANAGER
{
    T_MANAGER()
    {
        // The clock reads the member Now at each call, so a test moves the time by assigning
        // M.Now. The function holds a pointer to this object and must not be called after the
        // object is gone.
        SERIALIZER_Environment().Now = [this] { return Now; };
        // The variables belong to the catalogue and outlive a test, so each manager starts by
        // clearing what the previous one left in them. An empty path means the BUNDLE folder.
        SetPath("");
        xCFG_EXPORT_DEST_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 0, {});
        xCFG_EXPORT_REQUEST_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 0, {});
    }
    void SetPath(QString const &Path) { xCFG_EXPORT_PATH_Desc->SetString(VAR_EVT_SRC_FACTORY, Path, {}); }
    // Runs one export request; its final status.
    int Export(QStringList const &Sources = PROTOCOL, QBitArray const &Modules = Mask({0}))
    {
        // The slot is called directly on this thread, so the export is over when the call returns
        // and the status read next is the final one. The request variable itself is not written.
        Config.SLOT_ExportRequest(xCFG_EXPORT_REQUEST_Desc, Sources, 0, QVariant(Modules));
        return Signed(xCFG_EXPORT_REQUEST_STATUS_Desc);
    }
    int ExportToSlot(int Slot, QBitArray const &Modules = Mask({0}))
    {
        // Destination 1 is the bank and 0 a folder outside it. It goes back to 0 after the run, so
        // that a later plain Export does not land in the slot.
        xCFG_EXPORT_DEST_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 1, {});
        xCFG_EXPORT_BANK_SLOT_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, Slot, {});
        int const Status = Export(PROTOCOL, Modules);
        xCFG_EXPORT_DEST_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 0, {});
        return Status;
    }
    // Copies the archive of a slot out into Path; the final per-slot status.
    int CopySlot(int Slot, QString const &Path, QStringList const &Sources = PROTOCOL, bool Request = true)
    {
        // The path is held per slot and has to be set before the request that reads it.
        xCFG_BANK_EXPORT_PATH_Desc->SetString(VAR_EVT_SRC_FACTORY, Path, {Slot});
        Config.SLOT_ExportFromBankRequest(xCFG_BANK_EXPORT_REQUEST_Desc, Sources, DWord(Slot), Request);
        return Signed(xCFG_BANK_EXPORT_STATUS_Desc, Slot);
    }

    // Declared before Config, so it exists before the manager is built and until the manager is
    // destroyed. The clock is installed in the constructor's body, after Config has been built.
    QDateTime Now = WHEN;
    CLASS_DEVICE_CONFIG Config;
};

void ResetSlotVariables()
{
    // Clears both slots one index at a time. init() calls this before each test and each data row,
    // as the values would otherwise pass from one test to the next.
    for (int Slot : {0, 1})
    {
        xCFG_BANK_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 0, {Slot});
        for (CLASS_VARS *Var : std::initializer_list<CLASS_VARS *>{
                 xCFG_BANK_UPDATER_VERSION_Desc, xCFG_BANK_VERVAR_Desc, xCFG_BANK_TIMESTAMP_Desc, xCFG_BANK_LABEL_Desc,
                 xCFG_BANK_MODULE_LIST_Desc, xCFG_BANK_EXPORTED_NAME_Desc, xCFG_BANK_EXPORT_STATUS_Desc})
            Var->LinearResetIndex(VAR_EVT_SRC_FACTORY, Slot);
    }
}

QByteArray Package(QString const &Version, int VerVar, QJsonArray const &Modules, QString const &Standard = "01.00.01",
                   QString const &Export = "01.00.01")
{
    // The description a slot's archive carries as its comment. The two blanks in the label are
    // deliberate input: slotsAtStartUp expects one of them back.
    QJsonObject Root{
        {"General", QJsonObject{{"ExportStandard", Standard}}},
        {"Platform", QJsonObject{{"PlatformName", "TRV"}, {"VersionExport", Export}}},
        {"Modules", QJsonObject{{"ModulesList", Modules}}},
        {"DeviceItem",
         QJsonObject{{"Version", Version}, {"VerVar", VerVar}, {"Timestamp", "stamp"}, {"Label", "my  label"}}}};
    return QJsonDocument(Root).toJson();
}

QJsonObject ReadJson(QString const &Path)
{
    return QJsonDocument::fromJson(DrxTest::ReadFile(Path)).object();
}

void SetFactory(CLASS_VARS_BOOL *Var, bool Value, std::vector<int> const &At)
{
    Var->SetBool(VAR_EVT_SRC_FACTORY, Value, At);
}

// The hardware variables of the tests back at their defaults.
void ResetHardware()
{
    // A hardware variable that a test sets has to be in this list, or its value is still there for
    // the tests that follow.
    for (CLASS_VARS *Var : std::initializer_list<CLASS_VARS *>{
             xCARD_IS_PLUG_Desc, xCARD_TYPE_Desc, xCARD_SERIAL_NUM_Desc, xCARD_REF_Desc, xCARD_DATECODE_Desc,
             xCARD_FEBE_IS_PLUG_Desc, xCARD_FEBE_TYPE_Desc, xCARD_FEBE_SERIAL_NUM_Desc, xPSU_UNIT_PRESENCE_Desc,
             xPSU_UNIT_INFO_VALID_Desc, xPSU_UNIT_INFO_MODEL_Desc, xPSU_UNIT_INFO_SERIAL_Desc, xDEV_Desc})
        Var->ResetVar(VAR_EVT_SRC_FACTORY);
}
}

class TestDeviceConfig : public QObject
{
    Q_OBJECT
private slots:
    // The catalogue is started once for the class, before any test uses its variables.
    void initTestCase() { StartCatalogue(); }
    void init() { ResetSlotVariables(); }
    void sameSecondTakesTheNextName();
    void requestsSaidAtOnceAndTheLastNamesItsFile();
    void webApplicationExportsReplaceEachOther();
    void refusedDestinations();
    void freeSpaceBeforeGathering_data();
    void freeSpaceBeforeGathering();
    void hardwareFileFailureEndsTheExport();
    void bankExportReplacesTheSlotOnlyOnSuccess();
    void bankExportStoresTheNewArchiveBeforeTheOldGoes_data();
    void bankExportStoresTheNewArchiveBeforeTheOldGoes();
    void slotCopy();
    void slotResets();
    void slotsAtStartUp_data();
    void slotsAtStartUp();
    void startUpEmptiesTheWorkFolders();
    void hardwareDescription();
    void hardwareQueries();
    void hardwareExportRequest();
};

void TestDeviceConfig::sameSecondTakesTheNextName()
{
    SessionFolder S;
    EnvironmentGuard G;
    T_MANAGER M;
    Recorder Progress(xCFG_EXPORT_REQUEST_PROGRESS_Desc);
    QCOMPARE(M.Export(), 2);
    // The full sequence of an export to a folder. A bank export says one step more, 5, between 1
    // and 10.
    QCOMPARE(Progress.Values, QList<int>({1, 10, 20, 25, 30, 35, 40, 60, 70, 80, 95, 100}));
    QCOMPARE(Text(xCFG_EXPORT_EXPORTED_NAME_Desc), "CSL_CONFIG__" + STAMP + ".qvc");
    QCOMPARE(M.Export(), 2);
    // The clock has not moved, so the second export wants the same name. It gets "(1)" before the
    // extension, and the first file stays.
    QCOMPARE(Text(xCFG_EXPORT_EXPORTED_NAME_Desc), "CSL_CONFIG__" + STAMP + "(1).qvc");
    // "(" sorts before ".", which puts the numbered file first.
    QCOMPARE(Files(BUNDLE), QStringList({"CSL_CONFIG__" + STAMP + "(1).qvc", "CSL_CONFIG__" + STAMP + ".qvc"}));
    // The request variable is left as the client wrote it: no logs bit added.
    QCOMPARE(xCFG_EXPORT_REQUEST_Desc->GetBoolArray(VAR_EVT_SRC_INTERNAL, {}).count(true), 0);
}

// Requests written while the manager's thread is busy (behind an import):
// each is said in progress the moment it is written, no earlier run's file
// named; they run in turn, and only the last one reports its end, with its
// own file.
void TestDeviceConfig::requestsSaidAtOnceAndTheLastNamesItsFile()
{
    SessionFolder S;
    EnvironmentGuard G;
    T_MANAGER M;
    // This first run leaves a file name behind, so that the empty name checked in the loop shows
    // that it was cleared.
    QCOMPARE(M.Export(), 2);
    QCOMPARE(Text(xCFG_EXPORT_EXPORTED_NAME_Desc), "CSL_CONFIG__" + STAMP + ".qvc");
    // Created after the first run, whose final status 2 must not be counted.
    Recorder Status(xCFG_EXPORT_REQUEST_STATUS_Desc);
    for (int N = 0; N < 2; ++N)
    {
        // Written as a client writes it (a change: the client's last write is gone).
        xCFG_EXPORT_REQUEST_Desc->SetBoolArray(VAR_EVT_SRC_INTERNAL, Mask({}), {});
        // Written through the variable and not by calling the slot. The status is 1 and the name
        // empty right after the write, before the export itself has run.
        xCFG_EXPORT_REQUEST_Desc->SetBoolArray(VAR_EVT_SRC_EXTERN, Mask({0}), {});
        QCOMPARE(Signed(xCFG_EXPORT_REQUEST_STATUS_Desc), 1);
        QCOMPARE(Text(xCFG_EXPORT_EXPORTED_NAME_Desc), QString());
    }
    // The macro runs the event loop while it waits, and that is what lets the two waiting exports
    // run.
    QTRY_COMPARE(Signed(xCFG_EXPORT_REQUEST_STATUS_Desc), 2);
    // Two exports ran but one end was reported. A client that sees 2 can therefore take it as the
    // end of its last request.
    QCOMPARE(Status.Values.count(2), 1);
    QString const Named = Text(xCFG_EXPORT_EXPORTED_NAME_Desc);
    // The clock stands still, so the plain name is already taken and the file named here must be
    // another one that exists.
    QVERIFY(Named != "CSL_CONFIG__" + STAMP + ".qvc");
    QVERIFY(Files(BUNDLE).contains(Named));
}

void TestDeviceConfig::webApplicationExportsReplaceEachOther()
{
    SessionFolder S;
    EnvironmentGuard G;
    T_MANAGER M;
    QCOMPARE(M.Export(WEB), 2);
    QString const First = BUNDLE + Text(xCFG_EXPORT_EXPORTED_NAME_Desc);
    // One second later for each export, so the names differ because of the time and each file can
    // be followed by itself.
    M.Now = WHEN.addSecs(1);
    QCOMPARE(M.Export(PROTOCOL), 2);
    QString const Second = BUNDLE + Text(xCFG_EXPORT_EXPORTED_NAME_Desc);
    // An export asked over the protocol leaves the one of the web application in place.
    QVERIFY(QFileInfo::exists(First));
    M.Now = WHEN.addSecs(2);
    QCOMPARE(M.Export(WEB), 2);
    QString const Third = BUNDLE + Text(xCFG_EXPORT_EXPORTED_NAME_Desc);
    // The second web export removes the first one. The protocol export made between them is not
    // touched.
    QVERIFY(!QFileInfo::exists(First));
    QVERIFY(QFileInfo::exists(Second));
    QVERIFY(QFileInfo::exists(Third));

    // A slot copy asked by the web application replaces the last one too.
    M.Now = WHEN.addSecs(5);
    QCOMPARE(M.ExportToSlot(0), 2);
    // An empty path sends the copy to the BUNDLE folder as well. Being asked with WEB, it counts
    // as the next web archive and takes the place of Third.
    QCOMPARE(M.CopySlot(0, "", WEB), 2);
    QVERIFY(!QFileInfo::exists(Third));
    // An earlier archive outside the session folder is never removed.
    QTemporaryDir Outside;
    M.SetPath(Outside.path());
    M.Now = WHEN.addSecs(3);
    QCOMPARE(M.Export(WEB), 2);
    // The last web archive now lies outside the session folder.
    QString const Kept = Outside.filePath(Text(xCFG_EXPORT_EXPORTED_NAME_Desc));
    M.SetPath("");
    // This request would replace the previous web archive, but that one is in Outside and has to
    // survive.
    QCOMPARE(M.Export(WEB), 2);
    QVERIFY(QFileInfo::exists(Kept));
}

void TestDeviceConfig::refusedDestinations()
{
    SessionFolder S;
    EnvironmentGuard G;
    T_MANAGER M;
    // The folder is created so that "../../QV_USER_LIB" leads to a place that exists. Its refusal
    // then comes from leaving the BUNDLE folder, not from a missing folder.
    QDir().mkpath("QV_USER_LIB");
    // One folder that is missing and two that lead out. The last path goes back into webapp-bundle
    // first and ends at the session folder, so looking at its beginning is not enough.
    for (QString const &Path : {QString("nosuch"), QString("../../QV_USER_LIB"), QString("../webapp-bundle/../..")})
    {
        M.SetPath(Path);
        // Set to 50 beforehand, so the 1 read afterwards shows that the request started and went
        // no further.
        xCFG_EXPORT_REQUEST_PROGRESS_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 50, {});
        QCOMPARE(M.Export(), 4);
        QCOMPARE(Signed(xCFG_EXPORT_REQUEST_PROGRESS_Desc), 1);
        // The destination is checked before anything is gathered, so no work folder is made.
        QVERIFY(!QFileInfo::exists("QV_TEMP"));
    }
    QVERIFY(Files("QV_USER_LIB").isEmpty());
    // A mask without a bit writes nothing.
    xCFG_EXPORT_REQUEST_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 7, {});
    // The status was set to 7 by hand; that it is still 7 shows that the request ended without
    // reporting anything.
    QCOMPARE(M.Export(PROTOCOL, Mask({})), 7);
    // An unknown destination.
    xCFG_EXPORT_DEST_Desc->CacheWriteVarValue(5, 0, QString());
    // The failure has a status of its own, 8, and exactly one trace.
    QStringList const Errors = DrxTest::ErrorTraces([&] { QCOMPARE(M.Export(), 8); });
    QCOMPARE(Errors.filter("Unknown destination for export request, exiting").size(), 1);
}

void TestDeviceConfig::freeSpaceBeforeGathering_data()
{
    QTest::addColumn<bool>("Bank");
    QTest::addColumn<qint64>("Free");
    QTest::addColumn<int>("Status");
    // The limit itself is enough: 153600 bytes pass, one byte less ends with status 5. Both
    // destinations have the same limit.
    QTest::newRow("outside, 153599 bytes") << false << qint64(153599) << 5;
    QTest::newRow("outside, 153600 bytes") << false << qint64(153600) << 2;
    QTest::newRow("bank, 153599 bytes") << true << qint64(153599) << 5;
    QTest::newRow("bank, 153600 bytes") << true << qint64(153600) << 2;
}

void TestDeviceConfig::freeSpaceBeforeGathering()
{
    QFETCH(bool, Bank);
    QFETCH(qint64, Free);
    QFETCH(int, Status);
    SessionFolder S;
    EnvironmentGuard G;
    T_MANAGER M;
    if (Bank)
    {
        // The slot first gets an archive that can be lost. The clock then moves, so a wrongly
        // stored new archive would show under a different name.
        QCOMPARE(M.ExportToSlot(0), 2);
        M.Now = WHEN.addSecs(1);
    }
    QByteArray const Before = DrxTest::ReadFile(SLOT0 + "CSL_CONFIG__" + STAMP + ".qvc");
    // The row's value is reported for the gathering folder alone, and 2 to the power of 40 bytes
    // anywhere else. A status 5 can then come from no other space check.
    SERIALIZER_Environment().FreeSpace = [Free](QString const &Path) {
        return Path.startsWith("QV_TEMP/SERIALIZER/EXPORT/DATA") ? Free : qint64(1) << 40;
    };
    QCOMPARE(Bank ? M.ExportToSlot(0) : M.Export(), Status);
    // The gathering folder is removed after a success and after a refusal.
    QVERIFY(!QFileInfo::exists("QV_TEMP/SERIALIZER/EXPORT/DATA"));
    if (Bank && Status == 5)
    {
        // The refused export leaves the slot with its one old archive, byte for byte.
        QCOMPARE(Files(SLOT0), QStringList({"CSL_CONFIG__" + STAMP + ".qvc"}));
        QCOMPARE(DrxTest::ReadFile(SLOT0 + "CSL_CONFIG__" + STAMP + ".qvc"), Before);
    }
}

void TestDeviceConfig::hardwareFileFailureEndsTheExport()
{
    SessionFolder S;
    EnvironmentGuard G;
    T_MANAGER M;
    // A folder where the hardware file goes: it cannot be opened for writing.
    QString const HardwareFile = "QV_TEMP/SERIALIZER/EXPORT/DATA/CSL__" + STAMP + ".json";
    // The path contains the time stamp, so this obstacle works because the clock is fixed.
    QDir().mkpath(HardwareFile);
    // A failed write of the hardware file gives status 7 and ends the export: the work folder is
    // cleared, and no archive reaches the destination.
    QStringList Errors = DrxTest::ErrorTraces([&] { QCOMPARE(M.Export(), 7); });
    QCOMPARE(Errors.filter("Failed to Open file for writing: " + HardwareFile).size(), 1);
    QVERIFY(!QFileInfo::exists("QV_TEMP/SERIALIZER/EXPORT/DATA"));
    QVERIFY(Files(BUNDLE).isEmpty());

    // A bank export failing there keeps the slot's archive.
    QCOMPARE(M.ExportToSlot(1), 2);
    QByteArray const Before = DrxTest::ReadFile(SLOT1 + "CSL_CONFIG__" + STAMP + ".qvc");
    // The folder has to be made again, since the exports before this one removed the whole DATA
    // folder with it.
    QDir().mkpath(HardwareFile);
    QCOMPARE(M.ExportToSlot(1), 7);
    QCOMPARE(DrxTest::ReadFile(SLOT1 + "CSL_CONFIG__" + STAMP + ".qvc"), Before);
    // The slot still counts as filled, in keeping with the archive that is still there.
    QCOMPARE(Signed(xCFG_BANK_STATUS_Desc, 1), 1);
}

void TestDeviceConfig::bankExportReplacesTheSlotOnlyOnSuccess()
{
    SessionFolder S;
    EnvironmentGuard G;
    T_MANAGER M;
    // A bank export does not name its file in this variable, so the text must still be there at
    // the end.
    xCFG_EXPORT_EXPORTED_NAME_Desc->SetString(VAR_EVT_SRC_FACTORY, "previous", {});
    // The label is set on the slot before the export, which writes it into the archive's
    // description and keeps it on the slot.
    xCFG_BANK_LABEL_Desc->SetString(VAR_EVT_SRC_FACTORY, "studio A", {0});
    Recorder Progress(xCFG_EXPORT_REQUEST_PROGRESS_Desc);
    // Web settings asked for while there are none: the slot's list lacks them.
    QCOMPARE(M.ExportToSlot(0, Mask({0, 5, 13})), 2);
    QCOMPARE(Progress.Values, QList<int>({1, 5, 10, 20, 25, 30, 35, 40, 60, 70, 80, 95, 100}));
    QCOMPARE(Files(SLOT0), QStringList({"CSL_CONFIG__" + STAMP + ".qvc"}));
    QCOMPARE(Signed(xCFG_BANK_STATUS_Desc, 0), 1);
    // The slot takes the versions of the running device and the time of the export.
    QCOMPARE(Text(xCFG_BANK_UPDATER_VERSION_Desc, 0), Text(xVER_UPDATER_Desc));
    QCOMPARE(Signed(xCFG_BANK_VERVAR_Desc, 0), Signed(xVER_VAR_Desc));
    QCOMPARE(Text(xCFG_BANK_TIMESTAMP_Desc, 0), STAMP);
    QCOMPARE(Text(xCFG_BANK_LABEL_Desc, 0), QString("studio A"));
    // Bits 0, 5 and 13 were asked for and 13 is missing, as there were no web settings to store.
    // The slot tells what the archive holds, not what was requested.
    QCOMPARE(xCFG_BANK_MODULE_LIST_Desc->GetBoolArray(VAR_EVT_SRC_INTERNAL, {0}), Mask({0, 5}));
    QCOMPARE(Text(xCFG_EXPORT_EXPORTED_NAME_Desc), QString("previous"));
    QVERIFY(!QFileInfo::exists("QV_TEMP/SERIALIZER/EXPORT/BANK"));
    // With these options unzip prints the archive's comment alone, which is the JSON description.
    QJsonObject const Comment =
        QJsonDocument::fromJson(QByteArray(Run("unzip", {"-z", "-q", SLOT0 + Files(SLOT0).first()}).Output)).object();
    QCOMPARE(Comment.value("DeviceItem").toObject().value("Label").toString(), QString("studio A"));
    // The description names one module, OUTPUT for bit 5. Bit 0 is in the slot's variable but has
    // no entry in this list.
    QCOMPARE(Comment.value("Modules").toObject().value("ModulesList").toArray(), QJsonArray({"OUTPUT"}));

    // A failing packaging leaves the slot's archive and variables as they were.
    QByteArray const Before = DrxTest::ReadFile(SLOT0 + Files(SLOT0).first());
    M.Now = WHEN.addSecs(60);
    // The gathering folder has plenty of room and the BANK folder none, so the export gets through
    // the first part and fails while packaging.
    SERIALIZER_Environment().FreeSpace = [](QString const &Path) {
        return Path.startsWith("QV_TEMP/SERIALIZER/EXPORT/BANK") ? 0 : qint64(1) << 40;
    };
    QCOMPARE(M.ExportToSlot(0), 5);
    // The old archive, the slot's status and its time stamp must agree with each other after the
    // failure.
    QCOMPARE(Files(SLOT0), QStringList({"CSL_CONFIG__" + STAMP + ".qvc"}));
    QCOMPARE(DrxTest::ReadFile(SLOT0 + Files(SLOT0).first()), Before);
    QCOMPARE(Signed(xCFG_BANK_STATUS_Desc, 0), 1);
    QCOMPARE(Text(xCFG_BANK_TIMESTAMP_Desc, 0), STAMP);

    // A later success replaces the old archive with the new one alone.
    SERIALIZER_Environment().FreeSpace = G.Saved.FreeSpace;
    QCOMPARE(M.ExportToSlot(0), 2);
    // The clock is still 60 seconds ahead, hence 14_06_09 in the name.
    QCOMPARE(Files(SLOT0), QStringList({"CSL_CONFIG__2025_03_02_14_06_09.qvc"}));
    QCOMPARE(Text(xCFG_BANK_TIMESTAMP_Desc, 0), QString("2025_03_02_14_06_09"));
}

void TestDeviceConfig::bankExportStoresTheNewArchiveBeforeTheOldGoes_data()
{
    // The result of syncing a file in the slot: 0 for success, otherwise an errno value. Folder
    // syncs succeed in both rows.
    QTest::addColumn<int>("FileError");
    QTest::newRow("stored") << 0;
    QTest::newRow("the disk fails") << EIO;
}

// The slot's new archive and its name are synced while the old archive is
// still there; the name it takes last is synced too. A disk that cannot
// store it fails the export, the old archive kept.
void TestDeviceConfig::bankExportStoresTheNewArchiveBeforeTheOldGoes()
{
    QFETCH(int, FileError);
    SessionFolder S;
    EnvironmentGuard G;
    T_MANAGER M;
    // The archive that the second export is to replace. It also creates the slot's folder, which
    // must exist for its canonical path to be found.
    QCOMPARE(M.ExportToSlot(0), 2);
    QString const Old = SLOT0 + Files(SLOT0).first();
    QByteArray const Before = DrxTest::ReadFile(Old);
    // The links below /proc/self/fd lead to resolved absolute paths, so the slot's path is
    // resolved too before they are compared.
    QString const Slot = QFileInfo(SLOT0).canonicalFilePath();
    // Each sync in the slot: what it syncs, and whether the old archive is there.
    QStringList Seen;
    // Takes the place of the real sync call. It gets just a descriptor, and the path is found
    // through the link that the system keeps for it.
    UTILS_SetSyncCallForTests([&](int Fd, bool) {
        QString const Path = QFile::symLinkTarget(QString("/proc/self/fd/%1").arg(Fd));
        // Syncs elsewhere are reported as done and left out of the list.
        if (Path != Slot && QFileInfo(Path).path() != Slot)
            return 0;
        // Asked of the descriptor itself, so that a later rename or removal of the path cannot
        // change the answer.
        struct stat Status = {};
        ::fstat(Fd, &Status);
        bool const Folder = S_ISDIR(Status.st_mode);
        Seen << QString("%1, old %2").arg(Folder ? "folder" : "file", QFileInfo::exists(Old) ? "there" : "gone");
        return Folder ? 0 : FileError;
    });
    M.Now = WHEN.addSecs(60);
    int const Status = M.ExportToSlot(0);
    // Taken back before the checks: a failing check leaves the function at once, and the replaced
    // call refers to its local variables.
    UTILS_SetSyncCallForTests(nullptr);
    if (FileError == 0)
    {
        QCOMPARE(Status, 2);
        // First the content of the new archive, then its entry in the folder, both while the old
        // one exists. After the old one is gone the folder is synced once more. At each point a
        // complete archive is on the disk.
        QCOMPARE(Seen, QStringList({"file, old there", "folder, old there", "folder, old gone"}));
        QCOMPARE(Files(SLOT0), QStringList({"CSL_CONFIG__2025_03_02_14_06_09.qvc"}));
        return;
    }
    QCOMPARE(Status, 7);
    // The export stops at the first sync that fails, so the folder is not synced and the old
    // archive is not removed.
    QCOMPARE(Seen, QStringList({"file, old there"}));
    QCOMPARE(Files(SLOT0), QStringList({QFileInfo(Old).fileName()}));
    QCOMPARE(DrxTest::ReadFile(Old), Before);
    // The slot's variables still describe the old archive.
    QCOMPARE(Text(xCFG_BANK_TIMESTAMP_Desc, 0), STAMP);
}

void TestDeviceConfig::slotCopy()
{
    SessionFolder S;
    EnvironmentGuard G;
    T_MANAGER M;
    // An empty slot: status 3, and the name of an earlier copy is emptied.
    xCFG_BANK_EXPORTED_NAME_Desc->SetString(VAR_EVT_SRC_FACTORY, "earlier", {1});
    QCOMPARE(M.CopySlot(1, ""), 3);
    QCOMPARE(Text(xCFG_BANK_EXPORTED_NAME_Desc, 1), QString());
    // A false request changes nothing.
    xCFG_BANK_EXPORTED_NAME_Desc->SetString(VAR_EVT_SRC_FACTORY, "earlier", {1});
    QCOMPARE(M.CopySlot(1, "", PROTOCOL, false), 3);
    QCOMPARE(Text(xCFG_BANK_EXPORTED_NAME_Desc, 1), QString("earlier"));
    // A valid slot whose folder is gone, or holds no archive.
    xCFG_BANK_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 2, {1});
    // Status 2 passes the check for an empty slot, so the request gets as far as the folder. A
    // missing folder gives 4, with a trace.
    QStringList const Errors = DrxTest::ErrorTraces([&] { QCOMPARE(M.CopySlot(1, ""), 4); });
    QCOMPARE(Errors.filter("The config bank directory for the slot :SLOT_1 does not exist").size(), 1);
    QDir().mkpath(SLOT1);
    // The folder exists now but holds no archive, which is reported like an empty slot.
    QCOMPARE(M.CopySlot(1, ""), 3);
    // Still no archive in the slot, yet the status is 4 and not 3: a destination outside the
    // permitted folder is refused before the archive is looked for.
    QCOMPARE(M.CopySlot(1, "../.."), 4);

    // An archive of 1000 bytes: exactly 1100 bytes of room pass, one less does not.
    DrxTest::WriteFile(SLOT0 + "slot.qvc", QByteArray(1000, 'a'));
    // The slot is marked as filled by hand. Its content is no real archive, which does not matter
    // as the copy does not look inside.
    xCFG_BANK_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 1, {0});
    // Both names are taken, so the copy has to go on counting until slot(2).qvc.
    DrxTest::WriteFile(BUNDLE + "copies/slot.qvc", "taken");
    DrxTest::WriteFile(BUNDLE + "copies/slot(1).qvc", "taken");
    qint64 Room = 1099;
    // Room is captured by reference: assigning to it changes what the next request sees.
    SERIALIZER_Environment().FreeSpace = [&Room](QString const &) { return Room; };
    QCOMPARE(M.CopySlot(0, "copies"), 5);
    // Stopped at 10, and no file was added to the folder.
    QCOMPARE(Signed(xCFG_BANK_EXPORT_PROGRESS_Desc, 0), 10);
    QCOMPARE(Files(BUNDLE + "copies"), QStringList({"slot(1).qvc", "slot.qvc"}));
    Room = 1100;
    Recorder Progress(xCFG_BANK_EXPORT_PROGRESS_Desc);
    QCOMPARE(M.CopySlot(0, "copies"), 2);
    QCOMPARE(Progress.Values, QList<int>({1, 10, 30, 50, 100}));
    QCOMPARE(Text(xCFG_BANK_EXPORTED_NAME_Desc, 0), QString("slot(2).qvc"));
    QCOMPARE(DrxTest::ReadFile(BUNDLE + "copies/slot(2).qvc"), QByteArray(1000, 'a'));
    // The files that had the wanted names keep their content.
    QCOMPARE(DrxTest::ReadFile(BUNDLE + "copies/slot.qvc"), QByteArray("taken"));
    // A name without an extension gets the number at its end.
    QFile::rename(SLOT0 + "slot.qvc", SLOT0 + "plain");
    DrxTest::WriteFile(BUNDLE + "copies/plain", "taken");
    // "plain" is taken, and with no extension to put the number before, the copy becomes plain(1).
    QCOMPARE(M.CopySlot(0, "copies"), 2);
    QCOMPARE(Text(xCFG_BANK_EXPORTED_NAME_Desc, 0), QString("plain(1)"));
    // A folder that does not exist: the copy fails and the chosen name stays.
    QCOMPARE(M.CopySlot(0, "absent"), 7);
    // The name is set before the copying starts. It has no number, because nothing in a missing
    // folder can have the same name. The failure itself is the status 7.
    QCOMPARE(Text(xCFG_BANK_EXPORTED_NAME_Desc, 0), QString("plain"));
    // Said done once synced; a disk that cannot store the copy fails it,
    // and no part of it is left.
    QStringList const Before = Files(BUNDLE + "copies");
    // Each sync now fails with an input/output error, while the writing itself succeeds.
    UTILS_SetSyncCallForTests([](int, bool) { return EIO; });
    QStringList const Failed = DrxTest::ErrorTraces([&] { QCOMPARE(M.CopySlot(0, "copies"), 7); });
    UTILS_SetSyncCallForTests(nullptr);
    // One trace, ending with the system's own text for the error.
    QVERIFY2(Failed.size() == 1 && Failed.first().contains(" Cannot store ") &&
                 Failed.first().endsWith(QString::fromLocal8Bit(std::strerror(EIO))),
             qPrintable(Failed.join('\n')));
    // The same files as before: the copy that could not be stored was removed again.
    QCOMPARE(Files(BUNDLE + "copies"), Before);
}

void TestDeviceConfig::slotResets()
{
    SessionFolder S;
    EnvironmentGuard G;
    T_MANAGER M;
    QCOMPARE(M.ExportToSlot(0), 2);
    QCOMPARE(M.ExportToSlot(1), 2);
    // A value that no export wrote, so it can be recognised after the reset.
    xCFG_BANK_VERVAR_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 77, {1});
    xCFG_BANK_LABEL_Desc->SetString(VAR_EVT_SRC_FACTORY, "label", {1});
    // Any write empties the slot, a false one too; the variable version stays.
    M.Config.SLOT_ResetBankRequest(xCFG_BANK_SLOT_RESET_REQUEST_Desc, PROTOCOL, 1, false);
    // The slot's folder itself goes, not just the archive in it.
    QVERIFY(!QFileInfo::exists(SLOT1));
    QCOMPARE(Signed(xCFG_BANK_STATUS_Desc, 1), 0);
    QCOMPARE(Text(xCFG_BANK_UPDATER_VERSION_Desc, 1), QString());
    QCOMPARE(Text(xCFG_BANK_TIMESTAMP_Desc, 1), QString());
    QCOMPARE(Text(xCFG_BANK_LABEL_Desc, 1), QString());
    QCOMPARE(xCFG_BANK_MODULE_LIST_Desc->GetBoolArray(VAR_EVT_SRC_INTERNAL, {1}).count(true), 0);
    // The one slot value checked here that outlives the reset. A status of 0 therefore does not
    // mean that all the slot's variables are cleared.
    QCOMPARE(Signed(xCFG_BANK_VERVAR_Desc, 1), 77);
    // The other slot is not affected.
    QCOMPARE(Signed(xCFG_BANK_STATUS_Desc, 0), 1);

    // Deleting all: a false write does nothing, a true one empties both slots.
    QCOMPARE(M.ExportToSlot(1), 2);
    M.Config.SLOT_ResetAllBankRequest(xCFG_BANK_DELETE_ALL_Desc, PROTOCOL, 0, false);
    // Runs what may be waiting in the event loop first, so that the folders are not checked too
    // early.
    QCoreApplication::processEvents();
    QVERIFY(QFileInfo::exists(SLOT0) && QFileInfo::exists(SLOT1));
    M.Config.SLOT_ResetAllBankRequest(xCFG_BANK_DELETE_ALL_Desc, PROTOCOL, 0, true);
    // Waits for the folders to go, as the removal may still be under way when the call returns.
    // The statuses are read after that.
    QVERIFY(DrxTest::WaitFor([] { return !QFileInfo::exists(SLOT0) && !QFileInfo::exists(SLOT1); }, 20000));
    QCOMPARE(Signed(xCFG_BANK_STATUS_Desc, 0), 0);
    QCOMPARE(Signed(xCFG_BANK_STATUS_Desc, 1), 0);
}

void TestDeviceConfig::slotsAtStartUp_data()
{
    // Comment is a word that picks the archive's description in the test, not the description
    // itself. A VerVar of -1 stands for the device's own variable version.
    QTest::addColumn<QByteArray>("Comment");
    QTest::addColumn<int>("Status");
    QTest::addColumn<QList<int>>("Modules");
    QTest::addColumn<int>("VerVar");
    // The names in the list become bits: LUT is 16 and LOGS is 18.
    QTest::newRow("current versions") << QByteArray("current") << 1 << QList<int>{16, 18} << -1;
    // LUT_BANK gives bit 16 just as LUT does, INPUT gives 3, and the unknown NOPE is skipped
    // without spoiling the rest.
    QTest::newRow("enumeration name of the LUT module, unknown name")
        << QByteArray("lut bank") << 1 << QList<int>{3, 16} << -1;
    // 65537 is 65536 + 1, so 1 is left of it in 16 bits. That differs from the device's 12, hence
    // status 2.
    QTest::newRow("variable version beyond 16 bits") << QByteArray("vervar") << 2 << QList<int>{} << 1;
    // Another updater version lowers the status to 2, but the module list is still read.
    QTest::newRow("other updater version") << QByteArray("other") << 2 << QList<int>{5} << -1;
    // With a standard that is too new, an unreadable export version or no description, the status
    // is 3 and nothing else is taken over.
    QTest::newRow("newer export standard") << QByteArray("standard") << 3 << QList<int>{} << 0;
    QTest::newRow("export version of two fields") << QByteArray("two fields") << 3 << QList<int>{} << 0;
    QTest::newRow("no package description") << QByteArray("not json") << 3 << QList<int>{} << 0;
    // The versions are acceptable and just the item is missing, which gives 2 and not 3.
    QTest::newRow("no device item") << QByteArray("no item") << 2 << QList<int>{} << 0;
}

void TestDeviceConfig::slotsAtStartUp()
{
    QFETCH(QByteArray, Comment);
    QFETCH(int, Status);
    QFETCH(QList<int>, Modules);
    QFETCH(int, VerVar);
    SessionFolder S;
    QString const Updater = "3.1.78";
    // Chosen by the test so that the 1 left of 65537 cannot match it.
    int const Own = 12;
    xVER_UPDATER_Desc->SetString(VAR_EVT_SRC_FACTORY, Updater, {});
    xVER_VAR_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, Own, {});
    QByteArray Body;
    if (Comment == "current")
        Body = Package(Updater, Own, {"LUT", "LOGS"});
    else if (Comment == "lut bank")
        Body = Package(Updater, Own, {"LUT_BANK", "NOPE", "INPUT"});
    else if (Comment == "vervar")
        Body = Package(Updater, 65537, {});
    else if (Comment == "other")
        Body = Package("0.0.1", Own, {"OUTPUT"});
    else if (Comment == "standard")
        Body = Package(Updater, Own, {}, "02.00.00");
    else if (Comment == "two fields")
        Body = Package(Updater, Own, {}, "01.00.01", "1.0");
    else if (Comment == "not json")
        Body = "just text";
    else
        Body = QJsonDocument(QJsonObject{{"General", QJsonObject{{"ExportStandard", "01.00.01"}}},
                                         {"Platform", QJsonObject{{"VersionExport", "01.00.01"}}}})
                   .toJson();
    // The archive's file name has no part in the result; what counts is its comment.
    MakeArchive(SLOT0 + "archive.qvc", Body);
    // Slot 1 holds only a hidden file: it is left as it was.
    DrxTest::WriteFile(SLOT1 + ".hidden", "x");
    xCFG_BANK_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 2, {1});

    SERIALIZER_BankFct_InitializeBankSlots();
    QCOMPARE(Signed(xCFG_BANK_STATUS_Desc, 0), Status);
    // Status 2 was set by hand and is still there: a slot without a visible file is not reset.
    QCOMPARE(Signed(xCFG_BANK_STATUS_Desc, 1), 2);
    QCOMPARE(xCFG_BANK_MODULE_LIST_Desc->GetBoolArray(VAR_EVT_SRC_INTERNAL, {0}), Mask(Modules));
    QCOMPARE(Signed(xCFG_BANK_VERVAR_Desc, 0), VerVar < 0 ? Own : VerVar);
    if (Status != 3 && Comment != "no item")
    {
        QCOMPARE(Text(xCFG_BANK_TIMESTAMP_Desc, 0), QString("stamp"));
        // The listing reduces runs of blanks.
        QCOMPARE(Text(xCFG_BANK_LABEL_Desc, 0), QString("my label"));
        QCOMPARE(Text(xCFG_BANK_UPDATER_VERSION_Desc, 0), Comment == "other" ? QString("0.0.1") : Updater);
    }
    // Back to the defaults, because the catalogue is shared with the tests that follow.
    xVER_UPDATER_Desc->ResetVar(VAR_EVT_SRC_FACTORY);
    xVER_VAR_Desc->ResetVar(VAR_EVT_SRC_FACTORY);
}

void TestDeviceConfig::startUpEmptiesTheWorkFolders()
{
    SessionFolder S;
    EnvironmentGuard G;
    T_MANAGER M;
    // A real archive in slot 0, for the start-up to read back.
    QCOMPARE(M.ExportToSlot(0), 2);
    QStringList const Work{
        "QV_TEMP/SERIALIZER/EXPORT/DATA/",    "tmp/EXPORT/FLIP/",    "QV_TEMP/SERIALIZER/EXPORT/FLOP/",
        "QV_TEMP/SERIALIZER/IMPORT/EXTRACT/", "tmp/IMPORT/DECRYPT/", "QV_TEMP/SERIALIZER/IMPORT/DATA/",
        "QV_TEMP/SERIALIZER/EXPORT/BANK/"};
    // Each folder gets a subfolder with a file in it, so removing just the files on the first
    // level would not be enough.
    for (QString const &Folder : Work)
        DrxTest::WriteFile(Folder + "left/over", "x");
    // Without this, the values checked at the end could be left from the export. Now they have to
    // come from the archive.
    ResetSlotVariables();
    M.Config.StartupInit();
    for (QString const &Folder : Work)
        QVERIFY2(!QFileInfo::exists(Folder), qPrintable(Folder));
    // The work folders themselves are gone, but the folder above them is kept.
    QVERIFY(QFileInfo::exists("tmp/EXPORT"));
    QCOMPARE(Signed(xCFG_BANK_STATUS_Desc, 0), 1);
    QCOMPARE(Text(xCFG_BANK_TIMESTAMP_Desc, 0), STAMP);
}

void TestDeviceConfig::hardwareDescription()
{
    SessionFolder S;
    ResetHardware();
    // The file's path is passed in directly, so this test needs neither the clock nor the export
    // variables.
    CLASS_DEVICE_CONFIG Config;

    // Nothing plugged and no hardware tools.
    bool Written = false;
    QStringList Errors = DrxTest::ErrorTraces([&] { Written = Config.CreateConfigurationFile("bare.json"); });
    // Queries that fail do not fail the file: their fields stay empty and the result is still
    // true.
    QVERIFY(Written);
    QJsonObject Bare = ReadJson("bare.json");
    // CXP, PSU and SSD are present even on bare hardware. The arrays for cards appear once there
    // is a card to list.
    QCOMPARE(Bare.keys(), QStringList({"CXP", "PSU", "SSD", "name", "ref", "serial"}));
    QCOMPARE(Bare.value("PSU").toArray(), QJsonArray());
    QCOMPARE(Bare.value("SSD").toArray(),
             QJsonArray({QJsonObject{{"index", "1"}, {"name", "MOC_SSD"}, {"serial", ""}}}));
    QCOMPARE(
        Bare.value("CXP").toArray(),
        QJsonArray({QJsonObject{{"index", "1"},
                                {"name", "MOC_CXP"},
                                {"serial", "CXP Manufacturer:  ;  CXP Product Name:   ; CXP Version:  ;  CXP S/N:  "
                                           "; SKU Number: "}}}));
    QCOMPARE(Bare.value("name").toString(), QString("CSL_DBG"));
    QCOMPARE(Errors.filter("Unable to execute the udevadm info command").size(), 1);
    // One call for each of the five fields: manufacturer, product, version, serial number and SKU.
    QCOMPARE(Errors.filter("Unable to execute the dmidecode command").size(), 5);
    for (char const *Message :
         {"Unable to retrieve the manufacturer name", "Unable to retrieve the Product name",
          "Unable to retrieve the version", "Unable to retrieve the serial number", "Unable to retrieve the SkuNumber"})
        QCOMPARE(Errors.filter(Message).size(), 1);
    QVERIFY(DrxTest::ReadFile("bare.json").contains("    \"PSU\": [\n    ],\n"));

    // Cards: two input cards, boards of the second, unknown cards sharing one array.
    xDEV_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 11, {});
    // Plugs a card into a slot. The slot is the position in the device and differs from the index
    // that the file gives the card.
    auto Card = [](int Slot, int Type, unsigned int Serial) {
        SetFactory(xCARD_IS_PLUG_Desc, true, {Slot});
        xCARD_TYPE_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, Type, {Slot});
        xCARD_SERIAL_NUM_Desc->SetVarUnsigned(VAR_EVT_SRC_FACTORY, Serial, {Slot});
    };
    // Plugs a board at a position of a slot, whether or not the slot has a card.
    auto Board = [](int Slot, int Position, int Type) {
        SetFactory(xCARD_FEBE_IS_PLUG_Desc, true, {Slot, Position});
        xCARD_FEBE_TYPE_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, Type, {Slot, Position});
    };
    // Slots 1 and 3 become the indexes 1 and 2, counted within their type. Serial numbers are
    // filled up to five digits, 42 giving 00042, and longer ones are kept whole.
    Card(1, 2, 42);
    Card(3, 2, 1234567);
    Board(3, 0, 3);
    Board(3, 1, 3);
    // Unknown cards and their boards share one array, and a card's number follows from the entries
    // already in it. Slot 5 is 1, its board 1-1 takes the second place, and slot 7 becomes 3.
    Card(5, 0, 1);
    Board(5, 0, 0);
    Card(7, 0, 2);
    // A board of an unplugged card is not looked at.
    Board(9, 0, 3);
    Card(0, 1, 9);
    Board(0, 0, 9);
    // Units 0 and 2 are present and get the indexes 1 and 2: present units are counted, and the
    // unit number is not used.
    for (int Unit : {0, 2})
        SetFactory(xPSU_UNIT_PRESENCE_Desc, true, {Unit});
    // Unit 2 is present without valid information, so its entry has no serial at all.
    SetFactory(xPSU_UNIT_INFO_VALID_Desc, true, {0});
    xPSU_UNIT_INFO_MODEL_Desc->SetString(VAR_EVT_SRC_FACTORY, "PS-1", {0});
    xPSU_UNIT_INFO_SERIAL_Desc->SetString(VAR_EVT_SRC_FACTORY, "S77", {0});
    // The file replaces an existing one.
    DrxTest::WriteFile("cards.json", QByteArray(100000, 'x'));
    QVERIFY(Config.CreateConfigurationFile("cards.json"));
    QJsonObject const Cards = ReadJson("cards.json");
    // Gives "index:serial" for each entry. A missing serial and an empty one look alike here,
    // which is why the second PSU is also checked for the key.
    auto Indexes = [&Cards](char const *Key) {
        QStringList Found;
        for (QJsonValue const Entry : Cards.value(Key).toArray())
            Found << Entry.toObject().value("index").toString() + ":" + Entry.toObject().value("serial").toString();
        return Found;
    };
    QCOMPARE(Cards.value("name").toString(), QString("PLN_BRISA"));
    QCOMPARE(Indexes("CSL_IN"), QStringList({"1:00042", "2:1234567"}));
    // Boards are numbered by their card and their position counted from 1: the second input card,
    // positions 0 and 1, gives 2-1 and 2-2.
    QCOMPARE(Indexes("CSL_FE_HDMI"), QStringList({"2-1:00000", "2-2:00000"}));
    QCOMPARE(Indexes("CSL_UNKNOWN"), QStringList({"1:00001", "1-1:00000", "3:00002"}));
    QCOMPARE(Indexes("PSU"), QStringList({"1:PS-1 S77", "2:"}));
    QVERIFY(!Cards.value("PSU").toArray().at(1).toObject().contains("serial"));
    QCOMPARE(Cards.value("CSL_IN").toArray().first().toObject().keys(),
             QStringList({"date_code", "index", "name", "ref", "serial"}));
    QCOMPARE(Cards.value("CSL_IN").toArray().first().toObject().value("name").toString(), QString("CSL_IN"));
    // Board 0 of slot 0 plugged: a second SSD named after its type.
    QCOMPARE(Indexes("SSD"), QStringList({"1:", "2:"}));
    QCOMPARE(Cards.value("SSD").toArray().at(1).toObject().value("name").toString(), QString("MOC_HDMI_SSD"));

    // A folder that does not exist: false, traced, the queries still ran.
    Errors = DrxTest::ErrorTraces([&] { Written = Config.CreateConfigurationFile("missing/file.json"); });
    QVERIFY(!Written);
    QCOMPARE(Errors.filter("Failed to Open file for writing: missing/file.json").size(), 1);
    // The five failures are traced again, so the hardware was queried although the file could not
    // be written.
    QCOMPARE(Errors.filter("Unable to execute the dmidecode command").size(), 5);
    ResetHardware();
}

void TestDeviceConfig::hardwareQueries()
{
    SessionFolder S;
    ResetHardware();
    CLASS_DEVICE_CONFIG Config;
    AddFakeHardwareTools(S.Tools());
    QStringList Errors = DrxTest::ErrorTraces([&] { QVERIFY(Config.CreateConfigurationFile("tools.json")); });
    QJsonObject Tools = ReadJson("tools.json");
    // The disk's identity is split at "_" into the part number and the serial number. Further down
    // an identity without it leaves both empty.
    QCOMPARE(Tools.value("SSD").toArray().at(0).toObject().value("serial").toString(),
             QString("P/N: SSDMODEL ; S/N: SER123"));
    QCOMPARE(
        Tools.value("CXP").toArray().at(0).toObject().value("serial").toString(),
        QString("CXP Manufacturer: Example Corp ;  CXP Product Name: CXP 9  ; CXP Version: beta ;  CXP S/N: SN42 ; "
                "SKU Number: SKU-7"));
    // With each query answered, nothing at all is traced.
    QVERIFY(Errors.isEmpty());

    // No SKU line, and an identity without "_".
    S.Tools().AddScript("dmidecode", "printf '\\tManufacturer: M\\n\\tProduct Name: P\\n'\n");
    S.Tools().AddScript("udevadm", "printf 'E: ID_SERIAL=NOUNDERSCORE\\n'\n");
    Errors = DrxTest::ErrorTraces([&] { QVERIFY(Config.CreateConfigurationFile("partial.json")); });
    Tools = ReadJson("partial.json");
    QCOMPARE(Tools.value("SSD").toArray().at(0).toObject().value("serial").toString(), QString("P/N:  ; S/N: "));
    // Fields that the tool does not give stay empty while the labels around them remain, so the
    // text keeps its shape.
    QCOMPARE(Tools.value("CXP").toArray().at(0).toObject().value("serial").toString(),
             QString("CXP Manufacturer: M ;  CXP Product Name: P  ; CXP Version:  ;  CXP S/N:  ; SKU Number: "));
    // Just the missing SKU line is reported here; the manufacturer was found.
    QCOMPARE(Errors.filter("Unable to execute the grep command : grep \"SKU Number\"").size(), 1);
    QCOMPARE(Errors.filter("Unable to retrieve the SkuNumber").size(), 1);
    QCOMPARE(Errors.filter("Unable to retrieve the manufacturer name").size(), 0);
    // A filter that matches nothing fails: the SSD identity stays empty.
    S.Tools().AddScript("udevadm", "printf 'E: DEVNAME=/dev/sda\\n'\n");
    Errors = DrxTest::ErrorTraces([&] { QVERIFY(Config.CreateConfigurationFile("nomatch.json")); });
    // Wholly empty, unlike the "P/N:  ; S/N: " of an identity that was found but could not be
    // split.
    QCOMPARE(ReadJson("nomatch.json").value("SSD").toArray().at(0).toObject().value("serial").toString(), QString());
    // The end of the message is part of the pattern, so the SKU query's similar trace, which goes
    // on with its own command, is not counted.
    QCOMPARE(Errors.filter(QRegularExpression("GetSSDInformations\\(\\) Line \\d+ Unable to execute the grep command$"))
                 .size(),
             1);
}

void TestDeviceConfig::hardwareExportRequest()
{
    SessionFolder S;
    EnvironmentGuard G;
    T_MANAGER M;
    // Calls the slot directly, so the status returned is the one the request ended with.
    auto Request = [&M](QString const &Path, bool Value = true) {
        xHARDWARE_EXPORT_PATH_Desc->SetString(VAR_EVT_SRC_FACTORY, Path, {});
        M.Config.SLOT_ExportHardwareInfoRequest(xHARDWARE_EXPORT_REQUEST_Desc, PROTOCOL, 0, Value);
        return Signed(xHARDWARE_EXPORT_STATUS_Desc);
    };
    QString const Name = "CSL__" + STAMP + ".json";
    QCOMPARE(Request(""), 2);
    QCOMPARE(Text(xHARDWARE_EXPORT_FILENAME_Desc), Name);
    QVERIFY(ReadJson(BUNDLE + Name).contains("CXP"));
    // A false write leaves the status; a missing folder gives 3 and keeps the name.
    xHARDWARE_EXPORT_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 0, {});
    QCOMPARE(Request("", false), 0);
    // The time moves on, so a failed request that set the file name would show in the comparison
    // below.
    M.Now = WHEN.addSecs(1);
    QCOMPARE(Request("nosuch"), 3);
    // A path that leads out of the session's folders gives the same status as a missing folder.
    QCOMPARE(Request("../.."), 3);
    QCOMPARE(Text(xHARDWARE_EXPORT_FILENAME_Desc), Name);
    // A new file outside the session folder is written; an existing one there is not replaced.
    QTemporaryDir Outside;
    QCOMPARE(Request(Outside.path()), 2);
    // The name now carries 14_05_10, one second after the first file.
    QString const Written = Outside.filePath(Text(xHARDWARE_EXPORT_FILENAME_Desc));
    QVERIFY(ReadJson(Written).contains("SSD"));
    DrxTest::WriteFile(Written, "theirs");
    // The clock has not moved, so the request wants the same name again. It is refused, and no
    // numbered name is tried.
    QCOMPARE(Request(Outside.path()), 3);
    QCOMPARE(DrxTest::ReadFile(Written), QByteArray("theirs"));
    // Inside the session folder the same name is replaced.
    DrxTest::WriteFile(BUNDLE + "CSL__2025_03_02_14_05_10.json", "old");
    QCOMPARE(Request(""), 2);
    // The old content is gone and the name is unchanged. Archives behave differently in this
    // folder: there a taken name gets a number.
    QVERIFY(ReadJson(BUNDLE + "CSL__2025_03_02_14_05_10.json").contains("SSD"));
}

DRX_TEST(TestDeviceConfig)
#include "tst_device_config.moc"
