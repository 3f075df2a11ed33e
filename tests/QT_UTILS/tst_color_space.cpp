/*
 * Checks the colour space helpers value by value against a written-out table. Each row of
 * table_data gives a space's properties and the result of nine Force functions, and table compares
 * the helpers with that row. A second pair of methods covers numbers beyond the table. Spaces are
 * written as plain integers, so a change in enum numbering fails here even if the helpers still
 * agree with each other.
 */
#include "drxtest.h"

#include "QT_UTILS/UTILS_ColorSpace.h"

typedef T_LIB_SIG_COLOR_SPACE CS;
typedef QVector<int> Ints;

class TestColorSpace : public QObject
{
    Q_OBJECT
private:
    // value, YUV, reduced, sampling, standard, corresponding RGB (full,
    // reduced), then ForceFullScale, ForceReducedScale, ForceRGB, ForceYUV,
    // Force420, Force422, Force444, Force709, Force2020.
    static void addRow(int Value, bool Yuv, bool Reduced, int Sampling, char const *Standard, int RgbFull,
                       int RgbReduced, Ints Forced)
    {
        // The temporary byte array lives until the end of the whole statement, long enough for
        // newRow to take its own copy of the name.
        QTest::newRow(QByteArray::number(Value).constData())
            << Value << Yuv << Reduced << Sampling << QString(Standard) << RgbFull << RgbReduced << Forced;
    }

private slots:
    // The Force columns show which properties survive a change. Changing the sampling or standard
    // of an ordinary YUV space keeps its scale: 4 goes to 12, 8 and 19, all full range. RGB rows
    // ignore the sampling functions.
    void table_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("yuv");
        QTest::addColumn<bool>("reduced");
        QTest::addColumn<int>("sampling");
        QTest::addColumn<QString>("standard");
        QTest::addColumn<int>("rgbFull");
        QTest::addColumn<int>("rgbReduced");
        QTest::addColumn<Ints>("forced");
        // Spaces 0 and 1 name no standard, so Force709 and Force2020 leave them alone, yet
        // ForceYUV treats them as BT.601. ForceYUV gives the reduced 4:4:4 form even from
        // full-range RGB: 0 becomes 7, as 2 becomes 5 and 17 becomes 20.
        addRow(0, false, false, 444, "none", 0, 1, {0, 1, 0, 7, 0, 0, 0, 0, 0});
        addRow(1, false, true, 444, "none", 0, 1, {0, 1, 1, 7, 1, 1, 1, 1, 1});
        addRow(2, false, false, 444, "BT.709", 2, 3, {2, 3, 2, 5, 2, 2, 2, 2, 17});
        addRow(3, false, true, 444, "BT.709", 2, 3, {2, 3, 3, 5, 3, 3, 3, 3, 18});
        addRow(4, true, false, 444, "BT.709", 2, 3, {4, 5, 2, 4, 12, 8, 4, 4, 19});
        addRow(5, true, true, 444, "BT.709", 2, 3, {4, 5, 3, 5, 13, 9, 5, 5, 20});
        addRow(6, true, false, 444, "BT.601", 0, 1, {6, 7, 0, 6, 14, 10, 6, 4, 19});
        addRow(7, true, true, 444, "BT.601", 0, 1, {6, 7, 1, 7, 15, 11, 7, 5, 20});
        addRow(8, true, false, 422, "BT.709", 2, 3, {8, 9, 2, 8, 12, 8, 4, 8, 21});
        addRow(9, true, true, 422, "BT.709", 2, 3, {8, 9, 3, 9, 13, 9, 5, 9, 22});
        addRow(10, true, false, 422, "BT.601", 0, 1, {10, 11, 0, 10, 14, 10, 6, 8, 21});
        addRow(11, true, true, 422, "BT.601", 0, 1, {10, 11, 1, 11, 15, 11, 7, 9, 22});
        addRow(12, true, false, 420, "BT.709", 2, 3, {12, 13, 2, 12, 12, 8, 4, 12, 23});
        addRow(13, true, true, 420, "BT.709", 2, 3, {12, 13, 3, 13, 13, 9, 5, 13, 24});
        addRow(14, true, false, 420, "BT.601", 0, 1, {14, 15, 0, 14, 14, 10, 6, 12, 23});
        addRow(15, true, true, 420, "BT.601", 0, 1, {14, 15, 1, 15, 15, 11, 7, 13, 24});
        // Shares its properties with 5 but acts differently when forced. Force2020 leaves it at 16
        // where 5 becomes 20, and Force444 turns it into 5 although it already is 4:4:4. Going to
        // full scale and back therefore ends at 5, not 16.
        addRow(16, true, true, 444, "BT.709", 2, 3, {4, 16, 3, 16, 13, 9, 5, 16, 16});
        addRow(17, false, false, 444, "BT.2020", 17, 18, {17, 18, 17, 20, 17, 17, 17, 2, 17});
        addRow(18, false, true, 444, "BT.2020", 17, 18, {17, 18, 18, 20, 18, 18, 18, 3, 18});
        addRow(19, true, false, 444, "BT.2020", 17, 18, {19, 20, 17, 19, 23, 21, 19, 4, 19});
        addRow(20, true, true, 444, "BT.2020", 17, 18, {19, 20, 18, 20, 24, 22, 20, 5, 20});
        addRow(21, true, false, 422, "BT.2020", 17, 18, {21, 22, 17, 21, 23, 21, 19, 8, 21});
        addRow(22, true, true, 422, "BT.2020", 17, 18, {21, 22, 18, 22, 24, 22, 20, 9, 22});
        addRow(23, true, false, 420, "BT.2020", 17, 18, {23, 24, 17, 23, 23, 21, 19, 12, 23});
        addRow(24, true, true, 420, "BT.2020", 17, 18, {23, 24, 18, 24, 24, 22, 20, 13, 24});
    }
    void table()
    {
        QFETCH(int, value);
        QFETCH(bool, yuv);
        QFETCH(bool, reduced);
        QFETCH(int, sampling);
        QFETCH(QString, standard);
        QFETCH(int, rgbFull);
        QFETCH(int, rgbReduced);
        QFETCH(Ints, forced);
        CS const S = CS(value);

        // One column feeds several predicates, so each row also demands that the others are false.
        // The standard "none" matches no name and requires all three standard checks to fail.
        QCOMPARE(SigColorHlp_SpaceIsYuv(S), yuv);
        QCOMPARE(SigColorHlp_SpaceIsReducedScale(S), reduced);
        QCOMPARE(SigColorHlp_SpaceIs444(S), sampling == 444);
        QCOMPARE(SigColorHlp_SpaceIs422(S), sampling == 422);
        QCOMPARE(SigColorHlp_SpaceIs420(S), sampling == 420);
        QCOMPARE(SigColorHlp_SpaceIsITU_BT_709(S), standard == "BT.709");
        QCOMPARE(SigColorHlp_SpaceIsITU_BT_601(S), standard == "BT.601");
        QCOMPARE(SigColorHlp_SpaceIsITU_BT_2020(S), standard == "BT.2020");
        // The flag selects the scale of the RGB space, true for full and false for reduced,
        // regardless of the scale of S.
        QCOMPARE(int(SigColorHlp_GetCorrespondingRGB(S, true)), rgbFull);
        QCOMPARE(int(SigColorHlp_GetCorrespondingRGB(S, false)), rgbReduced);

        // A failed QCOMPARE leaves the method, so a list of the wrong length never reaches the
        // indexed reads below.
        QCOMPARE(forced.size(), 9);
        QCOMPARE(int(SigColorHlp_ForceFullScale(S)), forced.at(0));
        QCOMPARE(int(SigColorHlp_ForceReducedScale(S)), forced.at(1));
        QCOMPARE(int(SigColorHlp_ForceRGB(S)), forced.at(2));
        QCOMPARE(int(SigColorHlp_ForceYUV(S)), forced.at(3));
        QCOMPARE(int(SigColorHlp_Force420(S)), forced.at(4));
        QCOMPARE(int(SigColorHlp_Force422(S)), forced.at(5));
        QCOMPARE(int(SigColorHlp_Force444(S)), forced.at(6));
        QCOMPARE(int(SigColorHlp_Force709(S)), forced.at(7));
        QCOMPARE(int(SigColorHlp_Force2020(S)), forced.at(8));
    }

    void outsideTheTable_data()
    {
        QTest::addColumn<int>("value");
        QTest::newRow("25") << 25;
        QTest::newRow("-1") << -1;
        QTest::newRow("255") << 255;
        QTest::newRow("int max") << 2147483647;
    }
    // A number outside the table counts as YUV but has no scale, sampling or standard. Callers
    // therefore cannot assume that a YUV space matches one of the three samplings. The
    // corresponding RGB falls back to 0 or 1, and the Force functions return the number unchanged
    // instead of mapping it to a valid space.
    void outsideTheTable()
    {
        QFETCH(int, value);
        CS const S = CS(value);
        QVERIFY(SigColorHlp_SpaceIsYuv(S));
        QVERIFY(!SigColorHlp_SpaceIsReducedScale(S));
        QVERIFY(!SigColorHlp_SpaceIs444(S));
        QVERIFY(!SigColorHlp_SpaceIs422(S));
        QVERIFY(!SigColorHlp_SpaceIs420(S));
        QVERIFY(!SigColorHlp_SpaceIsITU_BT_709(S));
        QVERIFY(!SigColorHlp_SpaceIsITU_BT_601(S));
        QVERIFY(!SigColorHlp_SpaceIsITU_BT_2020(S));
        QCOMPARE(int(SigColorHlp_GetCorrespondingRGB(S, true)), 0);
        QCOMPARE(int(SigColorHlp_GetCorrespondingRGB(S, false)), 1);
        // The loop deduces one pointer type for the whole list, so each function in it must have
        // the same signature.
        for (auto Force : {SigColorHlp_ForceFullScale, SigColorHlp_ForceReducedScale, SigColorHlp_ForceRGB,
                           SigColorHlp_ForceYUV, SigColorHlp_Force420, SigColorHlp_Force422, SigColorHlp_Force444,
                           SigColorHlp_Force709, SigColorHlp_Force2020})
            QCOMPARE(int(Force(S)), value);
    }
};
DRX_TEST(TestColorSpace)

#include "tst_color_space.moc"
