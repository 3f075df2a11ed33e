/*
 * Tests the variable classes for integers, floats, strings, booleans and bit arrays through their
 * public calls. Most cases follow a write through its steps: limits, comparison with the current
 * value, set callback, store, then notification. A HookRecorder passed as the variable's
 * descriptor logs these steps as text, so the tests can check their order as well as their result,
 * and a signal spy checks what is emitted. Other cases cover index arithmetic, conversion to and
 * from JSON, and calls made by name through Qt's meta-object system.
 */
#include "drxtest.h"
#include "hook_recorder.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsFloat.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsVariantArray.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFatInfoFile.h"
#include "catalogue/CATALOGUE_Flags.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <cmath>
#include <memory>

namespace
{
QStringList const Src{"INTERNAL"};
// Filled by StoreNothing, which as a plain function cannot capture a local list. It outlives a
// single test, so a test that uses it clears it first.
QStringList SetLog;

// Records the call and leaves the store alone, which shows what the variable reports when a
// callback swallows the value.
void StoreNothing(CLASS_VARS_SIGNED<int> *, QStringList *, int New, int Old, int Index)
{
    SetLog << QString("set %1 %2 %3").arg(New).arg(Old).arg(Index);
}
// Stores something other than the requested value, so that a report of the request can be told
// from a report of the stored value.
void StoreDouble(CLASS_VARS_SIGNED<int> *Var, QStringList *, int New, int, int Index)
{
    Var->CacheWriteVarValue(New * 2, Index, QString());
}
int GetSeven(CLASS_VARS_SIGNED<int> *, QStringList *, int)
{
    return 7;
}
// Makes the initial value depend on the index, so that each item can be recognised: with default
// 0, index 2 gets 2.
void InitIndexed(CLASS_VARS_SIGNED<int> *Var, int Default, int Index)
{
    Var->CacheWriteVarValue(Default + Index, Index, QString());
}
// Data must point to a live QString, which receives the text as the callback saw it.
bool CheckText(CLASS_VARS_STRING *, QStringList *, QString const &Text, int, void *Data)
{
    *static_cast<QString *>(Data) = Text;
    return true;
}

// Builds the integer variable shared by most tests, with limits -10 to 10 and default 0. The
// caller owns it, while the descriptor, index and memory object are passed by address and have to
// outlive it.
CLASS_VARS_SIGNED<int> *MakeSigned(CLASS_VARS::_VARS_INIT_DESC const *Desc, CLASS_VARS_INDEX const *Index,
                                   CLASS_VARS_SIGNED<int>::T_GET Get, CLASS_VARS_SIGNED<int>::T_SET Set,
                                   CLASS_VARS_SIGNED<int>::T_INIT Init = nullptr, CLASS_VARS_ENUM const *Enum = nullptr,
                                   CLASS_ABSTRACT_VARSMEM_INFO *Mem = nullptr)
{
    return new CLASS_VARS_SIGNED<int>(10, 11, "VAR_TYPE_INTERNAL", "G", "S", "V",
                                      VAR_FLAG_READ_EXTERN | VAR_FLAG_WRITE_EXTERN, -10, 10, 0, true, Index, Mem, "C",
                                      "R", 1, 2, "CAT", Get, Set, Init, nullptr, nullptr, Desc, Enum, "SDWORD");
}
} // namespace

class TestVariables : public QObject
{
    Q_OBJECT
private slots:
    // Queued calls copy their arguments and need the types registered under the names used in
    // Q_ARG. Without these two lines queuedInvocation could not queue its calls.
    void initTestCase()
    {
        qRegisterMetaType<SDWord>("SDWord");
        qRegisterMetaType<Bool>("Bool");
    }

    // A variable without an index behaves as one item at linear index 0, addressed by an empty
    // index list.
    void scalarIndexArithmetic()
    {
        HookRecorder Rec;
        std::unique_ptr<CLASS_VARS_SIGNED<int>> Var(MakeSigned(&Rec.Desc, nullptr, nullptr, nullptr));
        QCOMPARE(Var->GetItemCount(), 1);
        QCOMPARE(Var->GetMaxLinearIndex(), 0);
        QVERIFY(Var->VerifyLinearIndex(0));
        QVERIFY(!Var->VerifyLinearIndex(1));
        // Starts at 5 so that the 0 found afterwards must have been written by the call.
        int Linear = 5;
        QVERIFY(Var->VerifyVarIndex(std::vector<int>{}, &Linear));
        QCOMPARE(Linear, 0);
        // One index value is one too many for a scalar, even though linear index 0 exists.
        QVERIFY(!Var->VerifyVarIndex(std::vector<int>{0}, &Linear));
        bool Ok = true;
        QCOMPARE(Var->GetLinearIndex({1}, &Ok), -1);
        QVERIFY(!Ok);
        // The list is emptied, not appended to, because a scalar has no index values to report.
        QList<int> List{3};
        Var->GetIndexInList(0, List);
        QVERIFY(List.isEmpty());
        // The refused index {0} is answered differently by each call: the typed getter gives the
        // largest int, Get gives false, and the cache and default getters give 255. The recorder
        // stays empty, so no hook runs for a refused read.
        QCOMPARE(Var->GetVarSigned(Src, {0}), 2147483647);
        QCOMPARE(Var->Get(Src, {0}), QVariant(false));
        QCOMPARE(Var->MultiCacheGet(Src, "", {0}), QVariant(255));
        QCOMPARE(Var->GetDefaultValue({0}), QVariant(255));
        QVERIFY(Rec.Log.isEmpty());
        QJsonObject Json = Var->ToJson();
        // Absent parts are left out of the JSON instead of being written as null or empty.
        QVERIFY(!Json.contains("IndexName"));
        QVERIFY(!Json.contains("MemObj"));
        QCOMPARE(Json.value("ClassVarType").toString(), QString("SIGNED"));
        QCOMPARE(Json.value("ExportCat").toString(), QString("CAT"));
    }

    // Four values of A times two values of B give eight items. The last dimension runs fastest.
    void indexedArithmetic()
    {
        CLASS_VARS_DIM A("DIM_A", 0, 3, nullptr, 0);
        CLASS_VARS_DIM B("DIM_B", 1, 2, nullptr, 0);
        CLASS_VARS_INDEX Index("IDX_AB", {&A, &B}, 0);
        std::unique_ptr<CLASS_VARS_SIGNED<int>> Var(MakeSigned(nullptr, &Index, nullptr, nullptr));
        QCOMPARE(Var->GetItemCount(), 8);
        bool Ok = false;
        // The lower limits are subtracted first: {2, 1} gives 2 * 2 + 0 = 4, {2, 2} gives 2 * 2 +
        // 1 = 5 and {3, 2} gives 3 * 2 + 1 = 7.
        QCOMPARE(Var->GetLinearIndex({2, 1}, &Ok), 4);
        QCOMPARE(Var->GetLinearIndex({2, 2}, &Ok), 5);
        QCOMPARE(Var->GetLinearIndex({3, 2}, &Ok), 7);
        // Zero is below B's lower limit 1, 4 is above A's upper limit 3, and a single value is too
        // short for two dimensions.
        QCOMPARE(Var->GetLinearIndex({0, 0}, &Ok), -1);
        QCOMPARE(Var->GetLinearIndex({4, 1}, &Ok), -1);
        QCOMPARE(Var->GetLinearIndex({1}, &Ok), -1);
        // The 9 has to disappear, as the list is replaced. Index 5 splits into 5 / 2 = 2 for A and
        // 5 % 2 = 1 for B, and adding B's lower limit gives {2, 2}.
        std::vector<int> Values{9};
        Var->GetIndexInList(5, Values);
        QCOMPARE(Values, (std::vector<int>{2, 2}));
        QCOMPARE(Var->GetDimInList(&B), (QList<int>{1, 2}));
        // Same name and limits as B but another object: dimensions are matched by address, so
        // nothing is found.
        CLASS_VARS_DIM Other("DIM_B", 1, 2, nullptr, 0);
        QVERIFY(Var->GetDimInList(&Other).isEmpty());
        Var->SetVarSigned(Src, 5, {3, 2});
        QCOMPARE(Var->LinearGetVarSignedValue(Src, 7), 5);
        QCOMPARE(Var->GetVarSignedValue(Src, {3, 2}), 5);
        QCOMPARE(Var->GetVarSignedDefaultValue({3, 2}), 0);
    }

    // Once a set callback is present, the variable compares before calling it and reports
    // afterwards what can be read back.
    void setCallbackContract()
    {
        HookRecorder Rec;
        SetLog.clear();
        std::unique_ptr<CLASS_VARS_SIGNED<int>> Nothing(MakeSigned(&Rec.Desc, nullptr, nullptr, StoreNothing));
        QSignalSpy Spy(Nothing.get(), &CLASS_VARS::SIGNAL_NewValueEvent);
        Nothing->LinearSetVarSigned(Src, 4, 0);
        QCOMPARE(SetLog, QStringList{"set 4 0 0"});
        // The callback ignored the 4, yet the write counts as a change, because 4 differed from
        // the old 0. Both the hook and the signal carry the value read back, which is still 0.
        QCOMPARE(Rec.Log.last(), QString("changed 0 0"));
        QCOMPARE(Spy.count(), 1);
        QCOMPARE(Spy.at(0).at(3).toInt(), 0);
        // With Force set, the callback gets the new value as the old one too, so it logs 3 3
        // although the store holds 0.
        Rec.Force = true;
        Nothing->LinearSetVarSigned(Src, 3, 0);
        QCOMPARE(SetLog.last(), QString("set 3 3 0"));

        // The recorder is shared with the variables below, so the forced mode must end here.
        Rec.Force = false;
        std::unique_ptr<CLASS_VARS_SIGNED<int>> Twice(MakeSigned(&Rec.Desc, nullptr, nullptr, StoreDouble));
        Twice->LinearSetVarSigned(Src, 3, 0);
        // The request was 3 and the callback stored 6; the hook reports the stored value.
        QCOMPARE(Rec.Log.last(), QString("changed 0 6"));
        QCOMPARE(Twice->LinearGetVarSignedValue(Src, 0), 6);

        // The get callback answers every read and the comparison.
        std::unique_ptr<CLASS_VARS_SIGNED<int>> Seven(MakeSigned(&Rec.Desc, nullptr, GetSeven, nullptr));
        Rec.Log.clear();
        Seven->LinearSetVarSigned(Src, 7, 0);
        // 7 equals the get callback's answer, so the write is no change, although no 7 was ever
        // stored.
        QCOMPARE(Rec.Log.last(), QString("notchanged 0 7"));
        QCOMPARE(Seven->LinearGetVarSigned(Src, 0, "other"), 7);
    }

    // Limits are tested at and just beyond their edge, and CheckValue is set against the more
    // lenient conversion done by a write.
    void rangeChecks()
    {
        HookRecorder Rec;
        // Forcing does not override the limits: 11 exceeds 10 and is refused. The log has no
        // "force" entry, so the limits are checked before the hook is asked.
        Rec.Force = true;
        std::unique_ptr<CLASS_VARS_SIGNED<int>> Var(MakeSigned(&Rec.Desc, nullptr, nullptr, nullptr));
        Var->SetVarSigned(Src, 11, {});
        QCOMPARE(Rec.Log, (QStringList{"beforeset", "notchanged 0 0"}));
        QVERIFY(Var->CheckValue(QVariant(QString("7"))));
        QVERIFY(!Var->CheckValue(QVariant(QString("x"))));
        QVERIFY(!Var->CheckValue(QVariant(11)));
        // Text that is no number leaves the value at 0.
        Var->LinearSet(Src, QVariant(QString("letters")), 0);
        QCOMPARE(Var->LinearGetVarSignedValue(Src, 0), 0);

        // Limits and default are given as the hex text of IEEE 754 single precision bit patterns.
        // In 42c80000 the exponent is 133 - 127 = 6 and the mantissa 1.5625, so the value is 64 *
        // 1.5625 = 100.
        CLASS_VARS_FLOAT Float(1, 1, "T", "G", "S", "F", 0, QByteArray("3f800000"), QByteArray("42c80000"),
                               QByteArray("40000000"), true, nullptr, nullptr, "", "", 0, 0, "", nullptr, nullptr,
                               nullptr, nullptr, nullptr, &Rec.Desc, nullptr, "FLOAT");
        QCOMPARE(Float.GetFloatMinValue(), 1.0f);
        QCOMPARE(Float.GetFloatMaxValue(), 100.0f);
        QCOMPARE(Float.LinearGetFloatValue(Src, 0), 2.0f);
        Rec.Log.clear();
        // NaN and 100.5 are both refused and leave the default 2. The limit 100 itself is accepted
        // further down, so the range includes its ends.
        Float.LinearSetFloat(Src, std::nanf(""), 0);
        Float.LinearSetFloat(Src, 100.5f, 0);
        QCOMPARE(Rec.Log, (QStringList{"beforeset", "notchanged 0 2", "beforeset", "notchanged 0 2"}));
        Float.LinearSetFloat(Src, 100.0f, 0);
        QCOMPARE(Float.LinearGetFloatValue(Src, 0), 100.0f);
        QVERIFY(!Float.CheckValue(QVariant(QString("abc"))));
        // JSON is read strictly by type: a string is refused even when its text is a number.
        QVERIFY(!Float.GetValueFromJson(QJsonValue(QString("1.5")), 0).isValid());
        QCOMPARE(Float.GetValueFromJson(QJsonValue(1.5), 0), QVariant(1.5f));

        // The 8 near the end is the length limit that the next checks run up against.
        CLASS_VARS_STRING Text(1, 1, "T", "G", "S", "Str", 0, QString(), true, nullptr, nullptr, "", "", 0, 0, "",
                               nullptr, nullptr, nullptr, CheckText, nullptr, &Rec.Desc, 8, "STRING");
        Rec.Force = true;
        Rec.Log.clear();
        // Nine characters exceed the limit of 8, so the old empty text stays and nothing follows
        // the index in the log entry.
        Text.LinearSetString(Src, "123456789", 0);
        QCOMPARE(Rec.Log, (QStringList{"beforeset", "notchanged 0 "}));
        // Four characters outside the basic plane take two UTF-16 units each, which makes 8 by
        // QString::size but 16 bytes in UTF-8. Acceptance shows that the limit does not count
        // UTF-8 bytes.
        QString const Wide = QString::fromUcs4(U"\U0001F600\U0001F600\U0001F600\U0001F600");
        QVERIFY(Text.VerifyVarValue(Wide));
        // A write converts the number to text, while CheckValue and the JSON reader refuse a
        // number outright.
        Text.LinearSet(Src, QVariant(42), 0);
        QCOMPARE(Text.LinearGetString(Src, 0), QString("42"));
        QVERIFY(!Text.CheckValue(QVariant(5)));
        QVERIFY(!Text.GetValueFromJson(QJsonValue(42), 0).isValid());
        QString Seen;
        // The callback receives the text up to the embedded null character, "ab" out of five
        // characters.
        QVERIFY(Text.CallUserFunction(nullptr, QVariant(QString("ab") + QChar(0) + "cd"), 0, &Seen));
        QCOMPARE(Seen, QString("ab"));
        // A direct store write skips the length limit: 20 characters are kept although 8 are
        // allowed. Code that uses this call, such as a callback, has to check lengths itself.
        Text.CacheWriteVarValue(QString(20, 'x'), 0, QString());
        QCOMPARE(Text.LinearGetString(Src, 0).size(), 20);
    }

    // A read at an index the variable refuses answers the type's maximum.
    void refusedIndexRead()
    {
        CLASS_VARS_UNSIGNED<unsigned int> Unsigned(1, 1, "T", "G", "S", "U", 0, 0u, 10u, 0u, true, nullptr, nullptr, "",
                                                   "", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                   nullptr, "DWORD");
        // A scalar refuses the index {1}. The answer 4294967295 lies outside the variable's own
        // range 0 to 10, so it cannot be mistaken for a stored value.
        QCOMPARE(Unsigned.GetVarUnsigned(Src, {1}), 4294967295u);
    }

    // Initialising fills the store without the notifications that a normal write sends.
    void initVar()
    {
        CLASS_VARS_DIM A("DIM_A", 0, 2, nullptr, 0);
        CLASS_VARS_INDEX Index("IDX_A", {&A}, 0);
        HookRecorder Rec;
        std::unique_ptr<CLASS_VARS_SIGNED<int>> Var(MakeSigned(&Rec.Desc, &Index, nullptr, nullptr, InitIndexed));
        QSignalSpy Spy(Var.get(), &CLASS_VARS::SIGNAL_NewValueEvent);
        Var->InitVar();
        QCOMPARE(Var->LinearGetVarSignedValue(Src, 2), 2);
        // The three init writes reach neither the recorder nor the signal, so listeners do not
        // learn of initial values this way.
        QVERIFY(Rec.Log.isEmpty());
        QCOMPARE(Spy.count(), 0);
        std::unique_ptr<CLASS_VARS_SIGNED<int>> NoInit(MakeSigned(&Rec.Desc, &Index, nullptr, nullptr));
        NoInit->InitVar();
        // Without an init function the items stay at their defaults.
        QVERIFY(NoInit->GetAllLinearIndexDifferentsFromDefault("").isEmpty());
    }

    // With the cache switched off the variable passes values on but does not keep them, so a read
    // goes on giving the default false.
    void boolWithoutCache()
    {
        HookRecorder Rec;
        CLASS_VARS_BOOL Var(1, 1, "T", "G", "S", "B", 0, false, false, nullptr, nullptr, "", "", 0, 0, "", nullptr,
                            nullptr, nullptr, nullptr, nullptr, &Rec.Desc, "BOOL");
        QSignalSpy Spy(&Var, &CLASS_VARS::SIGNAL_NewValueEvent);
        Var.LinearSetBool(Src, true, 0);
        QCOMPARE(Spy.count(), 1);
        // The signal carries the written true, as reading the value back would give false.
        QCOMPARE(Spy.at(0).at(3), QVariant(true));
        QVERIFY(!Var.LinearGetBoolValue(Src, 0));
        Var.LinearSetBool(Src, false, 0);
        // Comparison is made against the default: writing false is no change, while writing true a
        // second time below counts as one again.
        QCOMPARE(Rec.Log.last(), QString("notchanged 0 false"));
        Var.LinearSet(Src, QVariant(QString("true")), 0);
        QCOMPARE(Spy.count(), 2);
        // CheckValue refuses the very text that LinearSet has just converted and accepted.
        QVERIFY(!Var.CheckValue(QVariant(QString("true"))));
    }

    void persistentJson()
    {
        // Declared before the variable that points to it, so it is destroyed after it.
        CLASS_VARSMEMFAT_INFO_FILE Mem(VAR_MEM_FILE_LEVEL_4);
        std::unique_ptr<CLASS_VARS_SIGNED<int>> Var(
            MakeSigned(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &Mem));
        QJsonObject Json = Var->ToJson();
        QCOMPARE(Json.value("MemObj").toObject().value("MemFileInfoLevel").toInt(), 4);
        CLASS_VARS_SIGNED<int> Back(Json, nullptr, nullptr);
        QVERIFY(Back.IsValid());
        // The JSON does describe a memory object, but the rebuilt variable holds none, so code
        // that restores variables this way cannot count on persistence.
        QVERIFY(Back.GetMemInfo() == nullptr);
        QCOMPARE(Back.GetFlags(), VAR_FLAG_READ_EXTERN | VAR_FLAG_WRITE_EXTERN);
        // The flags are mandatory: without this key the variable is invalid rather than given a
        // default.
        Json.remove("Flag");
        QVERIFY(!CLASS_VARS_SIGNED<int>(Json, nullptr, nullptr).IsValid());
        Json = Var->ToJson();
        // Type names are case sensitive, so "signed" is not recognised. A valid name of another
        // type, "FLOAT", is refused by the integer class as well.
        Json.insert("ClassVarType", "signed");
        QCOMPARE(CLASS_VARS::GetTypeFromJson(Json), CLASS_VARS::INVALID);
        Json.insert("ClassVarType", "FLOAT");
        QVERIFY(!CLASS_VARS_SIGNED<int>(Json, nullptr, nullptr).IsValid());
    }

    // A default function given at construction yields default 0 + index, which is why index 2 has
    // default 2.
    void customDefaultsReportEveryIndex()
    {
        CLASS_VARS_DIM A("DIM_A", 0, 2, nullptr, 0);
        CLASS_VARS_INDEX Index("IDX_A", {&A}, 0);
        HookRecorder Rec;
        CLASS_VARS_SIGNED<int> Var(
            1, 1, "T", "G", "S", "V", 0, -10, 10, 0, true, &Index, nullptr, "", "", 0, 0, "", nullptr, nullptr, nullptr,
            nullptr, [](int Given, int I) { return Given + I; }, &Rec.Desc, nullptr, "SDWORD");
        QCOMPARE(Var.LinearGetVarSignedDefaultValue(2), 2);
        // Nothing was written, yet all three indexes are reported. With custom defaults this call
        // does not leave out the items that still hold their default.
        Var.LinearGetAll(Src, true, QString());
        QCOMPARE(Rec.Log, (QStringList{"beforeget", "aftergetall 3"}));
        // A default outside the limits is refused when written back by a reset.
        CLASS_VARS_SIGNED<int> Outside(1, 1, "T", "G", "S", "V", 0, 0, 5, 9, true, nullptr, nullptr, "", "", 0, 0, "",
                                       nullptr, nullptr, nullptr, nullptr, nullptr, &Rec.Desc, nullptr, "SDWORD");
        Outside.LinearSetVarSigned(Src, 3, 0);
        Rec.Log.clear();
        // The reset writes 9 through the normal limit check, is refused, and the 3 stays. Such a
        // variable cannot be brought back to its default this way.
        Outside.ResetVar(Src);
        QCOMPARE(Rec.Log, (QStringList{"beforeset", "notchanged 0 3"}));
    }

    // An index this large must not be walked item by item. The range 0..100663301 has 100663302
    // values, and times 4 that makes 402653208 items.
    void hugeReadAllRefused()
    {
        CLASS_VARS_DIM Micro("DIM_MICRO", 0, 3, nullptr, 0);
        CLASS_VARS_DIM Addr("DIM_DBG_ADDR", 0, 100663301, nullptr, 0);
        CLASS_VARS_INDEX Index("IDX_MICRO_ADDR", {&Micro, &Addr}, 0);
        HookRecorder Rec;
        CLASS_VARS_SIGNED<int> Var(1, 1, "T", "G", "S", "V", 0, 0, 255, 0, true, &Index, nullptr, "", "", 0, 0, "",
                                   nullptr, nullptr, nullptr, nullptr, nullptr, &Rec.Desc, nullptr, "SDWORD");
        QCOMPARE(Var.GetItemCount(), 402653208);
        // Writes the last valid index, so a single item differs from its default.
        Var.LinearSetVarSigned(Src, 7, 402653207);
        Rec.Log.clear();
        // Reading everything stops after the first hook. With true the call succeeds, as it has
        // just the one differing item to report.
        Var.LinearGetAll(Src, false, QString());
        QCOMPARE(Rec.Log, QStringList{"beforeget"});
        Rec.Log.clear();
        Var.LinearGetAll(Src, true, QString());
        QCOMPARE(Rec.Log, (QStringList{"beforeget", "afterget 402653207 7"}));
        Rec.Log.clear();
        // The reset, too, touches the one differing item: a single write back to 0 is logged, with
        // the force hook asked after the limits have passed.
        Var.ResetVar(Src);
        QCOMPARE(Rec.Log, (QStringList{"beforeset", "force", "changed 402653207 0"}));
    }

    // The methods are found by the text of their name and argument types, so renaming a parameter
    // type breaks these calls at run time, not at compile time.
    void queuedInvocation()
    {
        std::unique_ptr<CLASS_VARS_SIGNED<int>> Var(MakeSigned(nullptr, nullptr, nullptr, nullptr));
        QVERIFY(QMetaObject::invokeMethod(Var.get(), "LinearSet", Qt::QueuedConnection,
                                          Q_ARG(T_VAR_EVT_SRC, QStringList{"INTERNAL"}), Q_ARG(QVariant, QVariant(4)),
                                          Q_ARG(SDWord, 0)));
        // Still 0: a queued call runs once the event loop of the object's thread processes it.
        QCOMPARE(Var->LinearGetVarSignedValue(Src, 0), 0);
        QCoreApplication::processEvents();
        QCOMPARE(Var->LinearGetVarSignedValue(Src, 0), 4);
        // The same method with its last string argument given; both the three and the four
        // argument form must be callable by name.
        QVERIFY(QMetaObject::invokeMethod(Var.get(), "LinearSet", Qt::QueuedConnection,
                                          Q_ARG(T_VAR_EVT_SRC, QStringList{"INTERNAL"}), Q_ARG(QVariant, QVariant(6)),
                                          Q_ARG(SDWord, 0), Q_ARG(QString, QString())));
        QCoreApplication::processEvents();
        QCOMPARE(Var->LinearGetVarSignedValue(Src, 0), 6);
        QVariant Result;
        // A direct call, since a queued one cannot hand back a return value.
        QVERIFY(QMetaObject::invokeMethod(Var.get(), "LinearGet", Qt::DirectConnection, Q_RETURN_ARG(QVariant, Result),
                                          Q_ARG(T_VAR_EVT_SRC, QStringList{"INTERNAL"}), Q_ARG(SDWord, 0)));
        QCOMPARE(Result, QVariant(6));
        QVERIFY(QMetaObject::invokeMethod(Var.get(), "LinearGetAll", Qt::QueuedConnection,
                                          Q_ARG(T_VAR_EVT_SRC, QStringList{"INTERNAL"}), Q_ARG(Bool, true)));
        // Delivers the queued read while the variable still exists; there is no result to compare.
        QCoreApplication::processEvents();
    }

    void bitArrays()
    {
        // Forty bits need two 32-bit words of eight hex digits. Bit 0 is the lowest bit of the
        // first word and bit 32 the lowest bit of the second, so each word reads 00000001.
        QBitArray Bits(40);
        Bits.setBit(0);
        Bits.setBit(32);
        QCOMPARE(CLASS_VARS_BOOL_ARRAY::BitArrayToBitfieldArray(Bits), QByteArray("0000000100000001"));
        // Exactly 32 bits fill one word, with no empty second word after it.
        QCOMPARE(CLASS_VARS_BOOL_ARRAY::BitArrayToBitfieldArray(QBitArray(32, true)), QByteArray("ffffffff"));
        QVERIFY(CLASS_VARS_BOOL_ARRAY::BitArrayToBitfieldArray(QBitArray()).isEmpty());
        QCOMPARE(CLASS_VARS_BOOL_ARRAY::BitfieldArrayToBitArray("0000000100000001", 40), Bits);
        QBitArray Low(12);
        for (int i = 0; i < 9; ++i)
            Low.setBit(i);
        // A text shorter than eight digits is accepted: 1ff sets the nine lowest bits, and the
        // remaining three of the twelve stay clear.
        QCOMPARE(CLASS_VARS_BOOL_ARRAY::BitfieldArrayToBitArray("1ff", 12), Low);
        QBitArray First(4);
        First.setBit(0);
        // One byte per bit, and just the value 1 counts as set; 2 and 0xff give a clear bit.
        QCOMPARE(CLASS_VARS_BOOL_ARRAY::ByteArrayToBitArray(QByteArray("\x01\x02\xff\x00", 4)), First);
        // An empty array satisfies both questions, so a caller that needs to tell them apart must
        // check for emptiness first.
        QVERIFY(CLASS_VARS_BOOL_ARRAY::BitArrayIsAllSetToFalse(QBitArray()));
        QVERIFY(CLASS_VARS_BOOL_ARRAY::BitArrayIsAllSetToTrue(QBitArray()));

        CLASS_VARS_BOOL_ARRAY Var(1, 1, "T", "G", "S", "Bits", 0, true, true, nullptr, nullptr, "", "", 0, 0, "",
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 5, false, "TAB_BOOL");
        QBitArray Expected(5, true);
        Expected.clearBit(1);
        // The three given values fill bits 0 to 2, and bits 3 and 4 take the default true, which
        // leaves bit 1 as the one clear bit.
        QCOMPARE(Var.GetValueFromJson(QJsonArray{true, 0, 1}, 0), QVariant(Expected));
        QCOMPARE(Var.GetValueFromJson(QJsonArray{}, 0), QVariant(QBitArray(5, true)));
        // Elements must be booleans or the numbers 0 and 1; other numbers and text are refused, as
        // is a sixth element for five bits.
        QVERIFY(!Var.GetValueFromJson(QJsonArray{2}, 0).isValid());
        QVERIFY(!Var.GetValueFromJson(QJsonArray{0.5}, 0).isValid());
        QVERIFY(!Var.GetValueFromJson(QJsonArray{"1"}, 0).isValid());
        QVERIFY(!Var.GetValueFromJson(QJsonArray{1, 1, 1, 1, 1, 1}, 0).isValid());
        QVERIFY(!Var.CheckValue(QVariant(3)));
        QCOMPARE(Var.ToJson().value("UseBitField"), QJsonValue(false));

        QMap<int, QString> Names{{0, "A"}, {1, "B"}, {2, "C"}};
        // Takes the map by address, so Names is declared first and lives longer.
        CLASS_VARS_ENUM Enum("ENUM_ABC", &Names, nullptr, nullptr, 0);
        CLASS_VARS_BOOL_ARRAY Named(1, 1, "T", "G", "S", "Named", 0, false, true, nullptr, nullptr, "", "", 0, 0, "",
                                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &Enum, 3, true, "MAP_ENUM");
        QBitArray AC(3);
        AC.setBit(0);
        AC.setBit(2);
        // With an enum attached, the JSON lists the names of the set bits. Their order and
        // repetition do not matter: "C", "A", "C" sets bits 2 and 0. An unknown name makes the
        // whole value invalid.
        QCOMPARE(Named.GetValueFromJson(QJsonArray{"C", "A", "C"}, 0), QVariant(AC));
        QVERIFY(!Named.GetValueFromJson(QJsonArray{"D"}, 0).isValid());
        QCOMPARE(Named.GetValueFromJson(QJsonArray{}, 0), QVariant(QBitArray(3)));
        QJsonObject Json = Named.ToJson();
        QCOMPARE(Json.value("UseBitField"), QJsonValue(true));
        // Unlike the flags of an integer variable, this key is optional. When it is missing, the
        // variable stays valid and falls back to false.
        Json.remove("UseBitField");
        // The JSON refers to its enum by name, so rebuilding needs this table to find the object.
        QHash<QString, CLASS_VARS_ENUM const *> Enums{{"ENUM_ABC", &Enum}};
        CLASS_VARS_BOOL_ARRAY Back(Json, nullptr, &Enums);
        QVERIFY(Back.IsValid());
        QVERIFY(!Back.TransmitAsBitField());
    }
};
DRX_TEST(TestVariables)

#include "tst_variables.moc"
