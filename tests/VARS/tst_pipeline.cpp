/*
 * Runs nine kinds of variable through the same write, read, reset and JSON steps and checks which
 * hooks fire, in what order, and what is stored and signalled. KindOf supplies a factory and
 * sample values for each kind, so the test bodies stay free of type details except where JSON is
 * turned back into an object. A HookRecorder is attached through its descriptor; it logs each hook
 * call as text, and its switches decide what the hooks answer. The tests compare that log with the
 * expected sequence, and so fix the order of the pipeline's steps.
 */
#include "drxtest.h"
#include "hook_recorder.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsFloat.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsStruct.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsVariantArray.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

#include <QSignalSpy>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
// One dimension from 0 to 3 gives the shared index four items, so the linear indexes 0 to 3 are
// valid and 4 is the first bad one. The dimension stands first because objects at namespace scope
// in one source file are initialized in order.
CLASS_VARS_DIM const Dim4("DIM_T", 0, 3, nullptr, 0);
CLASS_VARS_INDEX const Index4("IDX_T", {&Dim4}, 0);
QStringList const Src{"EXTERN", "client"};

// One variable class under test: how to build it and which values to use.
struct Kind
{
    // Returns a new object that the caller owns; the tests put it in a unique_ptr. The descriptor
    // passed in belongs to the caller.
    std::function<CLASS_VARS *(CLASS_VARS::_VARS_INIT_DESC const *)> Make;
    QVariant Current; // the default at every index
    QVariant Different; // a valid other value
    QVariant Refused; // refused by the value check (invalid: no check)
    // What a read answers when the before-get hook refuses it or the linear index is out of range.
    QVariant RefusedRead;
};

// Picks the kind by name. A name that matches none of the tests falls through to the bit array at
// the end, which is how "bits" gets there.
Kind KindOf(QString const &Name)
{
    // A bool has no value that a check could refuse, so Refused stays invalid and writes_data
    // leaves out that scenario. Its refused read is false, the same as its default.
    if (Name == "bool")
        return {[](CLASS_VARS::_VARS_INIT_DESC const *D) -> CLASS_VARS * {
                    return new CLASS_VARS_BOOL(1, 1, "VAR_TYPE_EXTERNAL", "G", "S", "vBool", 0, false, true, &Index4,
                                               nullptr, "B", "B", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr,
                                               D, "BOOL");
                },
                QVariant(false), QVariant(true), QVariant(), QVariant(false)};
    if (Name == "float")
        return {[](CLASS_VARS::_VARS_INIT_DESC const *D) -> CLASS_VARS * {
                    // The range is 10 to 20 with default 12.5, so 20.5 is refused. A refused read
                    // answers 0, which lies outside the range and cannot be mistaken for a stored
                    // value.
                    return new CLASS_VARS_FLOAT(2, 2, "VAR_TYPE_EXTERNAL", "G", "S", "vFloat", 0, 10.0f, 20.0f, 12.5f,
                                                true, &Index4, nullptr, "F", "F", 0, 0, "", nullptr, nullptr, nullptr,
                                                nullptr, nullptr, D, nullptr, "FLOAT");
                },
                QVariant(12.5f), QVariant(15.0f), QVariant(20.5f), QVariant(0.0f)};
    if (Name == "signed")
        return {[](CLASS_VARS::_VARS_INIT_DESC const *D) -> CLASS_VARS * {
                    // The range is -100 to 100, so 101 is the first value refused. A refused read
                    // answers the largest int, again outside the range.
                    return new CLASS_VARS_SIGNED<int>(3, 3, "VAR_TYPE_EXTERNAL", "G", "S", "vSigned", 0, -100, 100, 0,
                                                      true, &Index4, nullptr, "I", "I", 0, 0, "", nullptr, nullptr,
                                                      nullptr, nullptr, nullptr, D, nullptr, "SDWORD");
                },
                QVariant(0), QVariant(-7), QVariant(101), QVariant(2147483647)};
    if (Name == "unsigned")
        return {[](CLASS_VARS::_VARS_INIT_DESC const *D) -> CLASS_VARS * {
                    // The range is 0 to 10. The largest unsigned number serves both as a value
                    // that the check refuses and as the answer of a refused read.
                    return new CLASS_VARS_UNSIGNED<unsigned int>(
                        4, 4, "VAR_TYPE_EXTERNAL", "G", "S", "vUnsigned", 0, 0u, 10u, 1u, true, &Index4, nullptr, "U",
                        "U", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr, D, nullptr, "DWORD");
                },
                QVariant(1u), QVariant(9u), QVariant(4294967295u), QVariant(4294967295u)};
    if (Name == "string")
        return {[](CLASS_VARS::_VARS_INIT_DESC const *D) -> CLASS_VARS * {
                    // The limit is 8 characters, so the nine of "123456789" are refused. "ABC"
                    // against "abc" makes sure that a difference in case alone counts as a change.
                    return new CLASS_VARS_STRING(5, 5, "VAR_TYPE_EXTERNAL", "G", "S", "vString", 0, QString("abc"),
                                                 true, &Index4, nullptr, "T", "T", 0, 0, "", nullptr, nullptr, nullptr,
                                                 nullptr, nullptr, D, 8, "STRING");
                },
                QVariant(QString("abc")), QVariant(QString("ABC")), QVariant(QString("123456789")),
                QVariant(QString(""))};
    if (Name == "bytes")
        return {[](CLASS_VARS::_VARS_INIT_DESC const *D) -> CLASS_VARS * {
                    // Three bytes, each from 0 to 200 with default 5. In the refused value the
                    // middle byte is 0xfa, 250, and that one element is enough to refuse the whole
                    // array.
                    return new CLASS_VARS_BYTE_ARRAY(7, 7, "VAR_TYPE_EXTERNAL", "G", "S", "vBytes", 0, 0, 200, 5, true,
                                                     &Index4, nullptr, "Y", "Y", 0, 0, "", nullptr, nullptr, nullptr,
                                                     nullptr, nullptr, D, nullptr, 3, "TAB_BYTE");
                },
                QVariant(QByteArray("\x05\x05\x05")), QVariant(QByteArray("\x01\x02\x03")),
                QVariant(QByteArray("\x01\xfa\x03")), QVariant(QByteArray("\x05\x05\x05"))};
    if (Name == "list")
        return {[](CLASS_VARS::_VARS_INIT_DESC const *D) -> CLASS_VARS * {
                    // Two elements, each from 0 to 100 with default 5. The refused list has a good
                    // first element and 101 as its second, so the check has to go past the first.
                    return new CLASS_VARS_VARIANT_ARRAY(8, 8, "VAR_TYPE_EXTERNAL", "G", "S", "vList", 0, QVariant(0u),
                                                        QVariant(100u), QVariant(5u), true, &Index4, nullptr, "L", "L",
                                                        0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr, D,
                                                        nullptr, 2, 1, QMetaType::UInt, "TAB_WORD");
                },
                QVariant(QList<QVariant>{5u, 5u}), QVariant(QList<QVariant>{7u, 8u}),
                QVariant(QList<QVariant>{7u, 101u}), QVariant(QList<QVariant>{5u, 5u})};
    if (Name == "struct")
        return {[](CLASS_VARS::_VARS_INIT_DESC const *D) -> CLASS_VARS * {
                    // Minimum, maximum, default and name are parallel lists with one entry per
                    // field. Count runs from 0 to 10 and starts at 1, so the refused value fails
                    // on 11 although its label is acceptable.
                    return new CLASS_VARS_STRUCT(
                        9, 9, "VAR_TYPE_EXTERNAL", "G", "S", "vStruct", 0, {QVariant(0), QVariant(QString())},
                        {QVariant(10), QVariant(QString())}, {QVariant(1), QVariant(QString("ab"))},
                        {QVariant(0), QVariant(4)}, {"Count", "Label"}, true, &Index4, nullptr, "R", "R", 0, 0, "",
                        nullptr, nullptr, nullptr, nullptr, nullptr, D, nullptr, 2, "STRUCT");
                },
                QVariant(QList<QVariant>{1, QString("ab")}), QVariant(QList<QVariant>{5, QString("cd")}),
                QVariant(QList<QVariant>{11, QString("cd")}), QVariant(QList<QVariant>{1, QString("ab")})};
    // bit array: refused reads answer the index's default
    QBitArray Default(3, false);
    // The pattern is false, true, false. It has to match the arrays built in the factory below,
    // since the tests take it as the stored default.
    Default.setBit(1);
    QBitArray Other(3, true);
    return {[](CLASS_VARS::_VARS_INIT_DESC const *D) -> CLASS_VARS * {
                // One default array for each of the four items of Index4. The lambda captures
                // nothing, so it builds the pattern again itself.
                QList<QBitArray> Defaults;
                for (int i = 0; i < 4; ++i)
                {
                    QBitArray Bits(3, false);
                    Bits.setBit(1);
                    Defaults << Bits;
                }
                return new CLASS_VARS_BOOL_ARRAY(6, 6, "VAR_TYPE_EXTERNAL", "G", "S", "vBits", 0, &Defaults, true,
                                                 &Index4, nullptr, "M", "M", 0, 0, "", nullptr, nullptr, nullptr,
                                                 nullptr, nullptr, D, nullptr, 3, false, "TAB_BOOL");
            },
            QVariant(Default), QVariant(Other), QVariant(QBitArray(2, true)), QVariant(Default)};
}

// Gives a value the same text that the expected log lines use, so stored values and hook entries
// of all kinds are compared in one form.
QString T(QVariant const &V)
{
    return HookRecorder::Text(V);
}
} // namespace

class TestPipeline : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this slot before the others. QSignalSpy can record an argument just when the
    // meta-type system knows its type, so the names are registered before the first spy is made.
    void initTestCase()
    {
        qRegisterMetaType<SDWord>("SDWord");
        qRegisterMetaType<Bool>("Bool");
    }

    // Crosses nine kinds with six scenarios. Of the 54 pairs the bool "badcheck" is left out,
    // which leaves 53 rows with names such as "float equal".
    void writes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("scenario");
        for (QString const Kind : {"bool", "float", "signed", "unsigned", "string", "bits", "bytes", "list", "struct"})
            for (QString const Scenario : {"change", "equal", "refused", "forced", "badcheck", "badindex"})
            {
                // Kinds without a value check have no refused value to write.
                if (Scenario == "badcheck" && !KindOf(Kind).Refused.isValid())
                    continue;
                QTest::newRow(qPrintable(Kind + " " + Scenario)) << Kind << Scenario;
            }
    }
    // Follows one write through the pipeline: the before-set hook, the value check, the force
    // hook, then either "changed" with a signal or "notchanged" without one. Each scenario stops
    // or turns the write at a different step, and the log shows how far it came.
    void writes()
    {
        QFETCH(QString, kind);
        QFETCH(QString, scenario);
        Kind const K = KindOf(kind);
        // Declared before the variable so that it is destroyed after it; the variable is given the
        // address of this recorder's descriptor.
        HookRecorder Rec;
        std::unique_ptr<CLASS_VARS> Var(K.Make(&Rec.Desc));
        QVERIFY(Var->IsValid());
        QSignalSpy Spy(Var.get(), &CLASS_VARS::SIGNAL_NewValueEvent);
        QStringList Expected;
        int Signals = 0;
        // Holds the value expected at index 2 in the end. Just the "change" scenario replaces it,
        // so every other one also checks that the stored value stayed as it was.
        QVariant After = K.Current;
        if (scenario == "change")
        {
            Var->LinearSet(Src, K.Different, 2);
            Expected << "beforeset"
                     << "force"
                     << "changed 2 " + T(K.Different);
            Signals = 1;
            After = K.Different;
        }
        else if (scenario == "equal")
        {
            // Writing the value already stored still asks both hooks, but it ends as "notchanged"
            // and sends no signal.
            Var->LinearSet(Src, K.Current, 2);
            Expected << "beforeset"
                     << "force"
                     << "notchanged 2 " + T(K.Current);
        }
        else if (scenario == "refused")
        {
            // When the before-set hook says no, the force hook is not asked. The entry carries the
            // value still stored, not the one that was offered.
            Rec.AllowSet = false;
            Var->LinearSet(Src, K.Different, 2);
            Expected << "beforeset"
                     << "notchanged 2 " + T(K.Current);
        }
        else if (scenario == "forced")
        {
            // With force on, a write of an equal value is treated as a change: it is reported as
            // "changed" and signalled.
            Rec.Force = true;
            Var->LinearSet(Src, K.Current, 2);
            Expected << "beforeset"
                     << "force"
                     << "changed 2 " + T(K.Current);
            Signals = 1;
        }
        else if (scenario == "badcheck")
        {
            // Force is on to show that it cannot push a bad value through. The check comes before
            // the force hook, so "force" is missing from the log.
            Rec.Force = true;
            Var->LinearSet(Src, K.Refused, 2);
            // A bit array of the wrong length is refused before any hook.
            if (kind != "bits")
                Expected << "beforeset"
                         << "notchanged 2 " + T(K.Current);
        }
        else
            Var->LinearSet(Src, K.Different, 4);
        // For "badindex" the list is still empty: linear index 4 is one past the last, and the
        // write ends before any hook and without a signal.
        QCOMPARE(Rec.Log, Expected);
        QCOMPARE(Spy.count(), Signals);
        // Argument 1 of the signal is the source list given to the write, and argument 2 is the
        // linear index.
        if (Signals)
        {
            QCOMPARE(Spy.at(0).at(1).toStringList(), Src);
            QCOMPARE(Spy.at(0).at(2).toInt(), 2);
        }
        QCOMPARE(T(Var->LinearGetValue(Src, 2, QString())), T(After));
    }

    void reads_data()
    {
        QTest::addColumn<QString>("kind");
        for (QString const Kind : {"bool", "float", "signed", "unsigned", "string", "bits", "bytes", "list", "struct"})
            QTest::newRow(qPrintable(Kind)) << Kind;
    }
    // The steps build on each other. Index 1 alone is moved off its default at the start, and the
    // reads of all values and the reset depend on that. The log is cleared between steps so that
    // each comparison sees its own calls.
    void reads()
    {
        QFETCH(QString, kind);
        Kind const K = KindOf(kind);
        HookRecorder Rec;
        std::unique_ptr<CLASS_VARS> Var(K.Make(&Rec.Desc));
        Var->LinearSet(Src, K.Different, 1);
        // Drops the entries of the write above, which would otherwise stand before those of the
        // first read.
        Rec.Log.clear();
        QCOMPARE(T(Var->LinearGet(Src, 1, QString())), T(K.Different));
        QCOMPARE(Rec.Log, (QStringList{"beforeget", "afterget 1 " + T(K.Different)}));
        Rec.Log.clear();
        // LinearGetValue gives the same value as LinearGet but calls no hook, which is why the
        // other tests use it to look at stored values.
        QCOMPARE(T(Var->LinearGetValue(Src, 1, QString())), T(K.Different));
        QVERIFY(Rec.Log.isEmpty());
        // A refusal ends the read after "beforeget": the after-get hook is not called, and the
        // caller gets the kind's refused answer in place of the stored value.
        Rec.AllowGet = false;
        QCOMPARE(T(Var->LinearGet(Src, 1, QString())), T(K.RefusedRead));
        QCOMPARE(Rec.Log, QStringList{"beforeget"});
        Rec.Log.clear();
        // Reading is allowed again, so the refused answers that follow come from the bad index and
        // not from the hook.
        Rec.AllowGet = true;
        // Index 9 is past the end and -1 is below the start. Both are caught before any hook runs,
        // so the log stays empty.
        QCOMPARE(T(Var->LinearGet(Src, 9, QString())), T(K.RefusedRead));
        QCOMPARE(T(Var->LinearGetValue(Src, -1, QString())), T(K.RefusedRead));
        QVERIFY(Rec.Log.isEmpty());

        // Read of all values: filtered visits only the changed index.
        Var->LinearGetAll(Src, true, QString());
        QCOMPARE(Rec.Log, (QStringList{"beforeget", "afterget 1 " + T(K.Different)}));
        Rec.Log.clear();
        // Unfiltered, the four items are reported by one "aftergetall" call, not by an "afterget"
        // for each item.
        Var->LinearGetAll(Src, false, QString());
        QCOMPARE(Rec.Log, (QStringList{"beforeget", "aftergetall 4"}));
        Rec.Log.clear();

        // Reset writes the default back through the pipeline, changed index only.
        Var->ResetVar(Src);
        QCOMPARE(Rec.Log, (QStringList{"beforeset", "force", "changed 1 " + T(K.Current)}));
        Rec.Log.clear();
        // The first reset brought index 1 back to its default, so the second finds nothing to
        // write and no hook runs.
        Var->ResetVar(Src);
        QVERIFY(Rec.Log.isEmpty());
        // A filtered read with nothing changed still asks the before-get hook once, but has no
        // item to report.
        Var->LinearGetAll(Src, true, QString());
        QCOMPARE(Rec.Log, QStringList{"beforeget"});
    }

    // Uses the same rows as the read test, one for each kind.
    void jsonRoundTrip_data() { reads_data(); }
    // Writes a variable to JSON, builds a new one from it and expects the same JSON and the same
    // value. The value is put at index 3, the last one, so the contents of the whole index have to
    // survive the trip.
    void jsonRoundTrip()
    {
        QFETCH(QString, kind);
        Kind const K = KindOf(kind);
        HookRecorder Rec;
        std::unique_ptr<CLASS_VARS> Var(K.Make(&Rec.Desc));
        Var->LinearSet(Src, K.Different, 3);
        QJsonObject const Json = Var->ToJson();
        QCOMPARE(Json.value("IndexName").toString(), QString("IDX_T"));
        QVERIFY(!Json.contains("MemObj"));
        // The JSON holds just the name of the index, so the reader needs this table to find the
        // object again. Its key must equal that name.
        QHash<QString, CLASS_VARS_INDEX const *> Indexes{{"IDX_T", &Index4}};
        std::unique_ptr<CLASS_VARS> Back;
        // The JSON tells the type, but the caller has to pick the matching class. The integer
        // templates need the same type argument as in KindOf.
        switch (CLASS_VARS::GetTypeFromJson(Json))
        {
        case CLASS_VARS::BOOL:
            Back.reset(new CLASS_VARS_BOOL(Json, &Indexes));
            break;
        case CLASS_VARS::FLOAT:
            Back.reset(new CLASS_VARS_FLOAT(Json, &Indexes, nullptr));
            break;
        case CLASS_VARS::SIGNED:
            Back.reset(new CLASS_VARS_SIGNED<int>(Json, &Indexes, nullptr));
            break;
        case CLASS_VARS::UNSIGNED:
            Back.reset(new CLASS_VARS_UNSIGNED<unsigned int>(Json, &Indexes, nullptr));
            break;
        case CLASS_VARS::STRING:
            Back.reset(new CLASS_VARS_STRING(Json, &Indexes));
            break;
        case CLASS_VARS::BOOL_ARRAY:
            Back.reset(new CLASS_VARS_BOOL_ARRAY(Json, &Indexes, nullptr));
            break;
        case CLASS_VARS::BYTE_ARRAY:
            Back.reset(new CLASS_VARS_BYTE_ARRAY(Json, &Indexes, nullptr));
            break;
        case CLASS_VARS::STRUCT:
            Back.reset(new CLASS_VARS_STRUCT(Json, &Indexes, nullptr));
            break;
        case CLASS_VARS::VARIANT_ARRAY:
            Back.reset(new CLASS_VARS_VARIANT_ARRAY(Json, &Indexes, nullptr));
            break;
        default:
            // QFAIL returns from the test, so the empty pointer is not used below.
            QFAIL("unexpected type");
        }
        QVERIFY(Back->IsValid());
        QCOMPARE(Back->ToJson(), Json);
        QCOMPARE(T(Back->LinearGetValue(Src, 3, QString())), T(K.Different));
        // The rebuilt variable has no hooks: a write only stores and signals.
        QSignalSpy Spy(Back.get(), &CLASS_VARS::SIGNAL_NewValueEvent);
        Rec.Log.clear();
        // Index 3 holds the other value after the round trip, so writing the default there is a
        // real change and must give exactly one signal.
        Back->LinearSet(Src, K.Current, 3);
        QVERIFY(Rec.Log.isEmpty());
        QCOMPARE(Spy.count(), 1);
        // Without the index table the form is refused.
        QVERIFY(!CLASS_VARS_BOOL(Json, nullptr).IsValid());
    }
};
// As the class with Q_OBJECT is defined in this source file, its moc output is included right
// after this line.
DRX_TEST(TestPipeline)

#include "tst_pipeline.moc"
