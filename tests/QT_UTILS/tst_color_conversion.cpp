/*
 * Pins down the integer colour conversion against known coefficients, hand-worked pixels and an
 * independent floating-point model. The helpers in the unnamed namespace build that model from the
 * luma weights alone: Forward encodes, Inverse solves Forward backwards, and Reference chains them
 * with range scaling, depth scaling and clamping. The remaining helpers read a converter's integer
 * matrix, its floating-point matrix or one converted pixel into values that compare easily. Each
 * test builds its own converters, so no state passes between tests and their order does not
 * matter.
 */
#include "drxtest.h"

#include "QT_UTILS/UTILS_ColorConversion.h"

#include <QRandomGenerator>
#include <cmath>

typedef T_LIB_SIG_COLOR_SPACE CS;
typedef CLASS_COLOR_CONVERSION CC;

// Lets the enum travel through QVariant, which QTest::addColumn and QFETCH need for the
// data-driven tests below. It has to stand at global scope and before the first such use.
Q_DECLARE_METATYPE(T_LIB_SIG_COLOR_SPACE)

namespace
{
// Luma weights of red and blue. Green is not stored because the three sum to one: for BT.709 it is
// 1 - 0.2126 - 0.0722 = 0.7152.
struct Standard
{
    double Kr;
    double Kb;
};

// Every space that is neither BT.601 nor BT.2020 gets the BT.709 weights, plain RGB included.
// Reference asks only for YUV spaces, so that fallback never decides an RGB result.
Standard StandardOf(CS Space)
{
    if (SigColorHlp_SpaceIsITU_BT_601(Space))
        return {0.299, 0.114};
    if (SigColorHlp_SpaceIsITU_BT_2020(Space))
        return {0.2627, 0.0593};
    return {0.2126, 0.0722};
}

// Chroma comes out signed and centred on zero; the caller adds the mid-code. The divisors bring
// each colour difference to half of full scale at most: pure blue (0, 0, 1) has Y = Kb, so its
// first chroma value is (1 - Kb) / (2 * (1 - Kb)) = 0.5.
void Forward(Standard S, double const Rgb[3], double Yuv[3])
{
    double const Y = S.Kr * Rgb[0] + (1 - S.Kr - S.Kb) * Rgb[1] + S.Kb * Rgb[2];
    Yuv[0] = Y;
    Yuv[1] = (Rgb[2] - Y) / (2 * (1 - S.Kb));
    Yuv[2] = (Rgb[0] - Y) / (2 * (1 - S.Kr));
}

// Solves Forward(S, Rgb) = Yuv by Cramer's rule on the forward matrix.
void Inverse(Standard S, double const Yuv[3], double Rgb[3])
{
    double M[3][3];
    // Feeding the unit vectors through Forward yields the matrix column by column. The weights are
    // thus written down once, and a change to Forward carries over to the inverse.
    for (int c = 0; c < 3; ++c)
    {
        double E[3] = {0, 0, 0};
        E[c] = 1;
        double Col[3];
        Forward(S, E, Col);
        for (int r = 0; r < 3; ++r)
            M[r][c] = Col[r];
    }
    auto Det = [](double const A[3][3]) {
        return A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) - A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
               A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]);
    };
    // Works out to Kg / (4 * (1 - Kb) * (1 - Kr)), with Kg the green weight, so it is not zero for
    // any of the three standards and the division below is defined. BT.709 gives about 0.245.
    double const D = Det(M);
    for (int c = 0; c < 3; ++c)
    {
        // The matrix with column c replaced by the right-hand side; its determinant over D is
        // unknown number c.
        double A[3][3];
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                A[r][k] = k == c ? Yuv[r] : M[r][k];
        Rgb[c] = Det(A) / D;
    }
}

// Float reference of a conversion with default adjustments, per pixel.
void Reference(CS In, CS Out, int InDepth, int OutDepth, int const Pixel[3], int Result[3])
{
    // Size of one 8-bit code at the input depth, and the chroma mid-code there. Ten bits give 4
    // and 512, so reduced-range black, 16 * Kin, lies at 64.
    double const Kin = std::ldexp(1.0, InDepth - 8);
    double const H = std::ldexp(1.0, InDepth - 1);
    bool const InYuv = SigColorHlp_SpaceIsYuv(In);
    bool const OutYuv = SigColorHlp_SpaceIsYuv(Out);
    double V[3] = {double(Pixel[0]), double(Pixel[1]), double(Pixel[2])};
    // Reduced range is stretched to full range before any matrix work. At ten bits, luma 940
    // becomes 256 / 219 * (940 - 64) = 1024. Chroma also subtracts 16 steps rather than 128, yet
    // its centre stays put: 256 / 224 * (512 - 64) = 512.
    if (SigColorHlp_SpaceIsReducedScale(In))
        for (int i = 0; i < 3; ++i)
            V[i] = (InYuv && i > 0 ? 256.0 / 224.0 : 256.0 / 219.0) * (V[i] - 16 * Kin);
    double Rgb[3] = {V[0], V[1], V[2]};
    if (InYuv)
    {
        // Inverse expects signed chroma, so the mid-code comes off here and goes back on after
        // Forward for a YUV output.
        double const Centred[3] = {V[0], V[1] - H, V[2] - H};
        Inverse(StandardOf(In), Centred, Rgb);
    }
    double W[3] = {Rgb[0], Rgb[1], Rgb[2]};
    if (OutYuv)
    {
        Forward(StandardOf(Out), Rgb, W);
        W[1] += H;
        W[2] += H;
    }
    // The black offset uses the input depth even though this is the output range, because the
    // values stay on the input scale until the final step changes depth.
    if (SigColorHlp_SpaceIsReducedScale(Out))
        for (int i = 0; i < 3; ++i)
            W[i] = (OutYuv && i > 0 ? 224.0 / 256.0 : 219.0 / 256.0) * W[i] + 16 * Kin;
    int const Max = (1 << OutDepth) - 1;
    // Depth changes by a power of two, then rounding, then clamping, in that order. Going from 10
    // to 8 bits, 1023 becomes 255.75, rounds to 256 and is clamped to 255.
    for (int i = 0; i < 3; ++i)
        Result[i] = qBound(0, int(std::lround(W[i] * std::ldexp(1.0, OutDepth - InDepth))), Max);
}

QString Triple(int const V[3])
{
    return QString("(%1, %2, %3)").arg(V[0]).arg(V[1]).arg(V[2]);
}

// Row by row, in Q14: 16384 stands for 1.0, so the BT.709 red weight 0.2126 appears as 3483.
QVector<int> Matrix(CC const &C)
{
    QVector<int> M;
    for (int i = 0; i < 9; ++i)
        M << C.GetMatrixCoefficient(i);
    return M;
}

QVector<int> Offsets(CC const &C)
{
    return {C.GetMatrixOffset(0), C.GetMatrixOffset(1), C.GetMatrixOffset(2)};
}

// Reads the conversion as doubles, free of Q14 rounding, so tests can use tight tolerances.
// Offsets are in codes of the input depth.
void FloatConversion(CC const &C, double M[9], double O[3])
{
    CC::T_UNIV_COLOR_MATRIX_3X3_TEMP<double> Matrix;
    CC::T_UNIV_COLOR_MATRIX_3X1_TEMP<double> Offsets;
    C.GetComputedConversionMatrix(Matrix, Offsets);
    std::copy(Matrix.Value, Matrix.Value + 9, M);
    std::copy(Offsets.Value, Offsets.Value + 3, O);
}

// ConvertColor works in place, so the pixel is copied first. Out is filled even when the call
// returns false, which lets tests check that a refused pixel was left as it was.
bool Convert(CC const &C, int A, int B, int D, QVector<int> &Out)
{
    int V[3] = {A, B, D};
    bool const Ok = C.ConvertColor(V[0], V[1], V[2]);
    Out = {V[0], V[1], V[2]};
    return Ok;
}
}

class TestColorConversion : public QObject
{
    Q_OBJECT
private slots:
    // A default-constructed converter goes from 8-bit full-range RGB to 10-bit full-range BT.709
    // YUV. The chroma offset 2097152 is 128 * 16384, the mid-code at the input depth, and only the
    // depth change turns it into 512. White reaches 255 * 4 = 1020, not 1023, since widening is a
    // plain multiplication.
    void defaultObject()
    {
        CC const C;
        QVERIFY(C.ColorSettingsUseDefault());
        QCOMPARE(Matrix(C), (QVector<int>{3483, 11718, 1183, -1876, -6314, 8192, 8192, -7440, -750}));
        QCOMPARE(Offsets(C), (QVector<int>{0, 2097152, 2097152}));
        QVector<int> Out;
        QVERIFY(Convert(C, 255, 255, 255, Out));
        QCOMPARE(Out, (QVector<int>{1020, 512, 512}));
        QVERIFY(Convert(C, 0, 0, 0, Out));
        QCOMPARE(Out, (QVector<int>{0, 512, 512}));
        // The same conversion spelled out gives the same matrix.
        CC const Explicit(8, 10, LIB_SIG_COLOR_SPACE_RGB_FULL, LIB_SIG_COLOR_SPACE_YUV444_709_FULL);
        QCOMPARE(Matrix(Explicit), Matrix(C));
        QCOMPARE(Offsets(Explicit), Offsets(C));
    }

    // Taking the mid-code off the chroma is folded into the offsets. Red is Y + 1.5748 * (V -
    // 512), so its offset is -1.5748 * 512 = -806.30, where 1.5748 is 2 * (1 - 0.2126).
    void yuvToRgbOffsets()
    {
        CC const C(10, 10, LIB_SIG_COLOR_SPACE_YUV444_709_FULL, LIB_SIG_COLOR_SPACE_RGB_709_FULL);
        double M[9];
        double O[3];
        FloatConversion(C, M, O);
        double const H = 512;
        QVERIFY(std::fabs(O[0] - -806.30) < 0.01);
        QVERIFY(std::fabs(O[1] - 335.59) < 0.01);
        QVERIFY(std::fabs(O[2] - -950.07) < 0.01);
        QVERIFY(std::fabs(O[0] - -1.5748 * H) < 1e-6);
        // The green factors are written with six decimals. Multiplied by 512, that rounding can
        // exceed the 1e-6 used for red and blue, hence the wider tolerance.
        QVERIFY(std::fabs(O[1] - (0.187324 + 0.468124) * H) < 1e-3);
        QVERIFY(std::fabs(O[2] - -1.8556 * H) < 1e-6);
        // The integer offset adds a half and then truncates toward zero, which differs from
        // rounding to nearest for negative values. Red is about -13210379.88 in Q14 and becomes
        // -13210379, where nearest would give -13210380.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(C.GetMatrixOffset(i), qint32(std::trunc(O[i] * 16384.0 + 0.5)));
    }

    // Saturation scales chroma around its mid-code and leaves luma alone. With a factor of 2 the
    // offset is 512 - 2 * 512 = -512, so 600 becomes 2 * 600 - 512 = 688 and 400 becomes 288.
    void saturationDoublesChroma()
    {
        CC C(10, 10, LIB_SIG_COLOR_SPACE_YUV444_709_FULL, LIB_SIG_COLOR_SPACE_YUV444_709_FULL);
        C.SetHueAndSaturation(0, 2.0f);
        QVERIFY(!C.ColorSettingsUseDefault());
        double M[9];
        double O[3];
        FloatConversion(C, M, O);
        double const Expected[9] = {1, 0, 0, 0, 2, 0, 0, 0, 2};
        for (int i = 0; i < 9; ++i)
            QVERIFY2(std::fabs(M[i] - Expected[i]) < 1e-9, qPrintable(QString::number(i)));
        QVERIFY(std::fabs(O[0]) < 1e-9);
        QVERIFY(std::fabs(O[1] + 512) < 1e-9);
        QVERIFY(std::fabs(O[2] + 512) < 1e-9);
        QVector<int> Out;
        QVERIFY(Convert(C, 300, 600, 400, Out));
        QCOMPARE(Out, (QVector<int>{300, 688, 288}));
    }

    void hueQuarterTurn_data()
    {
        QTest::addColumn<CS>("space");
        QTest::newRow("709") << LIB_SIG_COLOR_SPACE_YUV444_709_FULL;
        QTest::newRow("601") << LIB_SIG_COLOR_SPACE_YUV422_601_FULL;
        QTest::newRow("2020") << LIB_SIG_COLOR_SPACE_YUV420_2020_FULL;
    }
    // A quarter turn moves the second chroma value into the first place and the mirrored first
    // into the second: (500, 100, 900) becomes (500, 900, 924). The luma weights have no influence
    // when input and output space agree, so one expectation serves all three standards.
    void hueQuarterTurn()
    {
        QFETCH(CS, space);
        CC C(10, 10, space, space);
        C.SetHueAndSaturation(90, 1.0f);
        for (auto const &P : QVector<QVector<int>>{{500, 100, 900}, {0, 512, 512}, {1023, 1000, 24}})
        {
            QVector<int> Out;
            QVERIFY(Convert(C, P[0], P[1], P[2], Out));
            QVector<int> const Expected{P[0], P[2], 1024 - P[1]};
            for (int i = 0; i < 3; ++i)
                QVERIFY2(std::abs(Out[i] - qBound(0, Expected[i], 1023)) <= 1,
                         qPrintable(QString("component %1: %2 vs %3").arg(i).arg(Out[i]).arg(Expected[i])));
        }
    }

    void rgbContrastUses709Luma_data()
    {
        QTest::addColumn<CS>("in");
        QTest::addColumn<CS>("out");
        QTest::newRow("0-0") << LIB_SIG_COLOR_SPACE_RGB_FULL << LIB_SIG_COLOR_SPACE_RGB_FULL;
        QTest::newRow("0-17") << LIB_SIG_COLOR_SPACE_RGB_FULL << LIB_SIG_COLOR_SPACE_RGB_2020_FULL;
        QTest::newRow("17-2") << LIB_SIG_COLOR_SPACE_RGB_2020_FULL << LIB_SIG_COLOR_SPACE_RGB_709_FULL;
        QTest::newRow("1-3") << LIB_SIG_COLOR_SPACE_RGB_REDUCED << LIB_SIG_COLOR_SPACE_RGB_709_REDUCED;
        QTest::newRow("18-18") << LIB_SIG_COLOR_SPACE_RGB_2020_REDUCED << LIB_SIG_COLOR_SPACE_RGB_2020_REDUCED;
    }
    // Contrast adds (contrast - 1) times the luma to each channel, so the matrix is the identity
    // plus the luma weights in every row. At 2.0 the first row is 1.2126, 0.7152, 0.0722; its sum
    // of 2 doubles greys while differences between channels stay the same. The BT.709 weights
    // apply even between BT.2020 spaces.
    void rgbContrastUses709Luma()
    {
        QFETCH(CS, in);
        QFETCH(CS, out);
        CC C(10, 10, in, out);
        C.SetContrast(2.0f);
        double M[9];
        double O[3];
        FloatConversion(C, M, O);
        double const Luma[3] = {0.2126, 0.7152, 0.0722};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                QVERIFY(std::fabs(M[3 * r + c] - ((r == c ? 1.0 : 0.0) + Luma[c])) < 1e-9);
    }

    // The limit comes from the input depth, not the output depth: 1023 is accepted on the way to 8
    // bits, while 256 is refused on the way from 8 to 10. One component that is too large refuses
    // the whole pixel and leaves all three values as they were.
    void inputCheckedAgainstInputDepth()
    {
        CC const TenBits(10, 10, LIB_SIG_COLOR_SPACE_RGB_FULL, LIB_SIG_COLOR_SPACE_RGB_FULL);
        QVector<int> Out;
        QVERIFY(!Convert(TenBits, 5, 1024, 7, Out));
        QCOMPARE(Out, (QVector<int>{5, 1024, 7}));
        QVERIFY(Convert(TenBits, 1023, 0, 1, Out));
        QCOMPARE(Out, (QVector<int>{1023, 0, 1}));
        // Negative inputs are not refused; results are clamped.
        QVERIFY(Convert(TenBits, -5, 0, 1, Out));
        QCOMPARE(Out, (QVector<int>{0, 0, 1}));

        CC const Narrowing(10, 8, LIB_SIG_COLOR_SPACE_RGB_FULL, LIB_SIG_COLOR_SPACE_RGB_FULL);
        QVERIFY(Convert(Narrowing, 1023, 512, 4, Out));
        QCOMPARE(Out, (QVector<int>{255, 128, 1}));
        CC const Widening(8, 10, LIB_SIG_COLOR_SPACE_RGB_FULL, LIB_SIG_COLOR_SPACE_RGB_FULL);
        QVERIFY(!Convert(Widening, 256, 0, 0, Out));
        QCOMPARE(Out, (QVector<int>{256, 0, 0}));
        QVERIFY(Convert(Widening, 255, 1, 0, Out));
        QCOMPARE(Out, (QVector<int>{1020, 4, 0}));
    }

    // Depths of 20 and 4 act as 16 and 8. The first shows in 65535 being accepted and 65536
    // refused, the second in 256 becoming 1 and 65535 being clamped to 255.
    void depthsOutsideRangeAreBounded()
    {
        CC const C(20, 4, LIB_SIG_COLOR_SPACE_RGB_FULL, LIB_SIG_COLOR_SPACE_RGB_FULL);
        QVector<int> Out;
        QVERIFY(!Convert(C, 65536, 0, 0, Out));
        QVERIFY(Convert(C, 65535, 256, 0, Out));
        QCOMPARE(Out, (QVector<int>{255, 1, 0}));
    }

    void wideDepthsDoNotOverflow()
    {
        CC const C(16, 16, LIB_SIG_COLOR_SPACE_RGB_FULL, LIB_SIG_COLOR_SPACE_YUV444_709_FULL);
        QVector<int> Out;
        QVERIFY(Convert(C, 65535, 65535, 65535, Out));
        // The largest mid-code in Q14 is 2^15 * 2^14 = 2^29, which still fits a signed 32-bit
        // value.
        QCOMPARE(C.GetMatrixOffset(1), qint32(32768 * 16384));
        // Q14 coefficients leave a few codes of error at 16 bits; an overflow
        // or a saturated offset would be far off.
        QVERIFY2(std::abs(Out[0] - 65535) <= 8 && std::abs(Out[1] - 32768) <= 8 && std::abs(Out[2] - 32768) <= 8,
                 qPrintable(QString("%1 %2 %3").arg(Out[0]).arg(Out[1]).arg(Out[2])));
    }

    // Equal spaces at equal depth must give back every tested code exactly, with no tolerance.
    // This includes reduced-range spaces, where 0 and the top code lie outside the nominal range
    // and still may not be clamped to it. The loop counts through the enum, so a newly added space
    // is covered without a change here.
    void identityForEverySpace()
    {
        for (int Depth : {8, 10, 12})
            for (int S = 0; S < LIB_SIG_COLOR_SPACE_NUMBER; ++S)
            {
                CC const C(Depth, Depth, CS(S), CS(S));
                int const Max = (1 << Depth) - 1;
                // Both ends, their neighbours, reduced-range black (64 at ten bits), a third and
                // the middle. The other two components are derived from V so that mixed-up
                // channels show.
                for (int V : {0, 1, 16 << (Depth - 8), Max / 3, (Max + 1) / 2, Max - 1, Max})
                {
                    QVector<int> Out;
                    QVERIFY(Convert(C, V, Max - V, V / 2, Out));
                    QVERIFY2(Out == (QVector<int>{V, Max - V, V / 2}),
                             qPrintable(QString("space %1 depth %2 value %3").arg(S).arg(Depth).arg(V)));
                }
            }
    }

    void matchesFloatReference_data()
    {
        QTest::addColumn<CS>("in");
        QTest::addColumn<CS>("out");
        QTest::addColumn<int>("inDepth");
        QTest::addColumn<int>("outDepth");
        struct Pair
        {
            char const *Name;
            CS In;
            CS Out;
        };
        // No pair names the same space twice, as that case has its own exact test. The pairs mix
        // encoding, decoding, changes of range and crossings between standards, where Reference
        // goes through RGB.
        QVector<Pair> const Pairs{
            {"RGB>601 YUV", LIB_SIG_COLOR_SPACE_RGB_FULL, LIB_SIG_COLOR_SPACE_YUV444_601_FULL},
            {"RGB>601 YUV reduced", LIB_SIG_COLOR_SPACE_RGB_FULL, LIB_SIG_COLOR_SPACE_YUV422_601_REDUCED},
            {"RGB reduced>601 YUV", LIB_SIG_COLOR_SPACE_RGB_REDUCED, LIB_SIG_COLOR_SPACE_YUV420_601_FULL},
            {"RGB709>709 YUV", LIB_SIG_COLOR_SPACE_RGB_709_FULL, LIB_SIG_COLOR_SPACE_YUV444_709_FULL},
            {"RGB709 reduced>709 YUV reduced", LIB_SIG_COLOR_SPACE_RGB_709_REDUCED,
             LIB_SIG_COLOR_SPACE_YUV444_709_REDUCED},
            {"RGB709>709 YUV alt", LIB_SIG_COLOR_SPACE_RGB_709_FULL, LIB_SIG_COLOR_SPACE_YUV444_709_REDUCED_ALT},
            {"RGB2020>2020 YUV", LIB_SIG_COLOR_SPACE_RGB_2020_FULL, LIB_SIG_COLOR_SPACE_YUV444_2020_FULL},
            {"RGB2020 reduced>2020 YUV reduced", LIB_SIG_COLOR_SPACE_RGB_2020_REDUCED,
             LIB_SIG_COLOR_SPACE_YUV422_2020_REDUCED},
            {"601 YUV>RGB", LIB_SIG_COLOR_SPACE_YUV444_601_FULL, LIB_SIG_COLOR_SPACE_RGB_FULL},
            {"601 YUV reduced>RGB reduced", LIB_SIG_COLOR_SPACE_YUV444_601_REDUCED, LIB_SIG_COLOR_SPACE_RGB_REDUCED},
            {"709 YUV>RGB", LIB_SIG_COLOR_SPACE_YUV422_709_FULL, LIB_SIG_COLOR_SPACE_RGB_709_FULL},
            {"709 YUV reduced>RGB", LIB_SIG_COLOR_SPACE_YUV420_709_REDUCED, LIB_SIG_COLOR_SPACE_RGB_709_FULL},
            {"2020 YUV>RGB", LIB_SIG_COLOR_SPACE_YUV444_2020_FULL, LIB_SIG_COLOR_SPACE_RGB_2020_FULL},
            {"2020 YUV reduced>RGB reduced", LIB_SIG_COLOR_SPACE_YUV444_2020_REDUCED,
             LIB_SIG_COLOR_SPACE_RGB_2020_REDUCED},
            {"601 YUV>709 YUV", LIB_SIG_COLOR_SPACE_YUV444_601_FULL, LIB_SIG_COLOR_SPACE_YUV444_709_FULL},
            {"709 YUV reduced>2020 YUV", LIB_SIG_COLOR_SPACE_YUV444_709_REDUCED, LIB_SIG_COLOR_SPACE_YUV444_2020_FULL},
            {"2020 YUV>601 YUV reduced", LIB_SIG_COLOR_SPACE_YUV444_2020_FULL, LIB_SIG_COLOR_SPACE_YUV444_601_REDUCED},
            {"RGB>RGB reduced", LIB_SIG_COLOR_SPACE_RGB_FULL, LIB_SIG_COLOR_SPACE_RGB_709_REDUCED},
            {"RGB reduced>RGB2020", LIB_SIG_COLOR_SPACE_RGB_REDUCED, LIB_SIG_COLOR_SPACE_RGB_2020_FULL},
        };
        // Equal, widening and narrowing depths. Each pair runs with each of them, and the depths
        // go into the row name to keep the names distinct.
        QVector<QPair<int, int>> const Depths{{8, 8}, {10, 10}, {12, 12}, {8, 10}, {10, 8}, {10, 12}};
        for (Pair const &P : Pairs)
            for (auto const &D : Depths)
                QTest::newRow(qPrintable(QString("%1 %2>%3").arg(P.Name).arg(D.first).arg(D.second)))
                    << P.In << P.Out << D.first << D.second;
    }
    void matchesFloatReference()
    {
        QFETCH(CS, in);
        QFETCH(CS, out);
        QFETCH(int, inDepth);
        QFETCH(int, outDepth);
        CC const C(inDepth, outDepth, in, out);
        int const Max = (1 << inDepth) - 1;
        QVector<QVector<int>> Pixels;
        // Ends, quarters and both codes next to the centre: 0, 255, 511, 512, 767 and 1023 at ten
        // bits. All 216 combinations are tried, including YUV triples that no RGB colour produces,
        // so clamping is compared as well.
        int const Steps[] = {0, Max / 4, Max / 2, (Max + 1) / 2, 3 * Max / 4, Max};
        for (int A : Steps)
            for (int B : Steps)
                for (int D : Steps)
                    Pixels.append({A, B, D});
        // The fixed seed gives the same pixels on each run, so a failure can be repeated. The
        // bound is exclusive, hence Max + 1 to let the top code occur.
        QRandomGenerator Random(12345);
        for (int i = 0; i < 300; ++i)
            Pixels.append({int(Random.bounded(Max + 1)), int(Random.bounded(Max + 1)), int(Random.bounded(Max + 1))});
        for (auto const &P : Pixels)
        {
            int const In[3] = {P[0], P[1], P[2]};
            int Expected[3];
            Reference(in, out, inDepth, outDepth, In, Expected);
            int Got[3] = {P[0], P[1], P[2]};
            QVERIFY(C.ConvertColor(Got[0], Got[1], Got[2]));
            // One code of difference is allowed because the converter works with rounded Q14
            // coefficients and the reference with doubles.
            for (int i = 0; i < 3; ++i)
                QVERIFY2(std::abs(Got[i] - Expected[i]) <= 1,
                         qPrintable(Triple(In) + " gives " + Triple(Got) + ", reference " + Triple(Expected)));
        }
    }

    // Gains multiply one channel and offsets are fractions of full scale: red 800 * 0.5 = 400,
    // green 100 + 0.25 * 1024 = 356, blue 300 * 2 = 600. Setting the neutral values again must
    // restore the default state and the exact identity, with nothing left over from earlier
    // settings.
    void gainsAndOffsets()
    {
        CC C(10, 10, LIB_SIG_COLOR_SPACE_RGB_FULL, LIB_SIG_COLOR_SPACE_RGB_FULL);
        C.SetRedGain(0.5f);
        C.SetGreenOffset(0.25f);
        C.SetBlueGain(2.0f);
        QVector<int> Out;
        QVERIFY(Convert(C, 800, 100, 300, Out));
        QVERIFY2(std::abs(Out[0] - 400) <= 1 && std::abs(Out[1] - 356) <= 1 && std::abs(Out[2] - 600) <= 1,
                 qPrintable(QString("%1 %2 %3").arg(Out[0]).arg(Out[1]).arg(Out[2])));
        C.SetRedGain(1);
        C.SetGreenOffset(0);
        C.SetBlueGain(1);
        QVERIFY(C.ColorSettingsUseDefault());
        QVERIFY(Convert(C, 800, 100, 300, Out));
        QCOMPARE(Out, (QVector<int>{800, 100, 300}));
    }

    // The expected 126 is 100 + 0.1 * 256 = 125.6, rounded.
    void brightnessActsOnLuma()
    {
        CC C(8, 8, LIB_SIG_COLOR_SPACE_RGB_FULL, LIB_SIG_COLOR_SPACE_YUV444_709_FULL);
        C.SetBrightness(0.1f);
        QVector<int> Out;
        QVERIFY(Convert(C, 100, 100, 100, Out));
        // Grey keeps its centred chroma; luma rises by a tenth of full scale.
        QVERIFY2(std::abs(Out[0] - 126) <= 1 && std::abs(Out[1] - 128) <= 1 && std::abs(Out[2] - 128) <= 1,
                 qPrintable(QString("%1 %2 %3").arg(Out[0]).arg(Out[1]).arg(Out[2])));
    }

    // Setters must leave the same integer matrix as a constructor given the same values, whatever
    // intermediate states they pass through. A setter that stored its value without updating the
    // matrix would fail here.
    void settersKeepMatrixCurrent()
    {
        CC C;
        C.SetInputColorDepth(10);
        C.SetOutputColorDepth(8);
        C.SetInputColorSpace(LIB_SIG_COLOR_SPACE_YUV444_601_FULL);
        C.SetOutputColorSpace(LIB_SIG_COLOR_SPACE_RGB_REDUCED);
        CC const Fresh(10, 8, LIB_SIG_COLOR_SPACE_YUV444_601_FULL, LIB_SIG_COLOR_SPACE_RGB_REDUCED);
        QCOMPARE(Matrix(C), Matrix(Fresh));
        QCOMPARE(Offsets(C), Offsets(Fresh));

        // The arguments are three gains, three offsets, contrast, brightness, hue, saturation, the
        // two depths and the two spaces. The setters below repeat the values that differ from
        // neutral.
        CC const All(1.5f, 1, 1, 0, 0.1f, 0, 1.2f, 0.05f, 30, 0.8f, 10, 8, LIB_SIG_COLOR_SPACE_YUV444_601_FULL,
                     LIB_SIG_COLOR_SPACE_RGB_REDUCED);
        C.SetRedGain(1.5f);
        C.SetGreenOffset(0.1f);
        C.SetContrast(1.2f);
        C.SetBrightness(0.05f);
        C.SetHueAndSaturation(30, 0.8f);
        QCOMPARE(Matrix(C), Matrix(All));
        QCOMPARE(Offsets(C), Offsets(All));
        QVERIFY(!All.ColorSettingsUseDefault());
    }
};
DRX_TEST(TestColorConversion)

#include "tst_color_conversion.moc"
