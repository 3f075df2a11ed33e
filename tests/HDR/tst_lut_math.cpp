/*
 * Checks the LUT helpers numerically by comparing their results with values worked out here from
 * plain formulas. Reference gives the expected interpolation inside one cell, and WarpEntry gives
 * the expected entry at a grid point. Qt Test runs the private slots, and a slot ending in _data
 * supplies the rows for the slot it is named after. Two 33-point tables, Identity and Warped, are
 * members shared by the slots, so a test that writes its output over a table works on a copy. The
 * image tests build their expected bytes with Entry, whose output fpgaEntries compares with
 * literal bytes, so look at a failure there first.
 */
#include "drxtest.h"
#include "hdr_fixture.h"

#include "HDR/LUT_LutHelperFunctions.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

// Lets QVariant hold the type, which addColumn and QFETCH need. The macro has to stand at global
// scope, hence the qualified name ahead of the using directives.
Q_DECLARE_METATYPE(HdrTest::VALUE)

using namespace HdrTest;
using namespace LUT;

namespace
{
typedef CUBE::T_LUT_CUBE_TETRAHEDRA TETRA;

// The six tetrahedra written out from the corners P(di, dj, dk).
float Reference(int Case, TETRA const &T, float x, float y, float z)
{
    // x moves along di, y along dj and z along dk, with dk as the lowest bit: P(1, 0, 1) is
    // corner[5].
    auto P = [&](int di, int dj, int dk) { return T.corner[4 * di + 2 * dj + dk]; };
    switch (Case)
    {
    // Each case walks from corner 000 to 111 one axis at a time, largest fraction first, and
    // weights each step by that axis's fraction. Here the order is z, x, y. With the corners set
    // in tetrahedra() and (0.2, 0.1, 0.5) this gives 0.1 + 0.5 * 0.32 + 0.2 * 2.68 - 0.1 * 2.02 =
    // 0.594.
    case 1:
        return P(0, 0, 0) + z * (P(0, 0, 1) - P(0, 0, 0)) + x * (P(1, 0, 1) - P(0, 0, 1)) +
               y * (P(1, 1, 1) - P(1, 0, 1));
    case 2:
        return P(0, 0, 0) + z * (P(0, 0, 1) - P(0, 0, 0)) + y * (P(0, 1, 1) - P(0, 0, 1)) +
               x * (P(1, 1, 1) - P(0, 1, 1));
    case 3:
        return P(0, 0, 0) + y * (P(0, 1, 0) - P(0, 0, 0)) + z * (P(0, 1, 1) - P(0, 1, 0)) +
               x * (P(1, 1, 1) - P(0, 1, 1));
    case 4:
        return P(0, 0, 0) + x * (P(1, 0, 0) - P(0, 0, 0)) + z * (P(1, 0, 1) - P(1, 0, 0)) +
               y * (P(1, 1, 1) - P(1, 0, 1));
    case 5:
        return P(0, 0, 0) + x * (P(1, 0, 0) - P(0, 0, 0)) + y * (P(1, 1, 0) - P(1, 0, 0)) +
               z * (P(1, 1, 1) - P(1, 1, 0));
    case 6:
        return P(0, 0, 0) + y * (P(0, 1, 0) - P(0, 0, 0)) + x * (P(1, 1, 0) - P(0, 1, 0)) +
               z * (P(1, 1, 1) - P(1, 1, 0));
    default:
        // Case 0 stands for a NaN fraction: no weight is used, so the result stays finite.
        return P(0, 0, 0);
    }
}

VALUE WarpEntry(int i, int j, int k)
{
    // Grid indices 0 to 32 map to 0 to 1. Dividing by 32 is exact in float, which is why several
    // tests can ask for a tolerance of 0 at grid points.
    VALUE V = Warp(i / 32.0f, j / 32.0f, k / 32.0f);
    // Alpha depends on i alone, from 0.5 at i = 0 to 0.75 at i = 32, so it differs from a constant
    // 1 and reveals a mix-up of the first axis with another.
    V.a = 0.5f + i / 128.0f;
    return V;
}

VALUE Apply(CUBE const &Cube, VALUE const &In)
{
    VALUE Out;
    ApplyLutToColor(&Out, &In, &Cube);
    return Out;
}

QByteArray Hex(QByteArray const &Bytes)
{
    // Upper case with spaces matches the literals in fpgaEntries_data and keeps a failed
    // comparison readable.
    return Bytes.toHex(' ').toUpper();
}

QByteArray Entry(VALUE const &V, bool Is3D4)
{
    // The helper appends, so starting from an empty array leaves just the 8 bytes of this entry.
    QByteArray Out;
    AppendFpgaEntry(V, Out, Is3D4);
    return Out;
}

float const NaN = std::numeric_limits<float>::quiet_NaN();
float const Inf = std::numeric_limits<float>::infinity();
} // namespace

// Interpolation, composition, resampling, range conversion and the FPGA image.
class TestLutMath : public QObject
{
    Q_OBJECT
    CUBE Identity = Table(33, Identity33);
    // Unlike Identity, this table shows when axes, components or the order of two tables are
    // confused.
    CUBE Warped = Table(33, WarpEntry);

private slots:
    void initTestCase() { StartTraces(); }

    void tetrahedra_data()
    {
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("y");
        QTest::addColumn<float>("z");
        QTest::addColumn<int>("tetra");
        QTest::newRow("y < x < z") << 0.2f << 0.1f << 0.5f << 1;
        QTest::newRow("x <= y < z") << 0.1f << 0.2f << 0.5f << 2;
        QTest::newRow("x <= z <= y") << 0.1f << 0.5f << 0.3f << 3;
        QTest::newRow("y <= z <= x") << 0.5f << 0.1f << 0.3f << 4;
        QTest::newRow("z < y <= x") << 0.5f << 0.3f << 0.1f << 5;
        QTest::newRow("z <= x < y") << 0.3f << 0.5f << 0.1f << 6;
        // Ties lie on a face shared by neighbouring tetrahedra, where the formulas agree, so these
        // rows check the value and not which branch was taken. For x = y = 0.5, z = 0.2, cases 5
        // and 6 both reduce to P000 + 0.5 * (P110 - P000) + 0.2 * (P111 - P110).
        QTest::newRow("all equal") << 0.4f << 0.4f << 0.4f << 3;
        QTest::newRow("x = y > z") << 0.5f << 0.5f << 0.2f << 5;
        QTest::newRow("x = z > y") << 0.5f << 0.2f << 0.5f << 4;
        QTest::newRow("y = z > x") << 0.2f << 0.5f << 0.5f << 3;
        QTest::newRow("x > y = z") << 0.5f << 0.2f << 0.2f << 4;
        QTest::newRow("y > x = z") << 0.2f << 0.5f << 0.2f << 3;
        QTest::newRow("z > x = y") << 0.2f << 0.2f << 0.5f << 2;
        QTest::newRow("not a number") << NaN << 0.2f << 0.5f << 0;
    }
    void tetrahedra()
    {
        QFETCH(float, x);
        QFETCH(float, y);
        QFETCH(float, z);
        QFETCH(int, tetra);
        TETRA T;
        // The corners must not be linear in n. With linear values all six tetrahedra would
        // interpolate to the same number and a wrong choice would go unnoticed.
        for (int n = 0; n < 8; ++n)
            T.corner[n] = 0.1f + 0.37f * n * n - 0.05f * n * n * n;
        float const Expected = Reference(tetra, T, x, y, z);
        QCOMPARE(LutHlp_InterpolateTetrahedra(T, x, y, z), Expected);
        // With distinct fractions no other tetrahedron gives that value.
        bool const Distinct = x != y && y != z && x != z && !std::isnan(x);
        // NaN differs from everything, so the inequalities alone would count that row as distinct.
        // The isnan test keeps it out, because the other formulas give NaN there and a comparison
        // with NaN is false. Other starts at 0 so that the bare lowest corner is ruled out too.
        for (int Other = 0; Other <= 6; ++Other)
            if (Other != tetra && Distinct)
                QVERIFY(std::fabs(Reference(Other, T, x, y, z) - Expected) > 1e-4f);
    }

    void applyThroughTable()
    {
        // 0.999 * 32 = 31.968 falls in the last cell, and the zeros sit on the lower edge of the
        // table.
        for (VALUE const &In : {VALUE{0.1f, 0.7f, 0.3f, 1.0f}, VALUE{0.999f, 0.0f, 0.5f, 1.0f},
                                VALUE{0.33f, 0.33f, 0.9f, 1.0f}, VALUE{0.0f, 0.0f, 0.0f, 1.0f}})
            QVERIFY2(Near(Apply(Identity, In), In, 1e-6f), qPrintable(Text(Apply(Identity, In))));
        // 1.0 lands on index 32, the last entry, which has no cell above it. It still counts as
        // inside the table and has to come out exactly.
        QVERIFY(Near(Apply(Identity, {1, 1, 1, 0.25f}), {1, 1, 1, 0.25f}, 0.0f));

        // On a grid point the entry itself, its alpha times the input's.
        VALUE Expected = WarpEntry(16, 8, 4);
        // 0.5 + 16 / 128 = 0.625 from the table, times the input's 0.5, gives 0.3125.
        Expected.a *= 0.5f;
        QVERIFY(Near(Apply(Warped, {0.5f, 0.25f, 0.125f, 0.5f}), Expected, 0.0f));

        // (0.6, 0.55, 0.5): fractions 0.2, 0.6, 0 in the cell (19, 17, 16), tetrahedron 6.
        TETRA R, G, B, A;
        // The corners come from the table itself, so what follows checks the choice of cell, the
        // fractions and the tetrahedron. The small tolerance covers rounding of 0.6 * 32 and 0.55
        // * 32.
        Warped.GetEltTetra(19, 17, 16, &R, &G, &B, &A);
        VALUE const Out = Apply(Warped, {0.6f, 0.55f, 0.5f, 1.0f});
        QVERIFY(std::fabs(Out.r - Reference(6, R, 0.2f, 0.6f, 0.0f)) < 2e-6f);
        QVERIFY(std::fabs(Out.g - Reference(6, G, 0.2f, 0.6f, 0.0f)) < 2e-6f);
        QVERIFY(std::fabs(Out.b - Reference(6, B, 0.2f, 0.6f, 0.0f)) < 2e-6f);
        QVERIFY(std::fabs(Out.a - Reference(6, A, 0.2f, 0.6f, 0.0f)) < 2e-6f);

        // Slightly below 0 extrapolates from cell 0.
        QVERIFY(Near(Apply(Identity, {-1.0f / 64, 0.5f, 0.5f, 1}), {-1.0f / 64, 0.5f, 0.5f, 1}, 1e-6f));
    }

    void applyOutsideTheTable_data()
    {
        QTest::addColumn<float>("r");
        QTest::addColumn<VALUE>("expected");
        QTest::newRow("1.5") << 1.5f << VALUE{0, 0, 0, 1};
        QTest::newRow("-0.5") << -0.5f << VALUE{0, 0, 0, 1};
        QTest::newRow("huge") << 3e38f << VALUE{0, 0, 0, 1};
        QTest::newRow("+inf") << Inf << VALUE{0, 0, 0, 1};
        QTest::newRow("-inf") << -Inf << VALUE{0, 0, 0, 1};
        // A NaN component takes cell 0 and the lowest corner of the cell.
        QTest::newRow("NaN") << NaN << WarpEntry(0, 16, 8);
    }
    void applyOutsideTheTable()
    {
        QFETCH(float, r);
        QFETCH(VALUE, expected);
        // Only red varies. Green 0.5 and blue 0.25 hit grid points 16 and 8 exactly, which is
        // where the NaN row's WarpEntry(0, 16, 8) comes from. Its alpha is the table's 0.5, while
        // the out-of-range rows expect black with alpha 1.
        VALUE const Out = Apply(Warped, {r, 0.5f, 0.25f, 1.0f});
        QVERIFY2(Near(Out, expected, 0.0f), qPrintable(Text(Out)));
    }

    void combine()
    {
        CUBE Same = Warped;
        // The output is also the first input, so the helper has to cope with overwriting the table
        // it reads.
        LutHlp_CombineLut(&Same, &Same, &Identity);
        CUBE Copy(33, CUBE::LUT_TYPE_3D);
        LutHlp_CombineLut(&Copy, &Identity, &Warped);
        // 35937 is 33^3 and the first index runs fastest, so n = i + 33 * j + 1089 * k. The step
        // of 7 shares no factor with 33, so the sample still reaches every index on each axis.
        for (int n = 0; n < 35937; n += 7)
        {
            int const i = n % 33, j = n / 33 % 33, k = n / 1089;
            QVERIFY(Near(Same.GetElt(i, j, k), Warped.GetElt(i, j, k), 1e-6f));
            // Below index 32 the looked-up point falls on an entry with all fractions 0, so the
            // copy must be exact. The last index of an axis is allowed rounding.
            float const Tolerance = (i == 32 || j == 32 || k == 32) ? 1e-6f : 0.0f;
            QVERIFY2(Near(Copy.GetElt(i, j, k), Warped.GetElt(i, j, k), Tolerance),
                     qPrintable(Text(Copy.GetElt(i, j, k))));
        }
        // The second table applies after the first.
        CUBE Half = Table(33, [](int i, int j, int k) { return VALUE{i / 64.0f, j / 64.0f, k / 64.0f, 1.0f}; });
        CUBE Both(33, CUBE::LUT_TYPE_3D);
        LutHlp_CombineLut(&Both, &Half, &Warped);
        // Half turns grid point (32, 16, 8) into (0.5, 0.25, 0.125), which Warped then maps.
        // Applying the tables the other way round would halve the warped colour instead.
        QVERIFY(Near(Both.GetElt(32, 16, 8), Apply(Warped, {0.5f, 0.25f, 0.125f, 1.0f}), 1e-6f));
    }

    void resize17()
    {
        auto const Source = [](int i, int j, int k) {
            return VALUE{i * i / 256.0f, std::sqrt(j / 16.0f), 0.3f + 0.02f * k * (16 - k) / 4.0f, 1.0f - i / 32.0f};
        };
        CUBE const Small = Table(17, Source);
        CUBE Big(33, CUBE::LUT_TYPE_3D);
        LutHlp_ResizeLutToSize33(&Big, &Small, true, true);
        // Target point 2a coincides with source point a and must be an exact copy, while 2a + 1
        // lies halfway between a and a + 1.
        for (int a = 0; a <= 16; a += 4)
            for (int b = 0; b <= 16; b += 8)
            {
                QVERIFY(Near(Big.GetElt(2 * a, 2 * b, 2 * b), Source(a, b, b), 0.0f));
                if (a < 16)
                {
                    // Red is quadratic in i, so the average of two neighbours differs from the
                    // curve between them: for a = 4 it is (16 + 25) / 2 / 256 = 20.5 / 256,
                    // against 20.25 / 256 at 4.5. The tolerance is far smaller than that gap.
                    VALUE const Lo = Source(a, b, b), Hi = Source(a + 1, b, b);
                    VALUE const Mid{(Lo.r + Hi.r) / 2, (Lo.g + Hi.g) / 2, (Lo.b + Hi.b) / 2, (Lo.a + Hi.a) / 2};
                    QVERIFY(Near(Big.GetElt(2 * a + 1, 2 * b, 2 * b), Mid, 1e-6f));
                }
            }
        // The last point of every axis takes the source's last entry.
        QVERIFY(Near(Big.GetElt(32, 0, 0), Source(16, 0, 0), 1e-6f));
        QVERIFY(Near(Big.GetElt(0, 32, 0), Source(0, 16, 0), 1e-6f));
        QVERIFY(Near(Big.GetElt(0, 0, 32), Source(0, 0, 16), 1e-6f));
        QVERIFY(Near(Big.GetElt(32, 32, 32), Source(16, 16, 16), 1e-6f));
        // (6, 12, 19) halves to (3, 6, 9.5), so only the third axis is interpolated. Blue is 0.615
        // at 9 and 0.6 at 10, hence 0.6075.
        VALUE const Lo = Source(3, 6, 9), Hi = Source(3, 6, 10);
        QVERIFY(Near(Big.GetElt(6, 12, 19),
                     {(Lo.r + Hi.r) / 2, (Lo.g + Hi.g) / 2, (Lo.b + Hi.b) / 2, (Lo.a + Hi.a) / 2}, 1e-6f));
    }

    void resize33_data()
    {
        QTest::addColumn<bool>("keepAxis");
        QTest::addColumn<bool>("keepComponents");
        QTest::newRow("copy") << true << true;
        QTest::newRow("components swapped") << true << false;
        QTest::newRow("axes swapped") << false << true;
    }
    void resize33()
    {
        QFETCH(bool, keepAxis);
        QFETCH(bool, keepComponents);
        CUBE Out(33, CUBE::LUT_TYPE_3D);
        LutHlp_ResizeLutToSize33(&Out, &Warped, keepAxis, keepComponents);
        for (int n = 0; n < 35937; n += 5)
        {
            int const i = n % 33, j = n / 33 % 33, k = n / 1089;
            VALUE Expected = WarpEntry(i, j, k);
            if (!keepComponents)
                std::swap(Expected.r, Expected.b);
            // With the axes swapped the first and third indices trade places and the second stays.
            // The colour components are not touched by that flag.
            VALUE const Got = keepAxis ? Out.GetElt(i, j, k) : Out.GetElt(k, j, i);
            QVERIFY2(Near(Got, Expected, 1e-6f), qPrintable(Text(Got)));
        }
    }

    void fullToLimited()
    {
        // Both flags clear: the source at every grid point.
        CUBE Plain(33, CUBE::LUT_TYPE_3D);
        // The third argument concerns the range of the input and the fourth that of the output;
        // the blocks below set them separately and then together.
        LutHlp_ConvertLutFromFullToLimited(&Plain, &Warped, false, false);
        for (int n = 0; n < 35937; n += 3)
        {
            int const i = n % 33, j = n / 33 % 33, k = n / 1089;
            VALUE Expected = WarpEntry(i, j, k);
            QVERIFY(Near(Plain.GetElt(i, j, k), Expected, 1e-6f));
        }
        // Full-range input: grid points 0 to 2 lie below 16/255 and read the source at 0.
        CUBE In(33, CUBE::LUT_TYPE_3D);
        LutHlp_ConvertLutFromFullToLimited(&In, &Warped, true, false);
        for (int i = 0; i <= 2; ++i)
            QVERIFY(Near(In.GetElt(i, 0, i), WarpEntry(0, 0, 0), 0.0f));
        // 1.0 lies above 235/255, so the lookup has to stop at the source's last entry instead of
        // running past the table.
        QVERIFY(Near(In.GetElt(32, 32, 32), WarpEntry(32, 32, 32), 1e-6f));
        // Full range on both sides around an identity gives the identity between 16 and 235.
        CUBE Both(33, CUBE::LUT_TYPE_3D);
        LutHlp_ConvertLutFromFullToLimited(&Both, &Identity, true, true);
        // 3/32 = 0.094 is the first grid point above 16/255 = 0.063, and 29/32 = 0.906 the last
        // below 235/255 = 0.922. Between them the input and output mappings cancel out.
        for (int n = 3; n <= 29; ++n)
            QVERIFY2(Near(Both.GetElt(n, 29, 3), {n / 32.0f, 29 / 32.0f, 3 / 32.0f, 1.0f}, 2e-6f),
                     qPrintable(Text(Both.GetElt(n, 29, 3))));
        // Full-range output: 0 becomes 16/255, 1 becomes 235/255.
        CUBE Zero = Table(33, [](int, int, int) { return VALUE{0, 0, 0, 1}; });
        CUBE One = Table(33, [](int, int, int) { return VALUE{1, 1, 1, 1}; });
        CUBE Out(33, CUBE::LUT_TYPE_3D);
        // A constant source makes the result independent of the grid point, so the output mapping
        // is tested alone and one arbitrary point is enough.
        LutHlp_ConvertLutFromFullToLimited(&Out, &Zero, false, true);
        QVERIFY(Near(Out.GetElt(7, 8, 9), {16 / 255.0f, 16 / 255.0f, 16 / 255.0f, 1}, 1e-7f));
        LutHlp_ConvertLutFromFullToLimited(&Out, &One, false, true);
        QVERIFY(Near(Out.GetElt(32, 0, 9), {235 / 255.0f, 235 / 255.0f, 235 / 255.0f, 1}, 1e-6f));
    }

    void fpgaEntries_data()
    {
        QTest::addColumn<VALUE>("entry");
        QTest::addColumn<bool>("is3D4");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("3D ones") << VALUE{1, 1, 1, 0.3f} << false << QByteArray("20 00 04 00 00 10 00 00");
        QTest::newRow("3D mixed") << VALUE{0.5f, 0.25f, 0.75f, 1} << false << QByteArray("08 00 03 00 00 08 00 00");
        // Alpha 7 with all bytes zero shows that a 3D entry carries no alpha; the 3D4 rows do
        // depend on it.
        QTest::newRow("3D zeros") << VALUE{0, 0, 0, 7} << false << QByteArray("00 00 00 00 00 00 00 00");
        QTest::newRow("3D4 ones") << VALUE{1, 1, 1, 1} << true << QByteArray("FF 03 06 00 FF FF 0F 00");
        QTest::newRow("3D4 mixed") << VALUE{0.5f, 0.25f, 0.75f, 0.5f} << true << QByteArray("FF 02 04 00 00 02 04 00");
        QTest::newRow("3D4 black") << VALUE{0, 0, 0, 1} << true << QByteArray("00 00 06 00 00 00 00 00");
        // Above 1 the largest codes; alpha 2 gives 511, -1 gives 0.
        QTest::newRow("3D above 1") << VALUE{2, 5, 1e30f, 1} << false << QByteArray("20 00 04 00 00 10 00 00");
        QTest::newRow("3D4 above 1") << VALUE{2, 2, 2, 2} << true << QByteArray("FF FF 07 00 FF FF 0F 00");
        QTest::newRow("3D4 alpha -1") << VALUE{0, 0, 0, -1} << true << QByteArray("00 00 00 00 00 00 00 00");
        // NaN and negative components give code 0.
        QTest::newRow("3D NaN and negative")
            << VALUE{NaN, -0.5f, 0.25f, 1} << false << QByteArray("00 00 01 00 00 00 00 00");
        QTest::newRow("3D4 NaN") << VALUE{NaN, -Inf, 0, NaN} << true << QByteArray("00 00 00 00 00 00 00 00");
        QTest::newRow("3D +inf") << VALUE{Inf, 0, 0, 1} << false << QByteArray("00 00 00 00 00 10 00 00");
    }
    void fpgaEntries()
    {
        QFETCH(VALUE, entry);
        QFETCH(bool, is3D4);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Hex(Entry(entry, is3D4)), bytes);
    }

    void fpgaImage()
    {
        CUBE Ones = Table(33, [](int, int, int) { return VALUE{1, 1, 1, 1}; });
        for (bool Is3D4 : {false, true})
        {
            Ones.SetLutType(Is3D4 ? CUBE::LUT_TYPE_3D4 : CUBE::LUT_TYPE_3D);
            QByteArray Image;
            Ones.BinaryFpgaConversion(Image);
            // The image is made of 2x2x2 blocks. 33 points need 17 blocks per axis, so 17^3 = 4913
            // blocks of 8 entries of 8 bytes make 314432.
            QCOMPARE(Image.size(), 314432);
            QByteArray const Inside = Entry({1, 1, 1, 1}, Is3D4);
            int Filled = 0, Fillers = 0;
            for (int Block = 0; Block < 4913; ++Block)
                for (int n = 0; n < 8; ++n)
                {
                    // Blocks run with the first axis fastest, and ib, jb, kb are the block's
                    // lowest grid indices. Block 307 = 289 + 17 + 1 starts at (2, 2, 2).
                    int const kb = Block / 289 * 2, jb = Block / 17 % 17 * 2, ib = Block % 17 * 2;
                    // Bits 0, 1 and 2 of n step along i, j and k. The 17 blocks cover 34 points
                    // per axis, so index 33 is beyond the table and its slot must be zero filler:
                    // block 16 starts at i = 32, and its odd n are fillers.
                    bool const Outside = ib + (n & 1) == 33 || jb + (n >> 1 & 1) == 33 || kb + (n >> 2 & 1) == 33;
                    QByteArray const Bytes = Image.mid((Block * 8 + n) * 8, 8);
                    QCOMPARE(Bytes, Outside ? QByteArray(8, '\0') : Inside);
                    ++(Outside ? Fillers : Filled);
                }
            QCOMPARE(Filled, 35937);
            // 39304 is 34^3, the number of slots in the image.
            QCOMPARE(Fillers, 39304 - 35937);
        }
        // Two points: one block, the first axis fastest.
        auto const Corner = [](int i, int j, int k) { return VALUE{i * 0.5f, j * 0.25f, k * 0.75f, 1}; };
        CUBE Two = Table(2, Corner);
        QByteArray Image;
        Two.BinaryFpgaConversion(Image);
        QByteArray Expected;
        for (auto const &C :
             {std::array<int, 3>{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}})
            Expected += Entry(Corner(C[0], C[1], C[2]), false);
        QCOMPARE(Hex(Image), Hex(Expected));
        // Never written: 3D zeros, 3D4 alpha 384 only.
        CUBE Empty(33, CUBE::LUT_TYPE_3D4);
        Empty.BinaryFpgaConversion(Image);
        // The pattern has a single non-zero byte, so no two matches can come from the same entry,
        // and the zero fillers are not counted.
        QCOMPARE(Image.count(QByteArray::fromHex("0000060000000000")), 35937);
        Empty.SetLutType(CUBE::LUT_TYPE_3D);
        Empty.BinaryFpgaConversion(Image);
        // Image still held the previous result. The exact size shows that the conversion replaces
        // the contents and does not append to them.
        QCOMPARE(Image, QByteArray(314432, '\0'));
    }

    void fpgaShortTable()
    {
        // A table with fewer entries than size^3 reads nothing beyond them.
        QTemporaryDir Dir;
        QFile File(Dir.filePath("short.cube"));
        QVERIFY(File.open(QIODevice::WriteOnly));
        File.write("LUT_3D_SIZE 4\n1 1 1\n1 1 1\n1 1 1\n");
        // Closing flushes the text to disk before the table is loaded by file name.
        File.close();
        CUBE Short(File.fileName());
        QByteArray Image;
        Short.BinaryFpgaConversion(Image);
        // Size 4 takes two blocks per axis: 8 blocks of 64 bytes. The size comes from the header,
        // even though only entries 0 to 2 exist.
        QCOMPARE(Image.size(), 512);
        QCOMPARE(Hex(Image.left(16)), Hex(Entry({1, 1, 1, 1}, false) + Entry({1, 1, 1, 1}, false)));
        QCOMPARE(Image.mid(16, 16), QByteArray(16, '\0')); // (0,1,0) and (1,1,0) of the first block
        // (2, 0, 0) opens the second block, hence byte 64. The next slot, (3, 0, 0), would be
        // entry 3, which the file does not have, so everything from byte 72 on is zero.
        QCOMPARE(Hex(Image.mid(64, 8)), Hex(Entry({1, 1, 1, 1}, false))); // (2,0,0): entry 2
        QCOMPARE(Image.mid(72), QByteArray(512 - 72, '\0'));
        // With no points there are no blocks, and the bytes left in Image from before must be
        // gone.
        CUBE Sizeless(0, CUBE::LUT_TYPE_3D);
        Sizeless.BinaryFpgaConversion(Image);
        QVERIFY(Image.isEmpty());
    }

    void fpgaOneDimensionalTable()
    {
        // A 1D table of 1000 entries is packed as 1000 entries, not as the
        // 3D table of its side (8 GB).
        QTemporaryDir Dir;
        QFile File(Dir.filePath("one.cube"));
        QVERIFY(File.open(QIODevice::WriteOnly));
        File.write("LUT_1D_SIZE 1000\n");
        // Dividing by 999 makes red run from exactly 0 to exactly 1, so the first and last entries
        // can be compared with simple values.
        for (int n = 0; n < 1000; ++n)
            File.write(QByteArray::number(n / 999.0) + " 0 1\n");
        File.close();
        CUBE OneD(File.fileName());
        QVERIFY(OneD.IsValid());
        QCOMPARE(OneD.GetLutSize(), 1000);
        QByteArray Image;
        OneD.BinaryFpgaConversion(Image);
        // 1000 entries of 8 bytes in file order, with no 2x2x2 blocks and no filler.
        QCOMPARE(Image.size(), 8000);
        QCOMPARE(Hex(Image.left(8)), Hex(Entry({0, 0, 1, 1}, false)));
        QCOMPARE(Hex(Image.right(8)), Hex(Entry({1, 0, 1, 1}, false)));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the generated .moc has to be included here, after
// the class definition.
DRX_TEST(TestLutMath)
#include "tst_lut_math.moc"
