/*
 * Pins down who is told about what when a variable of the external, internal or public kind is
 * written or read from a given source. initTestCase hooks a logging callback into the registries,
 * each of which adds a line such as "Extern.ExtSendSet(EXTERN,7|0|5)" to the shared Log. policy()
 * then does one write, one read and one read of all values per table row and compares the lines,
 * their order included. The remaining tests cover unchanged writes, a source list without a key,
 * and how registry keys are issued. Log is common to all tests, so they clear it before the action
 * they check.
 */
#include "drxtest.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFatInfoFile.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Extern.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Internal.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Public.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"
#include "catalogue/CATALOGUE_Flags.h"

#include <QSignalSpy>

#include <memory>

namespace
{
// Lines appear in the order the registries are called, and comparing the whole list therefore
// checks that order too.
QStringList Log;

// Makes a callback for registries that carry one value; the line reads name(sources|index|value).
// Name is captured by copy because the callback outlives this call.
T_VARS_SEND_VALUE_FCT Value(QString const &Name)
{
    return [Name](CLASS_VARS *, QStringList const &Src, int Index, QVariant const &V) {
        // Passing all texts to a single arg() call replaces the markers in one pass, so a percent
        // sign inside a source or value is not taken for a marker.
        Log << QString("%1(%2|%3|%4)").arg(Name, Src.join(","), QString::number(Index), V.toString());
    };
}
// Variant for whole arrays. It logs the number of values and not their contents, so the scalars
// below show "|1".
T_VARS_SEND_ARRAY_FCT Array(QString const &Name)
{
    return [Name](CLASS_VARS *, QStringList const &Src, QList<QVariant> const &V) {
        Log << QString("%1(%2|%3)").arg(Name, Src.join(","), QString::number(V.size()));
    };
}
// Variant for read requests, which carry an index but no value.
T_VARS_SEND_READ_FCT Read(QString const &Name)
{
    return [Name](CLASS_VARS *, QStringList const &Src, int Index) {
        Log << QString("%1(%2|%3)").arg(Name, Src.join(","), QString::number(Index));
    };
}
} // namespace

class TestPolicy : public QObject
{
    Q_OBJECT
    QList<std::function<void()>> Unregister;

private slots:
    void initTestCase()
    {
        qRegisterMetaType<SDWord>("SDWord");
// Registers a logging callback and stores the matching unregister call. The log name is built from
// the same tokens as the function names: REG(Extern, ExtSendSet, Value) logs as
// "Extern.ExtSendSet". The braces keep Key local, so the macro can be repeated in one function.
#define REG(KIND, NAME, MAKE)                                                                           \
    {                                                                                                   \
        unsigned int const Key = VARSMANAGER_CallBack##KIND##_##NAME##_Register(MAKE(#KIND "." #NAME)); \
        Unregister << [Key] { VARSMANAGER_CallBack##KIND##_##NAME##_Unregister(Key); };                 \
    }
        // The last argument has to match the callback type of the registry: Value for one value,
        // Array for a list, Read for a request without a value.
        REG(Extern, ExtSendSet, Value)
        REG(Extern, ExtSendSetAll, Array)
        REG(Extern, ExtSendGet, Value)
        REG(Extern, ExtSendGetAll, Array)
        REG(Extern, IntSendSet, Value)
        REG(Extern, IntSendSetAll, Array)
        REG(Extern, IntSendGet, Read)
        REG(Extern, IntDbusMtvwSendSet, Value)
        REG(Internal, IntSendSet, Value)
        REG(Internal, IntSendSetAll, Array)
        REG(Internal, IntSendGet, Read)
        REG(Internal, IntDbusMtvwSendSet, Value)
        REG(Internal, IntDbusMtvwSendSetAll, Array)
        REG(Internal, IntServerInternalSendSet, Value)
        REG(Internal, IntServerInternalSendSetAll, Array)
        REG(Public, ExtSendSet, Value)
        REG(Public, ExtSendSetAll, Array)
        REG(Public, IntSendSet, Value)
        REG(Public, IntSendSetAll, Array)
        REG(Public, IntSendGet, Read)
#undef REG
    }
    // Takes the callbacks out again and switches both communication kinds off, since these
    // settings are not tied to this test object.
    void cleanupTestCase()
    {
        for (auto const &Fct : Unregister)
            Fct();
        VarsHelpers_EnableInternComm(false);
        VarsHelpers_EnablePublicComm(false);
    }

    // One row per combination of variable kind, source and flags. setLog, getLog and getAllLog are
    // the exact lines expected from the write, the read and the read of all values; saved tells
    // whether the write asks for the value to be stored.
    void policy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("sources");
        // The variable's flag word (~0u: every bit).
        QTest::addColumn<unsigned int>("flags");
        // Drives both the internal debug switch and the public switch, which open the internal and
        // public kinds to sources they otherwise refuse.
        QTest::addColumn<bool>("debug");
        QTest::addColumn<QStringList>("setLog");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QStringList>("getLog");
        QTest::addColumn<QStringList>("getAllLog");
        QStringList const Ext{"EXTERN", "7"};
        // External kind.
        QTest::newRow("ext extern rw") << "ext" << Ext
                                       << (VAR_FLAG_COMPARE | VAR_FLAG_READ_EXTERN | VAR_FLAG_WRITE_EXTERN |
                                           VAR_FLAG_LOG_INFO)
                                       << false
                                       << QStringList{"Extern.ExtSendSet(EXTERN,7|0|5)",
                                                      "Extern.IntSendSet(EXTERN,7|0|5)",
                                                      "Extern.IntDbusMtvwSendSet(EXTERN,7|0|5)"}
                                       << true << QStringList{"Extern.ExtSendGet(EXTERN,7,7|0|5)"}
                                       << QStringList{"Extern.ExtSendGetAll(EXTERN,7,7|1)"};
        // Without the write flag the value stays 0, and the requester is answered with that 0
        // instead of its 5. Nobody else is told, nothing is saved, and the missing read flag
        // silences both reads.
        QTest::newRow("ext extern refused")
            << "ext" << Ext << VAR_FLAG_COMPARE << false << QStringList{"Extern.ExtSendSet(EXTERN,7|0|0)"} << false
            << QStringList{} << QStringList{};
        // With a key in third place the list is passed on unchanged, whereas the two-entry list of
        // the first row comes back from reads with its key repeated as "7,7".
        QTest::newRow("ext extern three")
            << "ext" << QStringList{"EXTERN", "7", "9"}
            << (VAR_FLAG_COMPARE | VAR_FLAG_READ_EXTERN | VAR_FLAG_WRITE_EXTERN) << false
            << QStringList{"Extern.ExtSendSet(EXTERN,7,9|0|5)", "Extern.IntSendSet(EXTERN,7,9|0|5)",
                           "Extern.IntDbusMtvwSendSet(EXTERN,7,9|0|5)"}
            << true << QStringList{"Extern.ExtSendGet(EXTERN,7,9|0|5)"}
            << QStringList{"Extern.ExtSendGetAll(EXTERN,7,9|1)"};
        // A value coming from memory needs no write flag and is announced to everybody, but it is
        // not saved again.
        QTest::newRow("ext mem") << "ext" << QStringList{"MEM"} << VAR_FLAG_COMPARE << false
                                 << QStringList{"Extern.ExtSendSet(MEM|0|5)", "Extern.IntSendSet(MEM|0|5)",
                                                "Extern.IntDbusMtvwSendSet(MEM|0|5)"}
                                 << false << QStringList{} << QStringList{};
        // The reverse of the memory case: a factory value is announced to nobody, yet it has to be
        // saved.
        QTest::newRow("ext factory") << "ext" << QStringList{"FACTORY"} << VAR_FLAG_COMPARE << false << QStringList{}
                                     << true << QStringList{} << QStringList{};
        // An initial value is neither announced nor saved.
        QTest::newRow("ext init") << "ext" << QStringList{"INIT"} << VAR_FLAG_COMPARE << false << QStringList{} << false
                                  << QStringList{} << QStringList{};
        // A single read from INTERNAL produces no callback, while reading all values does.
        QTest::newRow("ext internal") << "ext" << QStringList{"INTERNAL"}
                                      << (VAR_FLAG_COMPARE | VAR_FLAG_READ_INTERNAL | VAR_FLAG_WRITE_INTERNAL) << false
                                      << QStringList{"Extern.ExtSendSet(INTERNAL|0|5)",
                                                     "Extern.IntSendSet(INTERNAL|0|5)",
                                                     "Extern.IntDbusMtvwSendSet(INTERNAL|0|5)"}
                                      << true << QStringList{} << QStringList{"Extern.ExtSendGetAll(INTERNAL|1)"};
        // The write skips IntSendSet, the registry through which this source gets its own answers,
        // as the two read columns show.
        QTest::newRow("ext com intern") << "ext" << QStringList{"COM INTERN"}
                                        << (VAR_FLAG_COMPARE | VAR_FLAG_READ_COM_INTERN | VAR_FLAG_WRITE_COM_INTERN)
                                        << false
                                        << QStringList{"Extern.ExtSendSet(COM INTERN|0|5)",
                                                       "Extern.IntDbusMtvwSendSet(COM INTERN|0|5)"}
                                        << true << QStringList{"Extern.IntSendSet(COM INTERN|0|5)"}
                                        << QStringList{"Extern.IntSendSetAll(COM INTERN|1)"};
        // Even with every flag bit set, DEBUG has no access to an external variable.
        QTest::newRow("ext debug") << "ext" << QStringList{"DEBUG"} << ~0u << false << QStringList{} << false
                                   << QStringList{} << QStringList{};
        QTest::newRow("ext mtvw") << "ext" << QStringList{"MTVW"}
                                  << (VAR_FLAG_COMPARE | VAR_FLAG_READ_MTVW | VAR_FLAG_WRITE_MTVW) << false
                                  << QStringList{"Extern.ExtSendSet(MTVW|0|5)", "Extern.IntSendSet(MTVW|0|5)",
                                                 "Extern.IntDbusMtvwSendSet(MTVW|0|5)"}
                                  << true << QStringList{} << QStringList{"Extern.ExtSendGetAll(MTVW|1)"};
        // As with DEBUG, the flags do not help a source that the external kind does not serve.
        QTest::newRow("ext serializer") << "ext" << QStringList{"SERIALIZER"} << ~0u << false << QStringList{} << false
                                        << QStringList{} << QStringList{};
        // Internal kind.
        QTest::newRow("int internal") << "int" << QStringList{"INTERNAL"}
                                      << (VAR_FLAG_COMPARE | VAR_FLAG_READ_INTERNAL | VAR_FLAG_WRITE_INTERNAL) << false
                                      << QStringList{"Internal.IntSendSet(INTERNAL|0|5)",
                                                     "Internal.IntDbusMtvwSendSet(INTERNAL|0|5)",
                                                     "Internal.IntServerInternalSendSet(INTERNAL|0|5)"}
                                      << true << QStringList{} << QStringList{};
        // Here the switch outweighs the flags: with all bits set but debug off, the write is
        // refused and answered with the old value 0.
        QTest::newRow("int extern off") << "int" << Ext << ~0u << false
                                        << QStringList{"Internal.IntSendSet(EXTERN,7|0|0)"} << false << QStringList{}
                                        << QStringList{};
        // The opposite case: no access flag at all, but with debug on the write is accepted,
        // announced and saved. The key is not repeated in the read answer, unlike for the external
        // kind.
        QTest::newRow("int extern on") << "int" << Ext << VAR_FLAG_COMPARE << true
                                       << QStringList{"Internal.IntSendSet(EXTERN,7|0|5)",
                                                      "Internal.IntDbusMtvwSendSet(EXTERN,7|0|5)",
                                                      "Internal.IntServerInternalSendSet(EXTERN,7|0|5)"}
                                       << true << QStringList{"Internal.IntSendSet(EXTERN,7|0|5)"} << QStringList{};
        QTest::newRow("int init") << "int" << QStringList{"INIT"} << ~0u << false << QStringList{} << false
                                  << QStringList{} << QStringList{};
        // The write is silent but saved, and it passes without any read or write flag.
        QTest::newRow("int diese") << "int" << QStringList{"DIESE INTERN"} << VAR_FLAG_COMPARE << false << QStringList{}
                                   << true << QStringList{"Internal.IntSendSet(DIESE INTERN|0|5)"} << QStringList{};
        // An IMX write is announced to nobody. Its reads are answered through the ServerInternal
        // registries, where the other internal rows get theirs through IntSendSet.
        QTest::newRow("int imx") << "int" << QStringList{"IMX"}
                                 << (VAR_FLAG_COMPARE | VAR_FLAG_READ_IMX | VAR_FLAG_WRITE_IMX) << false
                                 << QStringList{} << true << QStringList{"Internal.IntServerInternalSendSet(IMX|0|5)"}
                                 << QStringList{"Internal.IntServerInternalSendSetAll(IMX|1)"};
        // As in the external kind, IntSendSet is left out of the write and used for the answers to
        // this source.
        QTest::newRow("int com") << "int" << QStringList{"COM INTERN"}
                                 << (VAR_FLAG_COMPARE | VAR_FLAG_READ_COM_INTERN | VAR_FLAG_WRITE_COM_INTERN) << false
                                 << QStringList{"Internal.IntDbusMtvwSendSet(COM INTERN|0|5)",
                                                "Internal.IntServerInternalSendSet(COM INTERN|0|5)"}
                                 << true << QStringList{"Internal.IntSendSet(COM INTERN|0|5)"}
                                 << QStringList{"Internal.IntSendSetAll(COM INTERN|1)"};
        // Public kind.
        QTest::newRow("pub off") << "pub" << Ext << ~0u << false << QStringList{} << false << QStringList{}
                                 << QStringList{};
        // With the switch on, no flag is needed. The write is passed on through IntSendSet, and a
        // read sends a request without a value. Nothing is saved for the public kind in any of
        // these rows.
        QTest::newRow("pub extern on") << "pub" << Ext << 0u << true << QStringList{"Public.IntSendSet(EXTERN,7|0|5)"}
                                       << false << QStringList{"Public.IntSendGet(EXTERN,7|0)"} << QStringList{};
        // A write from COM INTERN leaves through ExtSendSet, the other direction from an EXTERN
        // write, and needs no write flag.
        QTest::newRow("pub com on") << "pub" << QStringList{"COM INTERN"}
                                    << (VAR_FLAG_COMPARE | VAR_FLAG_READ_COM_INTERN) << true
                                    << QStringList{"Public.ExtSendSet(COM INTERN|0|5)"} << false << QStringList{}
                                    << QStringList{};
        // The switch does not open the public kind to initial values: they stay silent.
        QTest::newRow("pub init on") << "pub" << QStringList{"INIT"} << ~0u << true << QStringList{} << false
                                     << QStringList{} << QStringList{};
    }
    // Performs the three accesses of one row on a fresh variable. The write comes first, so an
    // accepted 5 is what the reads then report, and a refused one leaves the initial 0.
    void policy()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, sources);
        QFETCH(unsigned int, flags);
        QFETCH(bool, debug);
        // Set in both directions for each row, so a row does not depend on what the previous one
        // left behind.
        VarsHelpers_EnableInternComm(debug);
        VarsHelpers_EnablePublicComm(debug);
        // The descriptor selects the kind, that is, which rules and which family of registries the
        // variable uses.
        CLASS_VARS::_VARS_INIT_DESC const *Desc = kind == "ext"   ? &VAR_EXT_VarsFctDesc
                                                  : kind == "int" ? &VAR_INTERNAL_VarsFctDesc
                                                                  : &VAR_PUBLIC_VarsFctDesc;
        // The memory information is supplied in every row, so a missing save request comes from
        // the rules and not from a variable that cannot be stored.
        CLASS_VARSMEMFAT_INFO_FILE Mem(VAR_MEM_FILE_LEVEL_1);
        CLASS_VARS_SIGNED<int> Var(1, 1, "T", "GROUP", "S", "V", flags, 0, 10, 0, true, nullptr, &Mem, "", "", 0, 0, "",
                                   nullptr, nullptr, nullptr, nullptr, nullptr, Desc, nullptr, "SDWORD");
        // Must exist before the write, because a spy records just what is emitted after it was
        // attached.
        QSignalSpy Saves(&Var, &CLASS_VARS::SIGNAL_SaveVarRequest);
        Log.clear();
        Var.LinearSetVarSigned(sources, 5, 0);
        QTEST(Log, "setLog");
        // Checked before the reads, so a request seen here stems from the write. How many there
        // were does not matter.
        QTEST(Saves.count() > 0, "saved");
        Log.clear();
        Var.LinearGetVarSigned(sources, 0);
        QTEST(Log, "getLog");
        Log.clear();
        Var.LinearGetAll(sources, false, QString());
        QTEST(Log, "getAllLog");
        VarsHelpers_EnableInternComm(false);
        VarsHelpers_EnablePublicComm(false);
    }

    // Writes 0 to variables that already hold 0. VAR_FLAG_COMPARE decides whether this counts as a
    // new value.
    void unchangedWrites()
    {
        CLASS_VARS_SIGNED<int> NoCompare(1, 1, "T", "G", "S", "V", VAR_FLAG_READ_EXTERN | VAR_FLAG_WRITE_EXTERN, 0, 10,
                                         0, true, nullptr, nullptr, "", "", 0, 0, "", nullptr, nullptr, nullptr,
                                         nullptr, nullptr, &VAR_EXT_VarsFctDesc, nullptr, "SDWORD");
        QSignalSpy Spy(&NoCompare, &CLASS_VARS::SIGNAL_NewValueEvent);
        NoCompare.LinearSetVarSigned({"EXTERN", "1"}, 0, 0);
        // Without the compare flag an equal value is still reported as new.
        QCOMPARE(Spy.count(), 1);
        CLASS_VARS_SIGNED<int> Compare(1, 1, "T", "G", "S", "V",
                                       VAR_FLAG_COMPARE | VAR_FLAG_READ_EXTERN | VAR_FLAG_WRITE_EXTERN, 0, 10, 0, true,
                                       nullptr, nullptr, "", "", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr,
                                       &VAR_EXT_VarsFctDesc, nullptr, "SDWORD");
        QSignalSpy Spy2(&Compare, &CLASS_VARS::SIGNAL_NewValueEvent);
        Log.clear();
        Compare.LinearSetVarSigned({"EXTERN", "1"}, 0, 0);
        QCOMPARE(Spy2.count(), 0);
        // With the flag there is no event and the Int registries stay quiet, but the writer still
        // gets its confirmation through ExtSendSet.
        QCOMPARE(Log, QStringList{"Extern.ExtSendSet(EXTERN,1|0|0)"});
        // INIT is exempt from the comparison: the same 0 raises the event even though the flag is
        // set.
        Compare.LinearSetVarSigned({"INIT"}, 0, 0);
        QCOMPARE(Spy2.count(), 1);
    }

    // A source list with no key behind EXTERN reaches the callback as it is, without an added
    // entry.
    void answerListShapes()
    {
        // Passes false where the signed variables of this file pass true.
        CLASS_VARS_STRING NoCache(1, 1, "T", "G", "S", "V", VAR_FLAG_READ_EXTERN, QString("x"), false, nullptr, nullptr,
                                  "", "", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr, &VAR_EXT_VarsFctDesc,
                                  8, "STRING");
        Log.clear();
        NoCache.LinearGetString({"EXTERN"}, 0);
        // Instead of answering with the "x" it was built with, the variable forwards a read
        // request that carries no value.
        QCOMPARE(Log, QStringList{"Extern.IntSendGet(EXTERN|0)"});
    }

    // Keys are handed out in rising order and not reused after an unregister, so an old key cannot
    // hit a callback that was added later.
    void registries()
    {
        QStringList Calls;
        // These callbacks write to the local Calls and not to Log, so the one initTestCase put
        // into this registry does not show up in the result.
        auto Make = [&Calls](QString const &Name) {
            return [&Calls, Name](CLASS_VARS *, QStringList const &, int, QVariant const &) { Calls << Name; };
        };
        // A registry nobody else fills, so the keys start at 0.
        unsigned int const First = VARSMANAGER_CallBackExtern_IntDbusMtvwSendSet_Register(Make("a"));
        unsigned int const Second = VARSMANAGER_CallBackExtern_IntDbusMtvwSendSet_Register(Make("b"));
        unsigned int const Third = VARSMANAGER_CallBackExtern_IntDbusMtvwSendSet_Register(Make("c"));
        // Compared relative to First, so the check holds whatever number the registry has reached.
        QCOMPARE(Second, First + 1);
        QCOMPARE(Third, First + 2);
        // Removing the same key twice, or one that was not issued, has no effect on the others: a
        // and c are still called below.
        VARSMANAGER_CallBackExtern_IntDbusMtvwSendSet_Unregister(Second);
        VARSMANAGER_CallBackExtern_IntDbusMtvwSendSet_Unregister(Second);
        VARSMANAGER_CallBackExtern_IntDbusMtvwSendSet_Unregister(0xFFFFFFFFu);
        unsigned int const Fourth = VARSMANAGER_CallBackExtern_IntDbusMtvwSendSet_Register(Make("d"));
        // The freed key First + 1 is not given out again; d gets the next number.
        QCOMPARE(Fourth, First + 3);
        CLASS_VARS_SIGNED<int> Var(1, 1, "T", "G", "S", "V",
                                   VAR_FLAG_COMPARE | VAR_FLAG_READ_EXTERN | VAR_FLAG_WRITE_EXTERN | VAR_FLAG_LOG_INFO,
                                   0, 10, 0, true, nullptr, nullptr, "", "", 0, 0, "", nullptr, nullptr, nullptr,
                                   nullptr, nullptr, &VAR_EXT_VarsFctDesc, nullptr, "SDWORD");
        // 3 differs from the initial 0, so the compare flag lets the write through to the
        // callbacks.
        Var.LinearSetVarSigned({"EXTERN", "1"}, 3, 0);
        // The remaining callbacks run in the order of registration, with b missing.
        QCOMPARE(Calls, (QStringList{"a", "c", "d"}));
        // The callbacks hold a reference to Calls, which ends with this function, so leaving them
        // registered would break the next write that reaches this registry.
        for (unsigned int Key : {First, Third, Fourth})
            VARSMANAGER_CallBackExtern_IntDbusMtvwSendSet_Unregister(Key);
    }
};
DRX_TEST(TestPolicy)

#include "tst_policy.moc"
