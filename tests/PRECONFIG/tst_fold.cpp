/*
 * Checks that a PRECONFIG_FOLD built on a catalogue index maps coordinates to the same linear
 * position as the index itself. The main test takes each linear position, asks the index for its
 * coordinates, folds them back and compares. It then moves one dimension at a time just past its
 * range and expects both sides to refuse. A fold built on a null index must refuse as well.
 */
#include "drxtest.h"
#include "pc_fixture.h"

#include "PRECONFIG/PRECONFIG_Common.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

namespace
{
// Spreads a run-time vector into the braced lists that Linear takes. An empty vector or one of
// more than three values becomes an empty list, which the tests expect to be refused, so an index
// of four dimensions would fail the round trip here.
bool FoldLinear(PRECONFIG_FOLD const &Fold, std::vector<int> const &At, int *Linear)
{
    switch (At.size())
    {
    case 1:
        return Fold.Linear({At[0]}, Linear);
    case 2:
        return Fold.Linear({At[0], At[1]}, Linear);
    case 3:
        return Fold.Linear({At[0], At[1], At[2]}, Linear);
    default:
        return Fold.Linear({}, Linear);
    }
}
}

// The folded positions agree with the index's own check everywhere inside
// it and refuse every position just outside it.
class TestFold : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { PcFixture::Catalogue(); }

    void agreesWithIndex_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("output") << 0;
        QTest::newRow("screen, layer") << 1;
        QTest::newRow("screen, native set, output") << 2;
    }
    void agreesWithIndex()
    {
        QFETCH(int, which);
        CLASS_VARS_INDEX const *const index = which == 0   ? IDX_OUTPUT_Desc
                                              : which == 1 ? IDX_SCREEN_LAYER_Desc
                                                           : IDX_SCREEN_NATIVESET_OUTPUT_Desc;
        PRECONFIG_FOLD const Fold(index);
        for (int Linear = 0; Linear < index->GetNumberOfItems(); ++Linear)
        {
            std::vector<int> At;
            index->GetIndexInList(Linear, At);
            int Folded = -1;
            QVERIFY(FoldLinear(Fold, At, &Folded));
            QCOMPARE(Folded, Linear);
        }
        // Starts from the coordinates of position 0, so that a refusal below can only come from
        // the one dimension moved outside.
        std::vector<int> Inside;
        index->GetIndexInList(0, Inside);
        for (unsigned int Dim = 0; Dim < index->GetNumberOfDimensions(); ++Dim)
            for (int Outside : {index->GetDim(Dim)->GetMinValue() - 1, index->GetDim(Dim)->GetMaxValue() + 1})
            {
                std::vector<int> At = Inside;
                At[Dim] = Outside;
                int Folded = -1, Checked = -1;
                QVERIFY(!index->VerifyVarIndex(At, &Checked));
                QVERIFY(!FoldLinear(Fold, At, &Folded));
            }
        // Another number of values than dimensions.
        int Folded = -1;
        Inside.push_back(0);
        // With three dimensions Inside now holds four values, which FoldLinear would turn into an
        // empty list. The size test skips that case, and the next line covers the empty list
        // directly.
        QVERIFY(Inside.size() > 3 || !FoldLinear(Fold, Inside, &Folded));
        QVERIFY(!Fold.Linear({}, &Folded));
    }

    void noIndex()
    {
        int Folded = -1;
        QVERIFY(!PRECONFIG_FOLD(nullptr).Linear({0}, &Folded));
        QVERIFY(!PRECONFIG_FOLD(nullptr).Linear({}, &Folded));
    }
};

DRX_TEST(TestFold)
#include "tst_fold.moc"
