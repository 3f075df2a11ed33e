/*
 * Exercises a variable whose value is a list of five fields of different types, and then a
 * variable holding an array of doubles. Make builds the struct variable with limits, defaults,
 * sizes and names given as parallel lists. The tests feed it values that break one rule at a time,
 * starting from a good list, so a refusal can be traced to that rule. JSON is covered in both
 * directions: reading a value from an array, and rebuilding a whole variable from its own
 * description.
 */
#include "drxtest.h"
#include "hook_recorder.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsStruct.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsVariantArray.h"
#include "QT_VARSMANAGER/VARS_ITEM/VARSMANAGER_ClassVarsItem.h"

#include <memory>

#include <QBitArray>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

// Every test builds its own variables, so no values pass from one test to another.
class TestStruct : public QObject
{
    Q_OBJECT
    static CLASS_VARS_STRUCT *Make(HookRecorder *Rec)
    {
        QBitArray Bits(4);
        // Position i in each list describes field i: lower limit, upper limit, default, size and
        // name. Field 2 is two bytes and field 3 four bits, so their sizes are 2 and 4, while the
        // scalar fields have 0. The caller owns the result, and a given recorder must outlive it.
        return new CLASS_VARS_STRUCT(
            1, 1, "T", "G", "S", "Rec", 0,
            {QVariant(0), QVariant(0.0), QVariant(QByteArray("\x00\x00", 2)), QVariant(QBitArray()),
             QVariant(qlonglong(0))},
            {QVariant(10), QVariant(1.0), QVariant(QByteArray("\x7f\x7f", 2)), QVariant(QBitArray()),
             QVariant(qlonglong(100))},
            {QVariant(1), QVariant(0.5), QVariant(QByteArray("\x01\x02", 2)), QVariant(Bits), QVariant(qlonglong(5))},
            {QVariant(0), QVariant(0), QVariant(2), QVariant(4), QVariant(0)}, {"I", "D", "Y", "B", "L"}, true, nullptr,
            nullptr, "", "", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr,
            Rec != nullptr ? &Rec->Desc : nullptr, nullptr, 5, "STRUCT");
    }

private slots:
    void fieldChecks()
    {
        HookRecorder Rec;
        std::unique_ptr<CLASS_VARS_STRUCT> Var(Make(&Rec));
        QVERIFY(Var->IsValid());
        QCOMPARE(int(Var->GetVarsItemObj()->GetItemType()), 7);
        QCOMPARE(Var->GetItemType(), CLASS_VARS::STRUCT);
        // The float 0.25f is accepted for the field whose default is a double, unlike the uint
        // tried for the int field below.
        QList<QVariant> Good{3, 0.25f, QByteArray("\x10\x20", 2), QBitArray(4, true), qlonglong(50)};
        QVERIFY(Var->VerifyVarValue(Good));
        QList<QVariant> Bad = Good;
        Bad[0] = 3u; // uint where the default is an int
        QVERIFY(!Var->VerifyVarValue(Bad));
        Bad = Good;
        // NaN compares false with both limits, so a test for below the minimum or above the
        // maximum does not catch it by itself.
        Bad[1] = std::nan("");
        QVERIFY(!Var->VerifyVarValue(Bad));
        Bad = Good;
        // The first byte is within its limit and 0x80 exceeds 0x7f in the second, so the limit has
        // to be applied byte by byte.
        Bad[2] = QByteArray("\x10\x80", 2);
        QVERIFY(!Var->VerifyVarValue(Bad));
        Bad = Good;
        Bad[3] = QBitArray(5);
        QVERIFY(!Var->VerifyVarValue(Bad));
        Bad = Good;
        Bad[0] = true;
        QVERIFY(!Var->VerifyVarValue(Bad));
        // Four values for five fields: the count must match before the fields can be paired with
        // their limits.
        QVERIFY(!Var->VerifyVarValue(Good.mid(1)));
        Var->SetStruct({"EXTERN"}, Good, {});
        // The first seven characters tell the two outcomes apart, since a refused or equal write
        // is logged as "notchanged".
        QCOMPARE(Rec.Log.last().left(7), QString("changed"));
        Rec.Log.clear();
        Var->SetStruct({"EXTERN"}, Good.mid(1), {});
        // A list of the wrong length is dropped without leaving any entry in the recorder.
        QVERIFY(Rec.Log.isEmpty());
        QCOMPARE(Var->GetItemNameByIndex(4), QString("L"));
        QVERIFY(Var->GetItemNameByIndex(5).isNull());
        QVERIFY(Var->GetItemNameByIndex(-1).isNull());
        QCOMPARE(Var->GetBaseItemType(0), int(QVariant::Int));
        QCOMPARE(Var->GetBaseItemType(5), int(QVariant::Invalid));
        QVERIFY(!Var->GetMinValueForIndex(5).isValid());
    }

    void jsonConversion()
    {
        std::unique_ptr<CLASS_VARS_STRUCT> Var(Make(nullptr));
        // Five JSON elements, one per field; byte and bit fields are nested arrays, and bits may
        // be given as booleans or as 0 and 1.
        QVariant Value =
            Var->GetValueFromJson(QJsonArray{2.5, 0.5, QJsonArray{1, 2}, QJsonArray{true, 1, 0, false}, 7}, 0);
        QVERIFY(Value.isValid());
        QList<QVariant> List = Value.toList();
        // 2.5 is no whole number, so the int field gets 0 rather than a rounded 2, and the list as
        // a whole stays valid.
        QCOMPARE(List.at(0), QVariant(0));
        // The 64-bit field comes back as a double, the type in which JSON delivered the number.
        QCOMPARE(List.at(4).type(), QVariant::Double);
        QCOMPARE(List.at(3).toBitArray().count(true), 2);
        // Each array breaks one rule: 256 does not fit in a byte, 2 is not a bit, and the last one
        // has four elements instead of five.
        QVERIFY(!Var->GetValueFromJson(QJsonArray{1, 0.5, QJsonArray{1, 256}, QJsonArray{1, 1, 1, 1}, 7}, 0).isValid());
        QVERIFY(!Var->GetValueFromJson(QJsonArray{1, 0.5, QJsonArray{1, 2}, QJsonArray{2, 1, 1, 1}, 7}, 0).isValid());
        QVERIFY(!Var->GetValueFromJson(QJsonArray{1, 0.5, QJsonArray{1, 2}, QJsonArray{1, 1, 1, 1}}, 0).isValid());
        QVERIFY(!Var->GetValueFromJson(QJsonObject(), 0).isValid());

        QJsonObject Json = Var->ToJson();
        QCOMPARE(Json.value("ItemNameList").toArray().size(), 5);
        CLASS_VARS_STRUCT Back(Json, nullptr, nullptr);
        QVERIFY(Back.IsValid());
        QCOMPARE(Back.GetItemNameList(), Var->GetItemNameList());
        // No value was ever written to Back, so this read shows that the default bytes survived
        // the trip through JSON.
        QCOMPARE(Back.LinearGetStructValue({"MEM"}, 0).at(2).toByteArray(), QByteArray("\x01\x02", 2));
        // Two sizes for five fields break the parallel lists, and the rebuilt variable must report
        // itself invalid.
        Json.insert("ItemSizeList", QJsonArray{0, 0});
        QVERIFY(!CLASS_VARS_STRUCT(Json, nullptr, nullptr).IsValid());
    }

    void variantArrayRefusesNan()
    {
        CLASS_VARS_VARIANT_ARRAY Var(1, 1, "T", "G", "S", "L", 0, QVariant(0.0), QVariant(1.0), QVariant(0.5), true,
                                     nullptr, nullptr, "", "", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, 2, 1, QMetaType::Double, "TAB_FLOAT");
        QVERIFY(!Var.VerifyVarValue({0.5, std::nan("")}));
        QVERIFY(Var.VerifyVarValue({0.5, 1.0}));
        // The number 1 is within the limits; it is refused for its type, as the elements must be
        // doubles.
        QVERIFY(!Var.VerifyVarValue({0.5, qlonglong(1)}));
        QVERIFY(!Var.VerifyVarValue({0.5, QString("x")}));
        QVERIFY(!Var.VerifyVarValue({0.5, true}));
        QVERIFY(!Var.GetValueFromJson(QJsonArray{}, 0).isValid());
        // One element is enough, and the missing second one is filled with the default 0.5. The
        // empty array above is refused instead of being filled.
        QCOMPARE(Var.GetValueFromJson(QJsonArray{0.25}, 0).toList(), (QList<QVariant>{0.25, 0.5}));
    }
};
DRX_TEST(TestStruct)

#include "tst_struct.moc"
