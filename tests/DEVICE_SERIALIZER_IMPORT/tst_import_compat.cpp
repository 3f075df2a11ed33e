// Translations of values written by older versions: the version table and
// its three steps (preset bank move, format helpers, still rescale modes), the
// module-selected form used by the import, and the recall hook per identifier.
#include "archive_fixture.h"
#include "drxtest.h"
#include "drxtraces.h"

#include "DEVICE_SERIALIZER/SERIALIZER_Helpers_Compat.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsHelpers.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include <QJsonObject>

#include <memory>

using namespace ArchiveTest;

namespace
{
// Lists the live variables these tests write to or that the translations change, so that ResetAll
// can return them to their defaults. The order matters at the front:
// presetBankMoveOfEachVariable_data takes the first seven entries as the preset-bank variables and
// pairs them by position with its own value table. New variables therefore go after the seventh
// entry.
QList<CLASS_VARS *> TouchedVars()
{
    return {xMTVW_BANK_WIDGET_ENABLE_Desc,
            xMTVW_BANK_WIDGET_SHOW_OSD_Desc,
            xMTVW_BANK_WIDGET_SOURCE_Desc,
            xMTVW_BANK_WIDGET_POSH_Desc,
            xMTVW_BANK_WIDGET_POSV_Desc,
            xMTVW_BANK_WIDGET_SIZEH_Desc,
            xMTVW_BANK_WIDGET_SIZEV_Desc,
            xIN_CONFIG_CAPABILITY_Desc,
            xIN_CONFIG_HELPER_FORMAT_Desc,
            xIN_PRECONFIG_HELPER_FORMAT_Desc,
            xSTILL_SLOT_RESCALE_MODE_Desc,
            xSTILL_SLOT_CONFIG_CAPABILITY_Desc,
            xSTILL_SLOT_CONFIG_HELPER_FORMAT_Desc,
            xSTILL_SLOT_PRECONFIG_HELPER_FORMAT_Desc,
            xOUT_CMD_FORMAT_MODE_Desc,
            xOUT_CMD_MASTER_FORMAT_Desc,
            xOUT_CMD_INTERNAL_FORMAT_Desc,
            xOUT_CMD_MASTER_RATE_Desc,
            xCONFIGOUTPUT_HELPER_FORMAT_MODE_Desc,
            xCONFIGOUTPUT_HELPER_FORMAT_Desc,
            xCONFIGOUTPUT_HELPER_RATE_Desc,
            xPREOUTPUT_HELPER_FORMAT_MODE_Desc,
            xPREOUTPUT_HELPER_FORMAT_Desc,
            xPREOUTPUT_HELPER_RATE_Desc,
            xOUT_SLICE_AOI_MODE_Desc,
            xOUT_SLICE_AOI_CUSTOM_WIDTH_H_Desc,
            xSTILL_SLOT_SOURCE_Desc,
            xSTILL_SLOT_MODE_Desc,
            xMTVW_WIDGET_SHOW_OSD_Desc,
            xMTVW_WIDGET_SOURCE_Desc};
}

// The live variables are global, so what one test writes would be seen by the next. Writing the
// defaults back does not undo a changed default: after ApplyDefaultFunction, ResetVar restores the
// new ones.
void ResetAll()
{
    for (CLASS_VARS *Var : TouchedVars())
        Var->ResetVar(VAR_EVT_SRC_FACTORY);
}

// Reads by flat position. For a preset-bank variable in the current layout this is slot * 64 +
// widget, counted from 0, so slot 2's widget 0 is at 64.
int Signed(CLASS_VARS_SIGNED<int> *Var, int Position)
{
    return Var->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, Position);
}

// A stored copy of Live as a bank or an archive holds it: definition version
// Ver, on the index IndexName (Live's own when empty).
std::unique_ptr<CLASS_VARS> Stored(CLASS_VARS *Live, int Ver, QString const &IndexName = QString(),
                                   bool ZeroMin = false)
{
    // The copy goes through JSON, so the fields an older version would have stored differently can
    // be edited before the variable is built. Live itself is not changed.
    QJsonObject Json = Live->ToJson();
    Json.insert("Ver", Ver);
    if (ZeroMin)
    {
        // toObject() returns a copy, so the edited item has to be inserted again below. A minimum
        // and default of 0 let the copy hold a 0 that the live definition may refuse.
        QJsonObject Item = Json.value("ItemObj").toObject();
        Item.insert("Min", 0);
        Item.insert("SingleDefault", 0);
        Json.insert("ItemObj", Item);
    }
    // The name is looked up in IDX_HashTable when the variable is built, so it also sets the
    // number of entries: IDX_OUTPUT gives 24 and IDX_STILL gives 48.
    if (!IndexName.isEmpty())
        Json.insert("IndexName", IndexName);
    // The result is null when the variable cannot be built or is not valid. Callers check this
    // with QVERIFY before using it.
    std::unique_ptr<CLASS_VARS> Var(CreateVarFromJson(Json, &IDX_HashTable, &ENUM_HashTable));
    if (Var && !Var->IsValid())
        Var.reset();
    return Var;
}

// Keeps the order of the list, so a comparison with the expected names also checks the order in
// which the hook reported them.
QStringList Names(QList<CLASS_VARS *> const &Vars)
{
    QStringList Result;
    for (CLASS_VARS *Var : Vars)
        Result << Var->GetVarName();
    return Result;
}
}

// All tests work on the same global variables, with ResetAll run before and after each one. Qt
// Test runs the slots in the order they are declared, so presetBankMovePerPositionDefaults has to
// stay the last one: the reset cannot take back the defaults it installs.
class TestImportCompat : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { StartCatalogue(); }
    void init() { ResetAll(); }
    void cleanup() { ResetAll(); }
    void versions_data();
    void versions();
    void presetBankMove();
    void presetBankMoveOfEachVariable_data();
    void presetBankMoveOfEachVariable();
    void outputHelpers();
    void rescaleModeChangedOnce();
    void selectedModulesOnly();
    void recallHook_data();
    void recallHook();
    void recallWidgetLayout();
    // Last: gives a variable per-position defaults for the rest of the run.
    void presetBankMovePerPositionDefaults();
};

// The two flags mark where each translation stops. The bank move applies to 1.0 up to 1.1.x, the
// format helpers and rescale modes up to 1.2.x. A major number other than 1, or text that does not
// start with a number, applies neither.
void TestImportCompat::versions_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("bankMoved");
    QTest::addColumn<bool>("helpers");
    QTest::newRow("1") << "1" << true << true;
    QTest::newRow("1.0") << "1.0" << true << true;
    QTest::newRow("1.1.7") << "1.1.7" << true << true;
    QTest::newRow("01.01.00 (leading zeros)") << "01.01.00" << true << true;
    QTest::newRow("1.2") << "1.2" << false << true;
    QTest::newRow("1.2.5") << "1.2.5" << false << true;
    QTest::newRow("1.3") << "1.3" << false << false;
    QTest::newRow("2.0") << "2.0" << false << false;
    QTest::newRow("0.9") << "0.9" << false << false;
    QTest::newRow("text") << "v1.1" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TestImportCompat::versions()
{
    QFETCH(QString, version);
    QFETCH(bool, bankMoved);
    QFETCH(bool, helpers);
    // Position 24 is widget 0 of slot 2 with 24 widgets per slot. With 64 per slot the same widget
    // is at 64, which is where the check below looks for the 5.
    xMTVW_BANK_WIDGET_SOURCE_Desc->LinearSetVarSigned(VAR_EVT_SRC_FACTORY, 5, 24);
    // Input 3 gets capability 2, which the translation turns into helper format 17. Input 4 gets
    // capability 1, for which the helper must stay as it is.
    xIN_CONFIG_CAPABILITY_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 2, {3});
    xIN_CONFIG_CAPABILITY_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 1, {4});
    // Read before the translation runs, as the later check is for an unchanged value, not for a
    // fixed one.
    int const Helper4 = xIN_CONFIG_HELPER_FORMAT_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {4});
    QStringList const Errors = DrxTest::ErrorTraces([&] { SERIALIZER_Helpers_CheckCompatBetweenVersion(version); });

    QCOMPARE(Signed(xMTVW_BANK_WIDGET_SOURCE_Desc, 64), bankMoved ? 5 : 0);
    QCOMPARE(Signed(xMTVW_BANK_WIDGET_SOURCE_Desc, 24), bankMoved ? 0 : 5);
    // Comparing the equality with the flag covers both outcomes: 17 when the helpers are
    // translated, and anything but 17 when they are not.
    QCOMPARE(xIN_CONFIG_HELPER_FORMAT_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {3}) == 17, helpers);
    QCOMPARE(xIN_PRECONFIG_HELPER_FORMAT_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {3}) == 17, helpers);
    // A capability other than 4K ("DUAL") leaves the helper alone.
    QCOMPARE(xIN_CONFIG_HELPER_FORMAT_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {4}), Helper4);
    // The first and last of the 48 still slots, so that a loop stopping early would show.
    for (int Slot : {0, 47})
        QCOMPARE(Signed(xSTILL_SLOT_RESCALE_MODE_Desc, Slot), helpers ? 1 : 0);
    // An empty version is reported once. The other rows must leave no error trace at all,
    // including "v1.1", which is passed over silently.
    if (version.isEmpty())
        QCOMPARE(Errors.filter("Unable to do compatibility check because the extracted version is empty").size(), 1);
    else
        QCOMPARE(Errors, QStringList());
}

void TestImportCompat::presetBankMove()
{
    // Slot 1 (positions 0 to 23) is the same in both layouts.
    for (int Position = 0; Position < 24; ++Position)
        xMTVW_BANK_WIDGET_POSH_Desc->LinearSetVarSigned(VAR_EVT_SRC_FACTORY, 100 + Position, Position);
    // The old position is slot * 24 + widget and the new one slot * 64 + widget, with slots
    // counted from 0. Slot 2, widget 0 therefore goes from 24 to 64.
    xMTVW_BANK_WIDGET_SOURCE_Desc->LinearSetVarSigned(VAR_EVT_SRC_FACTORY, 5, 24); // slot 2, widget 0
    xMTVW_BANK_WIDGET_ENABLE_Desc->LinearSetBool(VAR_EVT_SRC_FACTORY, true, 24);
    // The last entry of the old layout, 49 * 24 + 23 = 1199. It must arrive at 49 * 64 + 23 =
    // 3159, far beyond the end of the old range.
    xMTVW_BANK_WIDGET_SIZEV_Desc->LinearSetVarSigned(VAR_EVT_SRC_FACTORY, 400, 1199); // slot 50, widget 23
    SERIALIZER_Helpers_CheckCompatBetweenVersion("1.1");
    for (int Position = 0; Position < 24; ++Position)
        QCOMPARE(Signed(xMTVW_BANK_WIDGET_POSH_Desc, Position), 100 + Position);
    QCOMPARE(Signed(xMTVW_BANK_WIDGET_SOURCE_Desc, 64), 5);
    // Position 24 is now widget 24 of slot 1, which the old layout did not have, so it must fall
    // back to the default and not keep the 5.
    QCOMPARE(Signed(xMTVW_BANK_WIDGET_SOURCE_Desc, 24),
             xMTVW_BANK_WIDGET_SOURCE_Desc->LinearGetVarSignedDefaultValue(24));
    QVERIFY(xMTVW_BANK_WIDGET_ENABLE_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, 64));
    QVERIFY(!xMTVW_BANK_WIDGET_ENABLE_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, 24));
    QCOMPARE(Signed(xMTVW_BANK_WIDGET_SIZEV_Desc, 49 * 64 + 23), 400);
    // In the new layout 1199 = 18 * 64 + 47, a widget number above 23, so it holds its default
    // after the move.
    QCOMPARE(Signed(xMTVW_BANK_WIDGET_SIZEV_Desc, 1199),
             xMTVW_BANK_WIDGET_SIZEV_Desc->LinearGetVarSignedDefaultValue(1199));
    // The move is not idempotent: slot 2's widget 0, now at 64, is read as slot 3's widget 16.
    SERIALIZER_Helpers_CheckCompatBetweenVersion("1.1");
    // The second run splits 64 as 2 * 24 + 16 and moves the value to 2 * 64 + 16 = 144. The
    // translation must therefore run once per set of loaded values.
    QCOMPARE(Signed(xMTVW_BANK_WIDGET_SOURCE_Desc, 2 * 64 + 16), 5);
}

void TestImportCompat::presetBankMoveOfEachVariable_data()
{
    QTest::addColumn<int>("variable");
    QTest::addColumn<int>("value");
    QList<CLASS_VARS *> const Bank = TouchedVars().mid(0, 7);
    // One value per bank variable, in the order of TouchedVars: enable, show-OSD, source, the two
    // positions and the two sizes. Each has to differ from its variable's default, which the test
    // checks first.
    int const Values[] = {1, 1, 5, 7, 7, 200, 200};
    // The row carries the index in TouchedVars, as the test looks the variable up again by that
    // number.
    for (int Var = 0; Var < Bank.size(); ++Var)
        QTest::newRow(qPrintable(Bank.at(Var)->GetVarName())) << Var << Values[Var];
}

// One entry away from its default in one of the seven variables, every other
// position of all seven at its default (as after a first start), still moves.
void TestImportCompat::presetBankMoveOfEachVariable()
{
    QFETCH(int, variable);
    QFETCH(int, value);
    CLASS_VARS *const Var = TouchedVars().at(variable);
    // If the value were the default, the checks after the move would pass without anything having
    // moved.
    QVERIFY(Var->LinearGetDefaultValue(24).toInt() != value);
    // The QVariant setter is used because the seven variables do not share one value type. For the
    // same reason the result is compared through toInt(), where true reads as 1.
    Var->LinearSet(VAR_EVT_SRC_FACTORY, value, 24, QString()); // slot 2, widget 0
    SERIALIZER_Helpers_CheckCompatBetweenVersion("1.1");
    QCOMPARE(Var->LinearGetValue(VAR_EVT_SRC_INTERNAL, 64, QString()).toInt(), value);
    QCOMPARE(Var->LinearGetValue(VAR_EVT_SRC_INTERNAL, 24, QString()), Var->LinearGetDefaultValue(24));
}

void TestImportCompat::outputHelpers()
{
    // Outputs 2 and 3 get the same internal format 43 and master format 12 and differ in their
    // mode, so the mode alone decides which of the two reaches the helpers.
    xOUT_CMD_FORMAT_MODE_Desc->LinearSetVarSigned(VAR_EVT_SRC_FACTORY, 0, 2);
    xOUT_CMD_INTERNAL_FORMAT_Desc->LinearSetVarSigned(VAR_EVT_SRC_FACTORY, 43, 2);
    xOUT_CMD_MASTER_FORMAT_Desc->LinearSetVarSigned(VAR_EVT_SRC_FACTORY, 12, 2);
    xOUT_CMD_MASTER_RATE_Desc->LinearSetVarSigned(VAR_EVT_SRC_FACTORY, 9, 2);
    xOUT_CMD_FORMAT_MODE_Desc->LinearSetVarSigned(VAR_EVT_SRC_FACTORY, 1, 3);
    xOUT_CMD_INTERNAL_FORMAT_Desc->LinearSetVarSigned(VAR_EVT_SRC_FACTORY, 43, 3);
    xOUT_CMD_MASTER_FORMAT_Desc->LinearSetVarSigned(VAR_EVT_SRC_FACTORY, 12, 3);
    // Version 1.2 is past the bank move but still has its helpers filled in.
    SERIALIZER_Helpers_CheckCompatBetweenVersion("1.2");
    struct T_EXPECT
    {
        int Output;
        int Mode;
        int Format;
    };
    // Mode 0 takes the internal format, so output 2 expects 43. Mode 1 takes the master format, so
    // output 3 expects 12. The mode itself is copied, and both the configuration and the
    // preconfiguration helpers receive the same values.
    for (T_EXPECT const &E : {T_EXPECT{2, 0, 43}, T_EXPECT{3, 1, 12}})
    {
        QCOMPARE(Signed(xCONFIGOUTPUT_HELPER_FORMAT_MODE_Desc, E.Output), E.Mode);
        QCOMPARE(Signed(xPREOUTPUT_HELPER_FORMAT_MODE_Desc, E.Output), E.Mode);
        QCOMPARE(Signed(xCONFIGOUTPUT_HELPER_FORMAT_Desc, E.Output), E.Format);
        QCOMPARE(Signed(xPREOUTPUT_HELPER_FORMAT_Desc, E.Output), E.Format);
    }
    // The rate helpers take the master rate, here 9, even though output 2 uses its internal
    // format.
    QCOMPARE(Signed(xCONFIGOUTPUT_HELPER_RATE_Desc, 2), 9);
    QCOMPARE(Signed(xPREOUTPUT_HELPER_RATE_Desc, 2), 9);
}

void TestImportCompat::rescaleModeChangedOnce()
{
    QList<QStringList> Sources;
    // Collects the write source of each change signal, so the size of the list is the number of
    // changes.
    QMetaObject::Connection const C =
        connect(xSTILL_SLOT_RESCALE_MODE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent,
                [&Sources](CLASS_VARS *, T_VAR_EVT_SRC Src, SDWord, QVariant) { Sources << Src; });
    SERIALIZER_Helpers_CheckCompatBetweenVersion("1.2");
    // One change for each of the 48 slots, written with the source EXTERN and not as a factory
    // write.
    QCOMPARE(Sources.size(), 48);
    QCOMPARE(Sources.first(), VAR_EVT_SRC_EXTERN);
    // One slot off its default: nothing changes.
    ResetAll();
    xSTILL_SLOT_RESCALE_MODE_Desc->LinearSetVarSigned(VAR_EVT_SRC_FACTORY, 1, 10);
    // The connection is still active during the reset and the write above, so whatever they
    // signalled has to be dropped before counting again.
    Sources.clear();
    SERIALIZER_Helpers_CheckCompatBetweenVersion("1.2");
    QCOMPARE(Sources.size(), 0);
    // Slot 10 alone was changed, yet slot 0 also stays at 0: the step applies to all slots or to
    // none.
    QCOMPARE(Signed(xSTILL_SLOT_RESCALE_MODE_Desc, 0), 0);
    // The lambda refers to the local list, while the variable outlives this test. Left connected,
    // the reset in cleanup() would call it after the list is gone.
    disconnect(C);
}

void TestImportCompat::selectedModulesOnly()
{
    // Prepares something to translate for the bank, the inputs, the stills and the outputs. With
    // version 1.1 all steps apply, so the module mask alone decides what changes.
    xMTVW_BANK_WIDGET_SOURCE_Desc->LinearSetVarSigned(VAR_EVT_SRC_FACTORY, 5, 24);
    xIN_CONFIG_CAPABILITY_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 2, {3});
    xSTILL_SLOT_CONFIG_CAPABILITY_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 2, {1});
    xOUT_CMD_MASTER_RATE_Desc->LinearSetVarSigned(VAR_EVT_SRC_FACTORY, 9, 2);
    // One bit per module, all cleared by the constructor.
    QBitArray Modules(19);
    Modules.setBit(5); // OUTPUT only
    SERIALIZER_Helpers_CheckCompatBetweenVersionForModules("1.1", Modules);
    QCOMPARE(Signed(xMTVW_BANK_WIDGET_SOURCE_Desc, 24), 5);
    QVERIFY(xIN_CONFIG_HELPER_FORMAT_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {3}) != 17);
    QVERIFY(xSTILL_SLOT_CONFIG_HELPER_FORMAT_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {1}) != 17);
    QCOMPARE(Signed(xSTILL_SLOT_RESCALE_MODE_Desc, 0), 0);
    QCOMPARE(Signed(xCONFIGOUTPUT_HELPER_RATE_Desc, 2), 9);
    // Clears the OUTPUT bit, then selects the preset bank (11) and the stills (7). The bank entry
    // is still at 24 because the first call left it alone, so this call moves it for the first
    // time.
    Modules.fill(false);
    Modules.setBit(11);
    Modules.setBit(7);
    SERIALIZER_Helpers_CheckCompatBetweenVersionForModules("1.1", Modules);
    QCOMPARE(Signed(xMTVW_BANK_WIDGET_SOURCE_Desc, 64), 5);
    QCOMPARE(xSTILL_SLOT_CONFIG_HELPER_FORMAT_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {1}), 17);
    QCOMPARE(Signed(xSTILL_SLOT_RESCALE_MODE_Desc, 0), 1);
    // The input module was selected in neither call, so its helper is still untranslated although
    // input 3 has the capability that would give 17.
    QVERIFY(xIN_CONFIG_HELPER_FORMAT_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {3}) != 17);
}

void TestImportCompat::recallHook_data()
{
    // "kind" chooses the stored variable that the test builds. "listed" holds the names the hook
    // must add to its list of changed variables, in that order. An empty list means the hook
    // reports nothing.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("listed");
    // Recalling a single area-of-interest variable is expected to report all six, not just the one
    // that was stored.
    QStringList const Aoi{"xOUT_SLICE_AOI_MODE",           "xOUT_SLICE_AOI_OVERSCAN_COMP",
                          "xOUT_SLICE_AOI_CUSTOM_WIDTH_H", "xOUT_SLICE_AOI_CUSTOM_WIDTH_V",
                          "xOUT_SLICE_AOI_CUSTOM_POS_H",   "xOUT_SLICE_AOI_CUSTOM_POS_V"};
    QTest::newRow("area of interest of definition version 2: nothing") << "aoi2" << QStringList();
    QTest::newRow("area of interest per output into slice 0") << "aoi1" << Aoi;
    QTest::newRow("still source 0 untouched, 12 with mode IMAGE")
        << "still" << QStringList{"xSTILL_SLOT_SOURCE", "xSTILL_SLOT_MODE"};
    QTest::newRow("widget show-OSD true becomes DETAILED") << "osd" << QStringList{"xMTVW_WIDGET_SHOW_OSD"};
    QTest::newRow("preset-bank show-OSD false becomes OFF") << "bankosd" << QStringList{"xMTVW_BANK_WIDGET_SHOW_OSD"};
    QTest::newRow("rescale mode copied") << "rescale" << QStringList{"xSTILL_SLOT_RESCALE_MODE"};
    QTest::newRow("widget command of another size: untouched") << "widget48" << QStringList();
    QTest::newRow("identifier the hook does not know") << "label" << QStringList();
}

void TestImportCompat::recallHook()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, listed);
    std::unique_ptr<CLASS_VARS> Var;
    // Slot 5 will be recalled with the old "no image" value 0, which must leave the live source
    // and mode as they are now.
    int const Source5 = Signed(xSTILL_SLOT_SOURCE_Desc, 5);
    int const Mode5 = Signed(xSTILL_SLOT_MODE_Desc, 5);
    if (kind == "aoi2" || kind == "aoi1")
    {
        // The casts give both branches the common base type, which the conditional operator needs.
        CLASS_VARS *Live = kind == "aoi2" ? static_cast<CLASS_VARS *>(xOUT_SLICE_AOI_MODE_Desc)
                                          : static_cast<CLASS_VARS *>(xOUT_SLICE_AOI_CUSTOM_WIDTH_H_Desc);
        // On IDX_OUTPUT the copy has one entry per output, whereas the live variable is indexed by
        // output and slice. The definition version, 2 or 1, tells the hook whether the values have
        // to be spread to slice 0.
        Var = Stored(Live, kind == "aoi2" ? 2 : 1, "IDX_OUTPUT");
        QVERIFY(Var);
        QCOMPARE(Var->GetItemCount(), 24);
        for (int Output = 0; Output < 24; ++Output)
            Var->LinearSet(VAR_EVT_SRC_FACTORY, kind == "aoi2" ? 1 : 1000 + Output, Output, QString());
        // A marker in slice 1 of output 5. The recall writes 1005 to slice 0 of that output and
        // must not reach this entry.
        xOUT_SLICE_AOI_CUSTOM_WIDTH_H_Desc->SetVarUnsigned(VAR_EVT_SRC_FACTORY, 77, {5, 1});
    }
    else if (kind == "still")
    {
        // Older versions stored 0 for no image.
        Var = Stored(xSTILL_SLOT_SOURCE_Desc, 1, QString(), true);
        QVERIFY(Var);
        // Slot 5 holds the old "no image" and slot 6 a real image number, so one recall covers
        // both the skipped and the converted case.
        Var->LinearSet(VAR_EVT_SRC_FACTORY, 0, 5, QString());
        Var->LinearSet(VAR_EVT_SRC_FACTORY, 12, 6, QString());
    }
    else if (kind == "osd" || kind == "bankosd")
    {
        Var = Stored(kind == "osd" ? static_cast<CLASS_VARS *>(xMTVW_WIDGET_SHOW_OSD_Desc)
                                   : static_cast<CLASS_VARS *>(xMTVW_BANK_WIDGET_SHOW_OSD_Desc),
                     1);
        QVERIFY(Var);
        // The old show-OSD was a yes/no value. For the widget, 1 at position 3 must become 2; for
        // the preset bank, 0 at position 100 must stay 0.
        Var->LinearSet(VAR_EVT_SRC_FACTORY, kind == "osd" ? 1 : 0, kind == "osd" ? 3 : 100, QString());
        // The live entry is set to 1 first, so that the 0 found after the recall must have come
        // from the hook and not from an earlier state.
        xMTVW_BANK_WIDGET_SHOW_OSD_Desc->LinearSetVarSigned(VAR_EVT_SRC_FACTORY, 1, 100);
    }
    else if (kind == "rescale")
    {
        Var = Stored(xSTILL_SLOT_RESCALE_MODE_Desc, 1);
        QVERIFY(Var);
        Var->LinearSet(VAR_EVT_SRC_FACTORY, 1, 9, QString());
    }
    else if (kind == "widget48")
    {
        // IDX_STILL has 48 entries where the widget variable has 128, so the hook cannot take it
        // for the old widget layout.
        Var = Stored(xMTVW_WIDGET_SOURCE_Desc, 1, "IDX_STILL");
        QVERIFY(Var);
        QCOMPARE(Var->GetItemCount(), 48);
        Var->LinearSet(VAR_EVT_SRC_FACTORY, 7, 30, QString());
    }
    else
    {
        Var = Stored(xDEV_LABEL_Desc, 1);
        QVERIFY(Var);
    }
    QList<CLASS_VARS *> Changed;
    // The hook gets a plain pointer. Var remains the owner, and its contents are read again after
    // the call in the "widget48" case.
    SERIALIZER_Helpers_RecallVarsCallback(Var.get(), Changed);
    QCOMPARE(Names(Changed), listed);

    if (kind == "aoi1")
    {
        for (int Output : {0, 23})
            QCOMPARE(xOUT_SLICE_AOI_CUSTOM_WIDTH_H_Desc->GetVarUnsigned(VAR_EVT_SRC_INTERNAL, {Output, 0}),
                     1000u + unsigned(Output));
        QCOMPARE(xOUT_SLICE_AOI_CUSTOM_WIDTH_H_Desc->GetVarUnsigned(VAR_EVT_SRC_INTERNAL, {5, 1}), 77u);
    }
    // Slice 0 of output 0 must not have received the stored 1. The second condition allows for a
    // default that is itself 1.
    if (kind == "aoi2")
        QVERIFY(xOUT_SLICE_AOI_MODE_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {0, 0}) != 1 ||
                xOUT_SLICE_AOI_MODE_Desc->GetVarSignedDefaultValue({0, 0}) == 1);
    if (kind == "still")
    {
        QCOMPARE(Signed(xSTILL_SLOT_SOURCE_Desc, 6), 12);
        // Taking over image 12 also sets the slot's mode to 1, IMAGE.
        QCOMPARE(Signed(xSTILL_SLOT_MODE_Desc, 6), 1);
        QCOMPARE(Signed(xSTILL_SLOT_SOURCE_Desc, 5), Source5);
        QCOMPARE(Signed(xSTILL_SLOT_MODE_Desc, 5), Mode5);
    }
    if (kind == "osd")
        QCOMPARE(Signed(xMTVW_WIDGET_SHOW_OSD_Desc, 3), 2);
    if (kind == "bankosd")
        QCOMPARE(Signed(xMTVW_BANK_WIDGET_SHOW_OSD_Desc, 100), 0);
    if (kind == "rescale")
        QCOMPARE(Signed(xSTILL_SLOT_RESCALE_MODE_Desc, 9), 1);
    // As widget 6 of output 1 in the old layout, position 30 would have moved to 70. Finding the 7
    // still at 30 shows that the stored variable was not rearranged.
    if (kind == "widget48")
        QCOMPARE(Var->LinearGetValue(VAR_EVT_SRC_INTERNAL, 30, QString()).toInt(), 7);
}

void TestImportCompat::recallWidgetLayout()
{
    std::unique_ptr<CLASS_VARS> Var = Stored(xMTVW_WIDGET_SOURCE_Desc, 1);
    QVERIFY(Var);
    // 2 outputs with 64 widgets each. The size is already the current one, but the values below
    // are placed as with 24 widgets per output.
    QCOMPARE(Var->GetItemCount(), 128);
    // Old layout: output 1, widget 6 at 24 + 6; output 0, widget 2 at 2.
    Var->LinearSet(VAR_EVT_SRC_FACTORY, 7, 30, QString());
    Var->LinearSet(VAR_EVT_SRC_FACTORY, 4, 2, QString());
    // The old layout used positions 0 to 47, so a value at 100 belongs to no widget and must not
    // survive.
    Var->LinearSet(VAR_EVT_SRC_FACTORY, 3, 100, QString());
    QList<CLASS_VARS *> Changed;
    SERIALIZER_Helpers_RecallVarsCallback(Var.get(), Changed);
    QCOMPARE(Names(Changed), QStringList{"xMTVW_WIDGET_SOURCE"});
    // Reads the stored variable and not the live one: for the widget layout the hook rearranges
    // the values inside the variable it is given.
    auto const At = [&Var](int P) { return Var->LinearGetValue(VAR_EVT_SRC_INTERNAL, P, QString()); };
    QCOMPARE(At(64 + 6).toInt(), 7);
    QCOMPARE(At(2).toInt(), 4);
    // Position 30 is now widget 30 of output 0, which had no old counterpart, so it must return to
    // its default after the 7 has moved to 70.
    QCOMPARE(At(30), xMTVW_WIDGET_SOURCE_Desc->LinearGetDefaultValue(30));
    // Widgets 24 to 63 of both outputs hold the current defaults.
    QCOMPARE(At(100), xMTVW_WIDGET_SOURCE_Desc->LinearGetDefaultValue(100));
}

// Every position at its own default, the defaults differing by position:
// the move still copies them (position 64 takes what 24 held).
void TestImportCompat::presetBankMovePerPositionDefaults()
{
    // Gives position 64 the default 1 (64 % 7) and position 24 the default 3 (24 % 7), so the two
    // can be told apart although neither was ever set by a user.
    auto const Default = [](int const &, int Position) { return Position % 7; };
    QVERIFY(xMTVW_BANK_WIDGET_POSV_Desc->ApplyDefaultFunction(Default));
    // The reset brings the new defaults into the current values; the check that follows confirms
    // it before the move runs.
    xMTVW_BANK_WIDGET_POSV_Desc->ResetVar(VAR_EVT_SRC_FACTORY);
    QCOMPARE(Signed(xMTVW_BANK_WIDGET_POSV_Desc, 64), 64 % 7);
    SERIALIZER_Helpers_CheckCompatBetweenVersion("1.1");
    // The 3 from position 24 has replaced the 1 that position 64 had as its own default. Position
    // 24 is now widget 24 of slot 1 and again holds its default 3.
    QCOMPARE(Signed(xMTVW_BANK_WIDGET_POSV_Desc, 64), 24 % 7);
    QCOMPARE(Signed(xMTVW_BANK_WIDGET_POSV_Desc, 24), 24 % 7);
}

DRX_TEST(TestImportCompat)
#include "tst_import_compat.moc"
