// Applying an extracted archive to the device: progress by step, the write of
// one variable (revision, write source, persistence, index shapes), the
// web-application settings swap and the EDID stores.
#include "archive_fixture.h"
#include "drxdevice.h"
#include "drxtest.h"
#include "drxtraces.h"

#include "DEVICE_SERIALIZER/SERIALIZER_ImportFct.h"
#include "QT_UTILS/UTILS_Durability.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsHelpers.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Flags.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMutex>
#include <QPointer>

#include <cerrno>

using namespace ArchiveTest;

namespace
{
// A free-standing copy of Live with some JSON fields replaced, on Indexes.
CLASS_VARS *Copy(CLASS_VARS *Live, QJsonObject const &Changes = QJsonObject(),
                 QHash<QString, CLASS_VARS_INDEX const *> const *Indexes = &IDX_HashTable)
{
    // A null value in Changes removes the field, which is how the tests drop "MemObj"; other
    // values replace or add it. The index name is resolved in Indexes, so a caller can give the
    // copy another shape under the same name. The caller receives a plain pointer and has to hand
    // it on or delete it.
    QJsonObject Json = Live->ToJson();
    for (auto It = Changes.begin(); It != Changes.end(); ++It)
        if (It.value().isNull())
            Json.remove(It.key());
        else
            Json.insert(It.key(), It.value());
    return CreateVarFromJson(Json, Indexes, &ENUM_HashTable);
}

// Builds the module selection for ImportData. Bits must lie between 0 and 18, as the array does
// not grow.
QBitArray Mask(std::initializer_list<int> Bits)
{
    QBitArray Result(19);
    for (int Bit : Bits)
        Result.setBit(Bit);
    return Result;
}

// Pauses and clock of the import replaced for the object's life.
struct T_CLOCK
{
    // The environment is saved before its functions are replaced. The lambdas hold this object's
    // address, so it must not be copied or moved while they are installed.
    T_CLOCK() : Saved(SERIALIZER_ImportEnvironment())
    {
        SERIALIZER_ImportEnvironment().Sleep = [this](unsigned long Ms) {
            Sleeps << Ms;
            // A pause moves the clock on by its own length, so waiting loops reach their time
            // limit without the test really waiting.
            Now += qint64(Ms);
        };
        SERIALIZER_ImportEnvironment().ElapsedMs = [this] { return Now; };
    }
    // Without this, the global environment would keep lambdas that point to a destroyed object.
    ~T_CLOCK() { SERIALIZER_ImportEnvironment() = Saved; }
    T_SERIALIZER_IMPORT_ENVIRONMENT Saved;
    QList<unsigned long> Sleeps;
    // Starts away from zero, so a time span comes from the difference of two readings and not from
    // one reading.
    qint64 Now = 1000;
};

int Progress()
{
    return xCFG_IMPORT_LOAD_TO_DEVICE_PROGRESS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {});
}
}

class TestImportData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { StartCatalogue(); }
    void emptySelection();
    void variableWrites_data();
    void variableWrites();
    void otherShape();
    void webAppSettings();
    void inputEdids();
};

// Runs an import with no module selected. The progress must still pass through all its steps, and
// the two lists must be emptied and the archived variable deleted, although nothing is written to
// the device.
void TestImportData::emptySelection()
{
    SessionFolder S;
    T_CLOCK Clock;
    xCFG_IMPORT_LOAD_TO_DEVICE_PROGRESS_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 5, {});
    // With an empty version the compatibility check reports one error, which the test counts
    // below. The import still succeeds.
    xCFG_IMPORT_EXTRACTED_VERSION_Desc->SetString(VAR_EVT_SRC_INTERNAL, "", {});
    QList<int> Written;
    QMetaObject::Connection const C =
        connect(xCFG_IMPORT_LOAD_TO_DEVICE_PROGRESS_Desc, &CLASS_VARS::SIGNAL_NewValueEvent,
                [&Written](CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant Value) { Written << Value.toInt(); });
    // A QPointer turns null when its object is deleted, which lets the test see that the import
    // has destroyed the archived variable.
    QPointer<CLASS_VARS> Archived = Copy(xINT_PROC_HDR_NIT_LEVEL_Desc);
    // The two lists run in parallel: the archived variable at a position belongs to the live
    // variable at the same position in Paired.
    QList<CLASS_VARS *> Imported{Archived.data()};
    QList<CLASS_VARS *> Paired{xINT_PROC_HDR_NIT_LEVEL_Desc};
    QStringList Errors;
    Errors = DrxTest::ErrorTraces([&] {
        QVERIFY(SERIALIZER_ImportFct_ImportData("D/", QBitArray(19), &Imported, &Paired, VAR_EVT_SRC_INTERNAL));
    });
    // The lambda writes to the local list, so it must be disconnected before that list goes out of
    // scope.
    disconnect(C);
    // Three fixed steps, then 15 steps of 4: 34, 38 and so on up to 30 + 4 * 15 = 90.
    QList<int> Expected{15, 20, 30};
    for (int Step = 1; Step <= 15; ++Step)
        Expected << 30 + 4 * Step;
    QCOMPARE(Written, Expected);
    QCOMPARE(Errors.filter("Unable to do compatibility check because the extracted version is empty").size(), 1);
    QVERIFY(Imported.isEmpty());
    QVERIFY(Paired.isEmpty());
    QVERIFY(Archived.isNull());
    QCOMPARE(Clock.Sleeps, QList<unsigned long>());
}

void TestImportData::variableWrites_data()
{
    // "source" is the write source the live variable must signal. It is empty in the rows where
    // nothing may be written.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("source");
    QTest::newRow("same revision and shape, EXTERN only") << "extern" << true << "EXTERN";
    QTest::newRow("INTERNAL and EXTERN allowed") << "internal" << true << "INTERNAL";
    QTest::newRow("other revision") << "revision" << false << "";
    QTest::newRow("one index dimension more") << "rank" << false << "";
    QTest::newRow("not persistent, GENERAL") << "volatile" << false << "";
    QTest::newRow("not persistent, INPUT_EDID") << "edid" << true << "EXTERN";
    QTest::newRow("no write access") << "noaccess" << false << "";
}

void TestImportData::variableWrites()
{
    QFETCH(QString, kind);
    QFETCH(bool, written);
    QFETCH(QString, source);
    SessionFolder S;
    T_CLOCK Clock;
    // The default case is a variable without an index, so At stays empty and module 0 is enough.
    // The branches below replace what their kind needs.
    CLASS_VARS *Live = xINT_PROC_HDR_NIT_LEVEL_Desc;
    QBitArray Modules = Mask({0});
    std::vector<int> At;
    QVariant Value = 7;
    std::unique_ptr<CLASS_VARS> Own;
    if (kind == "internal")
    {
        // This variable accepts both INTERNAL and EXTERN writes, and INTERNAL is the one expected.
        // Entry 4 is input 4.
        Live = xIN_CONFIG_CAPABILITY_Desc;
        Modules = Mask({3});
        At = {4};
        Value = 2;
    }
    else if (kind == "volatile" || kind == "edid" || kind == "noaccess")
    {
        // The null "MemObj" removes the persistence of the copy. The category then decides:
        // GENERAL is skipped and INPUT_EDID is still written. "noaccess" uses INPUT_EDID as well,
        // so that it gets past this rule and fails on the write access alone.
        QJsonObject Changes{{"MemObj", QJsonValue()}, {"ExportCat", kind == "volatile" ? "GENERAL" : "INPUT_EDID"}};
        // No source may write it.
        if (kind == "noaccess")
            Changes.insert("Flag", int(VAR_FLAG_COMPARE));
        Own.reset(Copy(xINT_PROC_HDR_NIT_LEVEL_Desc, Changes));
        // Own keeps the variable alive to the end of the test, while Live is used in the same way
        // as for the catalogue's variables.
        Live = Own.get();
        // Both categories are selected, so a variable that is not written was not left out for its
        // module.
        Modules = Mask({0, 4});
    }
    // Done before connecting, so the reset does not appear among the recorded sources, and the
    // later comparison starts from the default.
    Live->ResetVar(VAR_EVT_SRC_FACTORY);
    QJsonObject Changes;
    if (kind == "revision")
        Changes.insert("Rev", int(Live->GetVarRevision()) + 1);
    // Live has no index, so IDX_INPUT gives the archived copy one dimension more. Its value is
    // then stored at {0}.
    if (kind == "rank")
        Changes.insert("IndexName", "IDX_INPUT");
    // Handed over to the import through the list; the import deletes it, so the test must not
    // touch it afterwards.
    CLASS_VARS *Archived = Copy(Live, Changes);
    QVERIFY(Archived != nullptr && Archived->IsValid());
    Archived->Set(VAR_EVT_SRC_FACTORY, Value, kind == "rank" ? std::vector<int>{0} : At);
    QStringList Sources;
    QMetaObject::Connection const C =
        connect(Live, &CLASS_VARS::SIGNAL_NewValueEvent,
                [&Sources](CLASS_VARS *, T_VAR_EVT_SRC Src, SDWord, QVariant) { Sources << Src.value(0); });
    QList<CLASS_VARS *> Imported{Archived};
    QList<CLASS_VARS *> Paired{Live};
    QStringList const Errors = DrxTest::ErrorTraces(
        [&] { SERIALIZER_ImportFct_ImportData("D/", Modules, &Imported, &Paired, VAR_EVT_SRC_INTERNAL); });
    disconnect(C);
    // One comparison covers both outcomes: the archived value has arrived, or the live value still
    // differs from it.
    QCOMPARE(Live->Get(VAR_EVT_SRC_INTERNAL, At) == Value, written);
    if (written)
        QCOMPARE(Sources, QStringList{source});
    // One pause per variable that has an archived counterpart, written or not.
    QCOMPARE(Clock.Sleeps.count(10ul), kind == "volatile" ? 0 : 1);
    // The copy keeps the name of the variable it was made from, so the trace carries the
    // catalogue's name for Own too.
    QCOMPARE(Errors.filter("No write access for xINT_PROC_HDR_NIT_LEVEL").size(), kind == "noaccess" ? 1 : 0);
    Live->ResetVar(VAR_EVT_SRC_FACTORY);
}

void TestImportData::otherShape()
{
    SessionFolder S;
    T_CLOCK Clock;
    // An older bank layout: 24 widgets per slot.
    CLASS_VARS_DIM const Widgets("DIM_MTVW_WIDGET", 0, 23, nullptr, 1);
    // The index points to Widgets and the table to Older, so these locals have to outlive the
    // archived variable that is built on them.
    CLASS_VARS_INDEX const Older("IDX_MTVW_BANK_WIDGET", {DIM_MONITORING_BANK_SLOT_Desc, &Widgets}, 1);
    // The older index is registered under the current name, so the unchanged "IndexName" in the
    // JSON leads to the layout with 24 widgets.
    QHash<QString, CLASS_VARS_INDEX const *> const Table{{"IDX_MTVW_BANK_WIDGET", &Older}};
    CLASS_VARS_SIGNED<int> *Live = xMTVW_BANK_WIDGET_POSH_Desc;
    Live->ResetVar(VAR_EVT_SRC_FACTORY);
    CLASS_VARS *Archived = Copy(Live, QJsonObject(), &Table);
    // Written after the copy was taken, so the 111 exists in the live variable alone and must be
    // gone after the import.
    Live->LinearSetVarSigned(VAR_EVT_SRC_FACTORY, 111, 10);
    QVERIFY(Archived != nullptr && Archived->IsValid());
    QCOMPARE(Archived->GetItemCount(), 50 * 24);
    // In the archived variable this is flat position 2 * 24 + 5 = 53, in the live one 2 * 64 + 5 =
    // 133. The import has to match entries by their indexes; copying by flat position would put
    // the 300 in the wrong slot.
    Archived->Set(VAR_EVT_SRC_FACTORY, 300, {2, 5});
    QList<CLASS_VARS *> Imported{Archived};
    QList<CLASS_VARS *> Paired{Live};
    DrxTest::ErrorTraces(
        [&] { SERIALIZER_ImportFct_ImportData("D/", Mask({11}), &Imported, &Paired, VAR_EVT_SRC_INTERNAL); });
    QCOMPARE(Live->GetVarSigned(VAR_EVT_SRC_INTERNAL, {2, 5}), 300);
    // Reset first: what the archive does not cover holds the default.
    QCOMPARE(Live->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 10), Live->LinearGetVarSignedDefaultValue(10));
    Live->ResetVar(VAR_EVT_SRC_FACTORY);
}

void TestImportData::webAppSettings()
{
    SessionFolder S;
    T_CLOCK Clock;
    DrxTest::WriteFile("QV_USER_INTERNAL/WebApp/old.json", "old");
    DrxTest::WriteFile("D/WebApp/new.json", "new");
    DrxTest::WriteFile("D/WebApp/sub/deep.json", "deep");
    QList<CLASS_VARS *> None;
    QList<CLASS_VARS *> NonePaired;
    QVERIFY(SERIALIZER_ImportFct_ImportData("D/", Mask({13}), &None, &NonePaired, VAR_EVT_SRC_INTERNAL));
    // old.json is gone: the archived folder replaces the settings as a whole and is not merged
    // into them.
    QCOMPARE(QDir("QV_USER_INTERNAL/WebApp").entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
             QStringList({"new.json", "sub"}));
    QCOMPARE(DrxTest::ReadFile("QV_USER_INTERNAL/WebApp/sub/deep.json"), QByteArray("deep"));
    // Neither the incoming copy nor the previous settings may be left beside the folder.
    QCOMPARE(QDir("QV_USER_INTERNAL").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"WebApp"}));

    // A copy that fails keeps the settings in place.
    QDir().mkpath("elsewhere");
    // A link to a folder inside the archive makes the copy fail. The target is absolute because a
    // relative one would be resolved from the folder that holds the link.
    QVERIFY(QFile::link(QDir::current().absoluteFilePath("elsewhere"), "D/WebApp/loop"));
    QStringList Errors;
    Errors = DrxTest::ErrorTraces(
        [&] { QVERIFY(!SERIALIZER_ImportFct_ImportData("D/", Mask({13}), &None, &NonePaired, VAR_EVT_SRC_INTERNAL)); });
    QCOMPARE(Errors.filter("Cannot copy the web application settings, previous settings kept").size(), 1);
    // Still the result of the first import, so the failed copy has changed nothing in the settings
    // in use.
    QCOMPARE(QDir("QV_USER_INTERNAL/WebApp").entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
             QStringList({"new.json", "sub"}));
    QCOMPARE(QDir("QV_USER_INTERNAL").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"WebApp"}));

    // The copy is synced whole before it takes their place, and that place
    // before the previous settings go; a disk that cannot store the copy
    // keeps them.
    QVERIFY(QFile::remove("D/WebApp/loop"));
    // The links in /proc/self/fd give resolved paths, so the path they are compared with has to be
    // resolved too.
    QString const Banks = QFileInfo("QV_USER_INTERNAL").canonicalFilePath();
    // The failing run comes first: it must leave "new" from the earlier import in place, and the
    // second run then replaces it with "newer".
    for (int Error : {EIO, 0})
    {
        DrxTest::WriteFile("D/WebApp/new.json", Error != 0 ? "refused" : "newer");
        // From the threads that sync, where each file is synced on its own.
        QMutex Lock;
        QStringList Seen;
        UTILS_SetSyncCallForTests([&](int Fd, bool) {
            QString const Path = QFile::symLinkTarget(QString("/proc/self/fd/%1").arg(Fd));
            QMutexLocker const Locker(&Lock);
            if (Path == Banks + "/WebApp.incoming" || Path.startsWith(Banks + "/WebApp.incoming/"))
            {
                // The copy causes a varying number of syncs, one after the other. They are
                // recorded as a single "copy", so the expected sequence does not depend on the
                // number of files.
                if (Seen.isEmpty() || Seen.last() != "copy")
                    Seen << "copy";
                return Error;
            }
            // A sync of the parent folder makes the rename durable. Whether the previous settings
            // still exist at this moment shows that they are removed after it and not before.
            if (Path == Banks)
                Seen << (QFileInfo::exists("QV_USER_INTERNAL/WebApp.previous") ? "place, previous kept" : "place");
            return 0;
        });
        bool Done = false;
        Errors = DrxTest::ErrorTraces([&] {
            Done = SERIALIZER_ImportFct_ImportData("D/", Mask({13}), &None, &NonePaired, VAR_EVT_SRC_INTERNAL);
        });
        // The installed function refers to locals of this pass, so it has to be taken out before
        // they go out of scope.
        UTILS_SetSyncCallForTests(nullptr);
        QCOMPARE(Done, Error == 0);
        // After a refused sync the sequence ends with the copy; the parent folder is never synced,
        // as nothing was put in place.
        QCOMPARE(Seen, Error != 0 ? QStringList({"copy"}) : QStringList({"copy", "place, previous kept"}));
        QCOMPARE(DrxTest::ReadFile("QV_USER_INTERNAL/WebApp/new.json"), QByteArray(Error != 0 ? "new" : "newer"));
        QCOMPARE(Errors.filter("Cannot store the web application settings, previous settings kept").size(),
                 Error != 0 ? 1 : 0);
        QCOMPARE(QDir("QV_USER_INTERNAL").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"WebApp"}));
    }
}

void TestImportData::inputEdids()
{
    SessionFolder S;
    T_CLOCK Clock;
    // The default supplies the right length; the fill makes the content recognisable. If it were
    // empty, the comparisons below could not tell a stored EDID from none.
    QByteArray Edid = xEDID_IN_DATA_EXPORT_Desc->LinearGetDefaultValue(0).toByteArray();
    Edid.fill('\x11');
    QVERIFY(!Edid.isEmpty());
    for (int Input : {0, 1})
    {
        // The indexes are input and plug. Both inputs start out the same, with an EDID available
        // and no store requested, so the plug type is the one difference between them.
        std::vector<int> const At{Input, 0};
        xEDID_IN_AVAILABLE_Desc->SetBool(VAR_EVT_SRC_FACTORY, true, At);
        xEDID_IN_DATA_EXPORT_Desc->SetByteArray(VAR_EVT_SRC_FACTORY, Edid, At);
        xEDID_IN_DATA_EXPORT_SIZE_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 1, At);
        xEDID_IN_STORE_Desc->SetBool(VAR_EVT_SRC_FACTORY, false, At);
        xEDID_IN_DATA_STORE_Desc->ResetVar(VAR_EVT_SRC_FACTORY);
    }
    int const Plug = xIN_PLUG_TYPE_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {0, 0});
    xEDID_IN_PLUG_TYPE_EXPORT_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, Plug, {0, 0});
    // Input 1's plug type changed since the export: it keeps its EDID.
    xEDID_IN_PLUG_TYPE_EXPORT_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, Plug == 0 ? 1 : 0, {1, 0});
    // Nothing clears the busy flag during the test, so the wait for input 0 has to end in its
    // timeout.
    xEDID_IN_BUSY_Desc->SetBool(VAR_EVT_SRC_FACTORY, true, {0, 0});
    xCFG_IMPORT_LOAD_TO_DEVICE_PROGRESS_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 5, {});
    QList<CLASS_VARS *> None;
    QList<CLASS_VARS *> NonePaired;
    QStringList Errors;
    // The import returns false because of the timeout, although the data and the store request for
    // input 0 were written, as the next checks show.
    Errors = DrxTest::ErrorTraces(
        [&] { QVERIFY(!SERIALIZER_ImportFct_ImportData("D/", Mask({4}), &None, &NonePaired, VAR_EVT_SRC_INTERNAL)); });
    QCOMPARE(xEDID_IN_DATA_STORE_Desc->GetByteArray(VAR_EVT_SRC_INTERNAL, {0, 0}), Edid);
    QVERIFY(xEDID_IN_STORE_Desc->GetBool(VAR_EVT_SRC_INTERNAL, {0, 0}));
    QVERIFY(xEDID_IN_DATA_STORE_Desc->GetByteArray(VAR_EVT_SRC_INTERNAL, {1, 0}) != Edid);
    QVERIFY(!xEDID_IN_STORE_Desc->GetBool(VAR_EVT_SRC_INTERNAL, {1, 0}));
    QCOMPARE(Progress(), 95);
    // Polled every 250 ms for just over 5000 ms, then reported once.
    QCOMPARE(Clock.Sleeps.count(250ul), 21);
    QCOMPARE(Errors.filter("Timeout for writing Edid In:0 Plug:0").size(), 1);
    // The variable is global, so the flag is cleared again for whatever runs afterwards.
    xEDID_IN_BUSY_Desc->SetBool(VAR_EVT_SRC_FACTORY, false, {0, 0});
}

DRX_TEST(TestImportData)
#include "tst_import_data.moc"
