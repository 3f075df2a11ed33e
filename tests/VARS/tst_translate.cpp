// Index shapes compared, stored indexes translated into the live
// dimensions, and the descriptions a list of variables uses (the values
// themselves: tests/VARS_FORMS).

#include "drxtest.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsHelpers.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

#include <memory>

namespace
{
// Same names under different numbers: "B" is 1 here and 5 in the live map, and "D" has no live
// counterpart. The translation cases below depend on these two entries.
QMap<int, QString> const StoredNames{{0, "A"}, {1, "B"}, {2, "C"}, {3, "D"}};
QMap<int, QString> const LiveNames{{0, "C"}, {1, "A"}, {2, "X"}, {3, "Y"}, {4, "Z"}, {5, "B"}};
// Both enums carry the name "ENUM_S" on purpose, so that they differ in content alone. The maps
// are passed by address and defined first, as objects in one source file are initialised in order.
CLASS_VARS_ENUM const StoredEnum("ENUM_S", &StoredNames, nullptr, nullptr, 0);
CLASS_VARS_ENUM const LiveEnum("ENUM_S", &LiveNames, nullptr, nullptr, 0);
} // namespace

// The stored variable plays the saved state and the live one the current state; translation goes
// from the first to the second by enum name.
class TestTranslate : public QObject
{
    Q_OBJECT
private slots:
    void shapesAndDimensions()
    {
        CLASS_VARS_DIM StoredDim("DIM_IN", 0, 3, &StoredEnum, 0);
        CLASS_VARS_DIM LiveDim("DIM_IN", 0, 5, &LiveEnum, 0);
        CLASS_VARS_DIM PlainDim("DIM_P", 0, 3, nullptr, 0);
        CLASS_VARS_INDEX StoredIdx("IDX", {&StoredDim}, 0);
        CLASS_VARS_INDEX LiveIdx("IDX", {&LiveDim}, 0);
        CLASS_VARS_INDEX PlainIdx("IDX", {&PlainDim}, 0);
        // Everything but the index is identical, so any difference found between two variables
        // comes from their dimensions. The caller owns the result, and the index must outlive it.
        auto Make = [](CLASS_VARS_INDEX const *Index) {
            return new CLASS_VARS_UNSIGNED<unsigned int>(1, 1, "T", "G", "S", "U", 0, 0u, 10u, 0u, true, Index, nullptr,
                                                         "", "", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr,
                                                         nullptr, nullptr, "DWORD");
        };
        std::unique_ptr<CLASS_VARS_UNSIGNED<unsigned int>> Stored(Make(&StoredIdx));
        std::unique_ptr<CLASS_VARS_UNSIGNED<unsigned int>> Live(Make(&LiveIdx));
        std::unique_ptr<CLASS_VARS_UNSIGNED<unsigned int>> Plain(Make(&PlainIdx));
        std::unique_ptr<CLASS_VARS_UNSIGNED<unsigned int>> Scalar(Make(nullptr));
        // Both start as true, so a false result must have been written by the call.
        bool Count = true;
        bool Shape = true;
        GetSameIndexesStatus(Live.get(), Stored.get(), Count, Shape);
        // Both have one dimension, hence an equal count, but the ranges 0..3 and 0..5 and the
        // enums differ.
        QVERIFY(Count && !Shape);
        GetSameIndexesStatus(Live.get(), Scalar.get(), Count, Shape);
        QVERIFY(!Count && !Shape);
        std::vector<int> Values{1};
        bool Skip = true;
        // Stored value 1 means "B", which is 5 in the live enum, so the list is rewritten in place
        // from {1} to {5}.
        QVERIFY(TranslateVarDimensionsValuesIfIndexDifferent(Live.get(), Stored.get(), Values, Skip));
        QVERIFY(!Skip);
        QCOMPARE(Values, std::vector<int>{5});
        Values = {3};
        // Stored value 3 means "D", which the live enum lacks. The call still succeeds, but raises
        // Skip and leaves the value as it was, so a caller must look at Skip before using the
        // list.
        QVERIFY(TranslateVarDimensionsValuesIfIndexDifferent(Live.get(), Stored.get(), Values, Skip));
        QVERIFY(Skip);
        QCOMPARE(Values, std::vector<int>{3});
        // Without an enum on the stored dimension there are no names to translate by, and the call
        // itself fails.
        QVERIFY(!TranslateVarDimensionsValuesIfIndexDifferent(Live.get(), Plain.get(), Values, Skip));
        // An empty index list is accepted rather than treated as an error.
        std::vector<int> Empty;
        QVERIFY(TranslateVarDimensionsValuesIfIndexDifferent(Live.get(), Stored.get(), Empty, Skip));

        QList<CLASS_VARS_ENUM const *> Enums;
        QList<CLASS_VARS_DIM const *> Dims;
        QList<CLASS_VARS_INDEX const *> Indexes;
        // Live is passed twice but contributes once, and the scalar contributes nothing. Entries
        // keep the order of first appearance. The two dimensions share the name "DIM_IN" and are
        // both kept, so duplicates are not judged by name. The enums are reached through the
        // dimensions, as Make attaches none to the variables.
        GetDimIndexEnumFromVarsList({Live.get(), Stored.get(), Live.get(), Scalar.get()}, Enums, Dims, Indexes);
        QCOMPARE(Indexes, (QList<CLASS_VARS_INDEX const *>{&LiveIdx, &StoredIdx}));
        QCOMPARE(Dims, (QList<CLASS_VARS_DIM const *>{&LiveDim, &StoredDim}));
        QCOMPARE(Enums, (QList<CLASS_VARS_ENUM const *>{&LiveEnum, &StoredEnum}));
    }
};
DRX_TEST(TestTranslate)

#include "tst_translate.moc"
