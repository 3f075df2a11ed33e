#include "drxtest.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsHelpers.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsVariantArray.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

#include <memory>

namespace
{
QStringList const Src{"MEM"};
QMap<int, QString> const StoredNames{{0, "A"}, {1, "B"}, {2, "C"}, {3, "D"}};
QMap<int, QString> const LiveNames{{0, "C"}, {1, "A"}, {2, "X"}, {3, "Y"}, {4, "Z"}, {5, "B"}};
CLASS_VARS_ENUM const StoredEnum("ENUM_S", &StoredNames, nullptr, nullptr, 0);
CLASS_VARS_ENUM const LiveEnum("ENUM_S", &LiveNames, nullptr, nullptr, 0);

CLASS_VARS_UNSIGNED<unsigned int> *Unsigned(CLASS_VARS_ENUM const *Enum, unsigned int Default = 0)
{
    return new CLASS_VARS_UNSIGNED<unsigned int>(1, 1, "T", "G", "S", "U", 0, 0u, 10u, Default, true, nullptr, nullptr,
                                                 "", "", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 Enum, "DWORD");
}
CLASS_VARS_BYTE_ARRAY *Bytes(CLASS_VARS_ENUM const *Enum, unsigned int Count, unsigned char Default)
{
    return new CLASS_VARS_BYTE_ARRAY(2, 2, "T", "G", "S", "Y", 0, 0, 255, Default, true, nullptr, nullptr, "", "", 0, 0,
                                     "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Enum, Count, "TAB_BYTE");
}
} // namespace

class TestTranslate : public QObject
{
    Q_OBJECT
private slots:
    void scalars()
    {
        std::unique_ptr<CLASS_VARS_UNSIGNED<unsigned int>> Stored(Unsigned(&StoredEnum));
        std::unique_ptr<CLASS_VARS_UNSIGNED<unsigned int>> Live(Unsigned(&LiveEnum));
        Stored->LinearSetVarUnsigned(Src, 1, 0);
        QCOMPARE(TranslateVarValue(Live.get(), Stored.get(), 0, 0, Src), QVariant(5));
        Stored->LinearSetVarUnsigned(Src, 3, 0);
        // "D" has no live value: nothing is written.
        QVERIFY(!TranslateVarValue(Live.get(), Stored.get(), 0, 0, Src).isValid());
        std::unique_ptr<CLASS_VARS_UNSIGNED<unsigned int>> Plain(Unsigned(nullptr));
        QVERIFY(!TranslateVarValue(Live.get(), Plain.get(), 0, 0, Src).isValid());
        QVERIFY(!TranslateVarValue(Plain.get(), Stored.get(), 0, 0, Src).isValid());
        std::unique_ptr<CLASS_VARS_UNSIGNED<unsigned int>> Plain2(Unsigned(nullptr, 7));
        QCOMPARE(TranslateVarValue(Plain.get(), Plain2.get(), 0, 0, Src), QVariant(7u));
        bool Count = false;
        bool Shape = false;
        GetSameIndexesStatus(Plain.get(), Plain2.get(), Count, Shape);
        QVERIFY(Count && Shape);
    }

    void byteArrays()
    {
        std::unique_ptr<CLASS_VARS_BYTE_ARRAY> Short(Bytes(nullptr, 4, 1));
        std::unique_ptr<CLASS_VARS_BYTE_ARRAY> Long(Bytes(nullptr, 6, 9));
        Short->LinearSetByteArray(Src, QByteArray("\x02\x03\x04\x05", 4), 0);
        QCOMPARE(TranslateVarValue(Long.get(), Short.get(), 0, 0, Src).toByteArray(),
                 QByteArray("\x02\x03\x04\x05\x09\x09", 6));
        Long->LinearSetByteArray(Src, QByteArray("\x02\x03\x04\x05\x06\x07", 6), 0);
        QCOMPARE(TranslateVarValue(Short.get(), Long.get(), 0, 0, Src).toByteArray(),
                 QByteArray("\x02\x03\x04\x05", 4));

        std::unique_ptr<CLASS_VARS_BYTE_ARRAY> StoredNamed(Bytes(&StoredEnum, 2, 0));
        std::unique_ptr<CLASS_VARS_BYTE_ARRAY> LiveNamed(Bytes(&LiveEnum, 2, 4));
        StoredNamed->LinearSetByteArray(Src, QByteArray("\x02\x03", 2), 0);
        QCOMPARE(TranslateVarValue(LiveNamed.get(), StoredNamed.get(), 0, 0, Src).toByteArray(),
                 QByteArray("\x00\x04", 2));
        // A stored variable of another class is not read as a byte array.
        std::unique_ptr<CLASS_VARS_UNSIGNED<unsigned int>> Other(Unsigned(nullptr));
        QVERIFY(!TranslateVarValue(Short.get(), Other.get(), 0, 0, Src).isValid());
    }

    void bitArrays()
    {
        CLASS_VARS_BOOL_ARRAY Stored(3, 3, "T", "G", "S", "M", 0, false, true, nullptr, nullptr, "", "", 0, 0, "",
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &StoredEnum, 4, false,
                                     "MAP_ENUM");
        CLASS_VARS_BOOL_ARRAY Live(3, 3, "T", "G", "S", "M", 0, false, true, nullptr, nullptr, "", "", 0, 0, "",
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &LiveEnum, 6, false,
                                   "MAP_ENUM");
        QBitArray Bits(4);
        Bits.setBit(1); // B
        Bits.setBit(3); // D, unknown live
        Stored.LinearSetBoolArray(Src, Bits, 0);
        QBitArray Expected(6);
        Expected.setBit(5);
        QCOMPARE(TranslateVarValue(&Live, &Stored, 0, 0, Src).toBitArray(), Expected);
    }

    void variantArrays()
    {
        CLASS_VARS_VARIANT_ARRAY Stored(4, 4, "T", "G", "S", "L", 0, QVariant(0), QVariant(10), QVariant(0), true,
                                        nullptr, nullptr, "", "", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, &StoredEnum, 3, 1, QMetaType::Int, "TAB_WORD");
        CLASS_VARS_VARIANT_ARRAY Live(4, 4, "T", "G", "S", "L", 0, QVariant(0), QVariant(10), QVariant(4), true,
                                      nullptr, nullptr, "", "", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, &LiveEnum, 3, 1, QMetaType::Int, "TAB_WORD");
        Stored.LinearSetArray(Src, {1, 2, 3}, 0);
        QCOMPARE(TranslateVarValue(&Live, &Stored, 0, 0, Src).toList(), (QList<QVariant>{5, 0, 4}));
    }

    void otherTypesAndShapes()
    {
        CLASS_VARS_STRING Text(5, 5, "T", "G", "S", "Str", 0, QString("x"), true, nullptr, nullptr, "", "", 0, 0, "",
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 8, "STRING");
        Text.LinearSetString(Src, "yz", 0);
        QCOMPARE(TranslateVarValue(&Text, &Text, 0, 0, Src), QVariant(QString("yz")));

        CLASS_VARS_DIM StoredDim("DIM_IN", 0, 3, &StoredEnum, 0);
        CLASS_VARS_DIM LiveDim("DIM_IN", 0, 5, &LiveEnum, 0);
        CLASS_VARS_DIM PlainDim("DIM_P", 0, 3, nullptr, 0);
        CLASS_VARS_INDEX StoredIdx("IDX", {&StoredDim}, 0);
        CLASS_VARS_INDEX LiveIdx("IDX", {&LiveDim}, 0);
        CLASS_VARS_INDEX PlainIdx("IDX", {&PlainDim}, 0);
        auto Make = [](CLASS_VARS_INDEX const *Index) {
            return new CLASS_VARS_UNSIGNED<unsigned int>(1, 1, "T", "G", "S", "U", 0, 0u, 10u, 0u, true, Index, nullptr,
                                                         "", "", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr,
                                                         nullptr, nullptr, "DWORD");
        };
        std::unique_ptr<CLASS_VARS_UNSIGNED<unsigned int>> Stored(Make(&StoredIdx));
        std::unique_ptr<CLASS_VARS_UNSIGNED<unsigned int>> Live(Make(&LiveIdx));
        std::unique_ptr<CLASS_VARS_UNSIGNED<unsigned int>> Plain(Make(&PlainIdx));
        std::unique_ptr<CLASS_VARS_UNSIGNED<unsigned int>> Scalar(Make(nullptr));
        bool Count = true;
        bool Shape = true;
        GetSameIndexesStatus(Live.get(), Stored.get(), Count, Shape);
        QVERIFY(Count && !Shape);
        GetSameIndexesStatus(Live.get(), Scalar.get(), Count, Shape);
        QVERIFY(!Count && !Shape);
        std::vector<int> Values{1};
        bool Skip = true;
        QVERIFY(TranslateVarDimensionsValuesIfIndexDifferent(Live.get(), Stored.get(), Values, Skip));
        QVERIFY(!Skip);
        QCOMPARE(Values, std::vector<int>{5});
        Values = {3};
        QVERIFY(TranslateVarDimensionsValuesIfIndexDifferent(Live.get(), Stored.get(), Values, Skip));
        QVERIFY(Skip);
        QCOMPARE(Values, std::vector<int>{3});
        QVERIFY(!TranslateVarDimensionsValuesIfIndexDifferent(Live.get(), Plain.get(), Values, Skip));
        std::vector<int> Empty;
        QVERIFY(TranslateVarDimensionsValuesIfIndexDifferent(Live.get(), Stored.get(), Empty, Skip));

        QList<CLASS_VARS_ENUM const *> Enums;
        QList<CLASS_VARS_DIM const *> Dims;
        QList<CLASS_VARS_INDEX const *> Indexes;
        GetDimIndexEnumFromVarsList({Live.get(), Stored.get(), Live.get(), Scalar.get()}, Enums, Dims, Indexes);
        QCOMPARE(Indexes, (QList<CLASS_VARS_INDEX const *>{&LiveIdx, &StoredIdx}));
        QCOMPARE(Dims, (QList<CLASS_VARS_DIM const *>{&LiveDim, &StoredDim}));
        QCOMPARE(Enums, (QList<CLASS_VARS_ENUM const *>{&LiveEnum, &StoredEnum}));
    }
};
DRX_TEST(TestTranslate)

#include "tst_translate.moc"
