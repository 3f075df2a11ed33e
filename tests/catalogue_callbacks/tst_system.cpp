/*
 * Checks the callbacks of the system variables: start values, debug registers, remote debugging,
 * profiling and the per-client mode of xDIESE. The rows are built by hand with their flags and
 * ranges, then get their callbacks through VarExt_AttachCallbacks, and only then run InitVar,
 * because some start values come from the callbacks. After that a CLASS_DIESE_MANAGER is created
 * for the xDIESE variable. The variables, the debug registers and the service hooks are shared by
 * all the tests, so a test that depends on them clears or restores them itself.
 */
#include "drxtest.h"

#include "cb_fixture.h"

#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Flags.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Extern.h"
#include "VARSMANAGER/VARSMANAGER_ClassDieseManager.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/callbacks/VAR_EXT_CALLBACK_SYSTEM.h"
#include "catalogue/callbacks/VAR_EXT_CallbackHelpers.h"
#include "catalogue/callbacks/VAR_EXT_CallbackTable.h"

#include <QRegularExpression>
#include <QSignalSpy>

namespace
{
QString const Ext = QStringLiteral("VAR_TYPE_EXTERNAL");

// The system rows as the catalogue builds them, without callbacks.
CLASS_VARS_UNSIGNED<unsigned int> *DbgVar(QString const &Name)
{
    // The three debug rows share id and code and differ in name alone, so the name has to select
    // the callback. The cache argument is false and the compare flag is absent: reads are answered
    // by the callback and repeated writes are signalled. The range covers all 32 bits.
    return new CLASS_VARS_UNSIGNED<unsigned int>(
        10004, 10004, Ext, "SYSTEM", "", Name,
        VAR_FLAG_READ_INTERNAL | VAR_FLAG_WRITE_INTERNAL | VAR_FLAG_READ_EXTERN | VAR_FLAG_WRITE_EXTERN |
            VAR_FLAG_READ_COM_INTERN | VAR_FLAG_WRITE_COM_INTERN | VAR_FLAG_RESERVED_7 | VAR_FLAG_MOC,
        0u, 4294967295u, 0u, false, IDX_MICRO_ADDR_Desc, nullptr, "SYdai", "SYdai", 1, 1, "NONE", nullptr, nullptr,
        nullptr, nullptr, nullptr, &VAR_EXT_VarsFctDesc, nullptr, "DWORD");
}

// The default is always an empty string, so other text found after InitVar was put there by a
// callback. Cache is false for a row whose reads the callback must answer.
CLASS_VARS_STRING *StringVar(QString const &Name, unsigned int Flags, unsigned short Length, bool Cache = true,
                             CLASS_VARS_INDEX const *Index = nullptr)
{
    return new CLASS_VARS_STRING(10002, 10002, Ext, "SYSTEM", "", Name, Flags, QString(), Cache, Index, nullptr, "c",
                                 "c", 1, 1, "NONE", nullptr, nullptr, nullptr, nullptr, nullptr, &VAR_EXT_VarsFctDesc,
                                 Length, "STRING");
}
}

class TestSystemCallbacks : public QObject
{
    Q_OBJECT

    CbVars Vars;
    CLASS_VARS_SIGNED<int> *Platform = nullptr;
    CLASS_VARS_STRING *Label = nullptr;
    CLASS_VARS_SIGNED<int> *Diese = nullptr;
    CLASS_VARS_UNSIGNED<unsigned int> *DbgData = nullptr;
    CLASS_VARS_UNSIGNED<unsigned int> *DbgOr = nullptr;
    CLASS_VARS_UNSIGNED<unsigned int> *DbgAnd = nullptr;
    CLASS_VARS_STRING *Profiling = nullptr;
    CLASS_VARS_BOOL *Remote = nullptr;
    CLASS_VARS_BOOL *HardDrive = nullptr;
    CLASS_VARS_STRING *CxpName = nullptr;
    CLASS_VARS_SIGNED<int> *CxpType = nullptr;
    CLASS_VARS_STRING *Zizoda = nullptr;
    CLASS_VARS_STRING *VerUpdater = nullptr;
    // Number of rows that received a callback, kept for attachedByName because the attaching
    // happens once in initTestCase.
    int Attached = 0;

private slots:
    void initTestCase()
    {
        qRegisterMetaType<SDWord>("SDWord");
        CbFixture_Foundations();
        // The range starts at 1280, not 0, and the default is that lower limit.
        Platform = Vars.Add(new CLASS_VARS_SIGNED<int>(
            10000, 10000, Ext, "SYSTEM", "", "xDEV_PLATFORM",
            VAR_FLAG_READ_INTERNAL | VAR_FLAG_READ_EXTERN | VAR_FLAG_READ_COM_INTERN | VAR_FLAG_WRITE_COM_INTERN |
                VAR_FLAG_RESERVED_7 | VAR_FLAG_RESERVED_8 | VAR_FLAG_LOG_INFO | VAR_FLAG_MOC,
            1280, 1380, 1280, true, nullptr, nullptr, "!", "!", 1, 1, "NONE", nullptr, nullptr, nullptr, nullptr,
            nullptr, &VAR_EXT_VarsFctDesc, nullptr, "WORD"));
        Label = Vars.Add(StringVar("xDEV_LABEL",
                                   VAR_FLAG_READ_INTERNAL | VAR_FLAG_READ_EXTERN | VAR_FLAG_WRITE_EXTERN |
                                       VAR_FLAG_RESERVED_7 | VAR_FLAG_RESERVED_8 | VAR_FLAG_UPDATE_LCD |
                                       VAR_FLAG_UPDATE_CUEDECK,
                                   32));
        // No compare flag, so a client that asks for the mode it already has is signalled again.
        Diese = Vars.Add(new CLASS_VARS_SIGNED<int>(
            10003, 10003, Ext, "SYSTEM", "", "xDIESE",
            VAR_FLAG_READ_INTERNAL | VAR_FLAG_WRITE_INTERNAL | VAR_FLAG_READ_EXTERN | VAR_FLAG_WRITE_EXTERN |
                VAR_FLAG_READ_COM_INTERN | VAR_FLAG_WRITE_COM_INTERN | VAR_FLAG_RESERVED_7 | VAR_FLAG_RESERVED_8 |
                VAR_FLAG_UPDATE_LCD | VAR_FLAG_MOC | VAR_FLAG_UPDATE_MTVW | VAR_FLAG_READ_MTVW | VAR_FLAG_WRITE_MTVW |
                VAR_FLAG_UPDATE_CUEDECK,
            0, 3, 0, true, nullptr, nullptr, "#", "#", 1, 1, "NONE", nullptr, nullptr, nullptr, nullptr, nullptr,
            &VAR_EXT_VarsFctDesc, ENUM_DIESE_REQUEST_Desc, "BYTE"));
        DbgData = Vars.Add(DbgVar("xDBG_DATA_IDX"));
        DbgOr = Vars.Add(DbgVar("xDBG_OR_IDX"));
        DbgAnd = Vars.Add(DbgVar("xDBG_AND_IDX"));
        // Accepts writes from "COM INTERN" but not from "EXTERN", which decides the source used in
        // profilingAnswersEmpty.
        Profiling = Vars.Add(StringVar("xDBG_PROFILING",
                                       VAR_FLAG_READ_EXTERN | VAR_FLAG_READ_COM_INTERN | VAR_FLAG_WRITE_COM_INTERN |
                                           VAR_FLAG_RESERVED_7 | VAR_FLAG_RESERVED_8 | VAR_FLAG_MOC,
                                       199, false, IDX_MICRO_PROFILING_Desc));
        // Carries VAR_FLAG_WRITE_EXTERN, so it is the callback, not the flags, that turns a
        // client's write away.
        Remote = Vars.Add(new CLASS_VARS_BOOL(12147, 12147, Ext, "SYSTEM", "", "xDBG_ENABLE_REMOTE",
                                              VAR_FLAG_COMPARE | VAR_FLAG_READ_INTERNAL | VAR_FLAG_READ_EXTERN |
                                                  VAR_FLAG_WRITE_EXTERN | VAR_FLAG_RESERVED_7 | VAR_FLAG_RESERVED_8 |
                                                  VAR_FLAG_LOG_ERROR | VAR_FLAG_UPDATE_LCD,
                                              false, true, nullptr, nullptr, "SYdbe", "SYdbe", 1, 1, "NONE", nullptr,
                                              nullptr, nullptr, nullptr, nullptr, &VAR_EXT_VarsFctDesc, "BOOL"));
        HardDrive = Vars.Add(
            new CLASS_VARS_BOOL(11142, 11142, Ext, "DEVICE_INFO", "", "xDEVICE_HARDDRIVE_MISSING",
                                VAR_FLAG_COMPARE | VAR_FLAG_READ_INTERNAL | VAR_FLAG_WRITE_INTERNAL |
                                    VAR_FLAG_READ_EXTERN | VAR_FLAG_READ_COM_INTERN | VAR_FLAG_RESERVED_7 |
                                    VAR_FLAG_RESERVED_8 | VAR_FLAG_LOG_INFO | VAR_FLAG_UPDATE_LCD | VAR_FLAG_MOC,
                                false, true, IDX_DEVICE_HARD_DRIVE_Desc, nullptr, "DIdmi", "DIdmi", 1, 1, "NONE",
                                nullptr, nullptr, nullptr, nullptr, nullptr, &VAR_EXT_VarsFctDesc, "BOOL"));
        // Bound to its catalogue pointer and not just added, because the init of the module name
        // writes this variable. Its own default is 3.
        CxpType = Vars.Bind(xDEVICE_CXP_MODULE_TYPE_Desc,
                            new CLASS_VARS_SIGNED<int>(
                                11207, 11207, Ext, "DEVICE_INFO", "", "xDEVICE_CXP_MODULE_TYPE",
                                VAR_FLAG_COMPARE | VAR_FLAG_READ_INTERNAL | VAR_FLAG_WRITE_INTERNAL |
                                    VAR_FLAG_READ_EXTERN | VAR_FLAG_RESERVED_7 | VAR_FLAG_RESERVED_8,
                                0, 4, 3, true, nullptr, nullptr, "DIdet", "DIdet", 1, 1, "NONE", nullptr, nullptr,
                                nullptr, nullptr, nullptr, &VAR_EXT_VarsFctDesc, ENUM_DEVICE_CXP_MODULE_Desc, "BYTE"));
        CxpName =
            Vars.Add(StringVar("xDEVICE_CXP_MODULE_NAME",
                               VAR_FLAG_COMPARE | VAR_FLAG_READ_INTERNAL | VAR_FLAG_WRITE_INTERNAL |
                                   VAR_FLAG_READ_EXTERN | VAR_FLAG_RESERVED_7 | VAR_FLAG_RESERVED_8 | VAR_FLAG_LOG_INFO,
                               254));
        Zizoda = Vars.Add(StringVar("xDEVICE_VAR_ZIZODA",
                                    VAR_FLAG_COMPARE | VAR_FLAG_READ_INTERNAL | VAR_FLAG_WRITE_INTERNAL |
                                        VAR_FLAG_READ_EXTERN | VAR_FLAG_READ_COM_INTERN | VAR_FLAG_RESERVED_7 |
                                        VAR_FLAG_RESERVED_8 | VAR_FLAG_MOC,
                                    254));
        VerUpdater = Vars.Add(StringVar("xVER_UPDATER",
                                        VAR_FLAG_COMPARE | VAR_FLAG_READ_INTERNAL | VAR_FLAG_READ_EXTERN |
                                            VAR_FLAG_RESERVED_7 | VAR_FLAG_RESERVED_8 | VAR_FLAG_LOG_INFO |
                                            VAR_FLAG_UPDATE_LCD | VAR_FLAG_UPDATE_CUEDECK,
                                        16));
        // Attaching has to come before the InitVar loop, or the init callbacks would not run and
        // the label would stay empty.
        Attached = VarExt_AttachCallbacks(Vars.List);
        for (CLASS_VARS *Var : Vars.List)
            Var->InitVar();
        // Created once the variable is initialised. The global pointer is what makes the manager
        // available outside this class.
        VarsExtDieseManager = new CLASS_DIESE_MANAGER(Diese, QList<CLASS_VARS *>(), VAR_EVT_SRC_DIESE_EXTERN);
    }
    void cleanupTestCase()
    {
        // Goes before the test object, which owns the variable list, and the global is cleared so
        // that it does not dangle.
        delete VarsExtDieseManager;
        VarsExtDieseManager = nullptr;
    }

    void attachedByName()
    {
        // Every hand-made row but the module type carries a callback.
        QCOMPARE(Attached, Vars.List.size() - 1);
    }

    void startValues()
    {
        QCOMPARE(Platform->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0), 1280);
        // The row was built with an empty default, so this text shows that the init callback ran.
        QCOMPARE(Label->LinearGetValue(VAR_EVT_SRC_INTERNAL, 0).toString(), QString("CASTREL"));
        // With no service hooks set there is nobody to ask for a name: it stays empty and the type
        // becomes 0.
        QCOMPARE(CxpName->LinearGetValue(VAR_EVT_SRC_INTERNAL, 0).toString(), QString());
        // Written by the module-name init although its own default is 3.
        QCOMPARE(CxpType->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0), 0);
        // Item 1 is read, so the start value is checked beyond the first drive.
        QCOMPARE(HardDrive->LinearGetValue(VAR_EVT_SRC_INTERNAL, 1).toBool(), false);
        QCOMPARE(VerUpdater->LinearGetValue(VAR_EVT_SRC_INTERNAL, 0).toString(), QString());
        QString const Id = Zizoda->LinearGetValue(VAR_EVT_SRC_INTERNAL, 0).toString();
        // The id has to be exactly 40 lowercase hex digits; the message prints the actual text on
        // failure.
        QVERIFY2(QRegularExpression("^[0-9a-f]{40}$").match(Id).hasMatch(), qPrintable(Id));
        QCOMPARE(Id, VAR_EXT_CatalogueId());
    }

    void moduleNameFromHousekeeping()
    {
        // A reference, so the assignments below change the shared services and not a copy.
        T_VAR_EXT_CB_SERVICES &S = VarExtCb_Services();
        S.GetCxpModuleName = [](QString &Name) { Name = "adlink"; };
        // Gives 2 for the name supplied above and 0 for others, so a type of 2 proves that the
        // name was passed on.
        S.ConvertCxpModuleNameToCxpModuleType = [](QString const &Name) { return Name == "adlink" ? 2 : 0; };
        CxpName->InitVar();
        // The hooks are needed only while InitVar runs. Emptying them before the checks keeps a
        // failing QCOMPARE from leaving them to later tests.
        S = T_VAR_EXT_CB_SERVICES();
        QCOMPARE(CxpName->LinearGetValue(VAR_EVT_SRC_INTERNAL, 0).toString(), QString("adlink"));
        QCOMPARE(CxpType->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0), 2);
        // Without hooks a new init takes the type from 2 back to 0, so an earlier result does not
        // stick.
        CxpName->InitVar();
        QCOMPARE(CxpType->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0), 0);
    }

    void debugRegisters_data()
    {
        QTest::addColumn<int>("Which");
        QTest::newRow("data") << 0;
        QTest::newRow("or") << 1;
        QTest::newRow("and") << 2;
    }
    void debugRegisters()
    {
        QFETCH(int, Which);
        CLASS_VARS_UNSIGNED<unsigned int> *Regs[] = {DbgData, DbgOr, DbgAnd};
        CLASS_VARS_UNSIGNED<unsigned int> *Var = Regs[Which];
        // The registers keep their values between data rows, and the checks for 0 below need a
        // clean start.
        VarExtCb_ClearDebugRegisters();
        bool Ok = false;
        // The keys are a pair, here 3 and 100. The three rows use the same index, so this number
        // fits each of them.
        int const At3_100 = Var->GetLinearIndex({3, 100}, &Ok);
        QVERIFY(Ok);
        int const At3_5 = Var->GetLinearIndex({3, 5}, &Ok);
        int const At4_100 = Var->GetLinearIndex({4, 100}, &Ok);
        QSignalSpy Spy(Var, SIGNAL(SIGNAL_NewValueEvent(CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant)));
        Var->LinearSet(VAR_EVT_SRC_EXTERN, QVariant(7u), At3_100);
        // The second key makes no difference: 7 written at {3, 100} is read at {3, 5} too, while
        // first key 4 still gives 0.
        QCOMPARE(Var->LinearGetValue(VAR_EVT_SRC_INTERNAL, At3_5).toUInt(), 7u);
        QCOMPARE(Var->LinearGetValue(VAR_EVT_SRC_INTERNAL, At4_100).toUInt(), 0u);
        // No equal-value filter: a repeated write is signalled again.
        Var->LinearSet(VAR_EVT_SRC_EXTERN, QVariant(7u), At3_100);
        QCOMPARE(Spy.count(), 2);
        QCOMPARE(Spy.at(1).at(3).toUInt(), 7u);
        // The other two registers are untouched.
        for (CLASS_VARS_UNSIGNED<unsigned int> *Other : Regs)
            if (Other != Var)
                QCOMPARE(Other->LinearGetValue(VAR_EVT_SRC_INTERNAL, At3_100).toUInt(), 0u);
    }

    void remoteDebugOnlyFromFavourites_data()
    {
        QTest::addColumn<QString>("Source");
        QTest::addColumn<bool>("Stored");
        QTest::newRow("EXTERN") << "EXTERN" << false;
        QTest::newRow("TPP") << "TPP" << false;
        QTest::newRow("FAV") << "FAV" << true;
    }
    void remoteDebugOnlyFromFavourites()
    {
        QFETCH(QString, Source);
        QFETCH(bool, Stored);
        // Sets the cached value directly, so the row starts from false whatever the callback
        // thinks of the source.
        Remote->CacheWriteVarValue(false, 0, QString());
        // Refusal is silent, so the stored value is the only way to tell: "FAV" leaves true, the
        // other two leave false.
        Remote->LinearSetBool(QStringList{Source}, true, 0);
        QCOMPARE(Remote->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0), Stored);
    }

    void profilingAnswersEmpty()
    {
        QSignalSpy Spy(Profiling, SIGNAL(SIGNAL_NewValueEvent(CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant)));
        Profiling->LinearSet(QStringList{"COM INTERN"}, QVariant(QString("abc")), 2);
        // The write is signalled, but with an empty string in place of "abc".
        QCOMPARE(Spy.count(), 1);
        QCOMPARE(Spy.at(0).at(3).toString(), QString());
        QCOMPARE(Profiling->LinearGetValue(VAR_EVT_SRC_INTERNAL, 2).toString(), QString());
    }

    void dieseKeepsOneModePerClient()
    {
        // The second entry of the source names the client, and the mode is kept under it.
        QStringList const A{"EXTERN", "client-a"};
        QStringList const B{"EXTERN", "client-b"};
        QStringList const C{"EXTERN", "client-c"};
        QSignalSpy Spy(Diese, SIGNAL(SIGNAL_NewValueEvent(CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant)));
        Diese->LinearSet(A, QVariant(1), 0);
        Diese->LinearSet(B, QVariant(2), 0);
        QCOMPARE(Diese->LinearGetValue(A, 0).toInt(), 1);
        QCOMPARE(Diese->LinearGetValue(B, 0).toInt(), 2);
        // This client has set nothing, so it reads the default 0 and not the mode of another
        // client.
        QCOMPARE(Diese->LinearGetValue(C, 0).toInt(), 0);
        Diese->LinearSet(A, QVariant(1), 0);
        // Three writes give three signals, although the last one repeats the mode client-a already
        // had.
        QCOMPARE(Spy.count(), 3);
        QCOMPARE(Spy.at(2).at(3).toInt(), 1);
    }
};

DRX_TEST(TestSystemCallbacks)
#include "tst_system.moc"
