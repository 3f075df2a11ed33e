/*
 * Turns the colour settings, spaces and depths into one matrix and offset triple, then applies it
 * to pixels with integers only. Each setter stores its value and calls ComputeMatrix, which chains
 * the needed steps as affine maps in double and rounds the result to fixed point with 14
 * fractional bits. ConvertColor reads only that stored result and the two depths, so a change of
 * settings bears the cost and a pixel takes a few multiplications. The range constants from
 * ComputeCommonParams must be ready before ComputeMatrix runs.
 */
#include "UTILS_ColorConversion.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <algorithm>
#include <cmath>

static char const SourcePath[] = "MODULES/QT_UTILS/UTILS_ColorConversion";

// Affine map x -> M x + O on a pixel triple.
struct CLASS_COLOR_CONVERSION::Affine
{
    // Row by row, M[3 * r + c]. A new map is the identity, so a chain can start from it directly.
    double M[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double O[3] = {0, 0, 0};

    // Applies the step (T, TO) after this map.
    void Then(double const T[9], double const TO[3])
    {
        // Built aside because every new row reads all the old rows. The new map is T M and T O +
        // TO: on one axis, gain 2 offset 3 followed by gain 5 offset 1 gives gain 10 and offset 5
        // * 3 + 1 = 16.
        double NM[9];
        double NO[3];
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
                NM[3 * r + c] = T[3 * r] * M[c] + T[3 * r + 1] * M[3 + c] + T[3 * r + 2] * M[6 + c];
            NO[r] = T[3 * r] * O[0] + T[3 * r + 1] * O[1] + T[3 * r + 2] * O[2] + TO[r];
        }
        std::copy(NM, NM + 9, M);
        std::copy(NO, NO + 3, O);
    }
    void ThenMatrix(double const T[9])
    {
        double const Zero[3] = {0, 0, 0};
        Then(T, Zero);
    }
    void ThenDiagonal(double A, double B, double C, double OA, double OB, double OC)
    {
        double const T[9] = {A, 0, 0, 0, B, 0, 0, 0, C};
        double const TO[3] = {OA, OB, OC};
        Then(T, TO);
    }
};

CLASS_COLOR_CONVERSION::CLASS_COLOR_CONVERSION()
{
    // This order matters in each constructor: ComputeMatrix reads the range constants set here.
    ComputeCommonParams();
    ComputeMatrix();
}

CLASS_COLOR_CONVERSION::CLASS_COLOR_CONVERSION(int InputDepth, int OutputDepth, T_LIB_SIG_COLOR_SPACE Input,
                                               T_LIB_SIG_COLOR_SPACE Output)
    : m_InputColorDepth(CheckedDepth(InputDepth)), m_OutputColorDepth(CheckedDepth(OutputDepth)),
      m_InputColorSpace(Input), m_OutputColorSpace(Output)
{
    ComputeCommonParams();
    ComputeMatrix();
}

CLASS_COLOR_CONVERSION::CLASS_COLOR_CONVERSION(float RedGain, float GreenGain, float BlueGain, float RedOffset,
                                               float GreenOffset, float BlueOffset, float Contrast, float Brightness,
                                               short Hue, float Saturation, int InputDepth, int OutputDepth,
                                               T_LIB_SIG_COLOR_SPACE Input, T_LIB_SIG_COLOR_SPACE Output)
    : m_RedGain(RedGain), m_GreenGain(GreenGain), m_BlueGain(BlueGain), m_RedOffset(RedOffset),
      m_GreenOffset(GreenOffset), m_BlueOffset(BlueOffset), m_Contrast(Contrast), m_Brightness(Brightness), m_Hue(Hue),
      m_Saturation(Saturation), m_InputColorDepth(CheckedDepth(InputDepth)),
      m_OutputColorDepth(CheckedDepth(OutputDepth)), m_InputColorSpace(Input), m_OutputColorSpace(Output)
{
    ComputeCommonParams();
    ComputeMatrix();
}

// Depths outside 8..16 bits would break the fixed-point shift: they are
// traced and brought back into that range.
int CLASS_COLOR_CONVERSION::CheckedDepth(int Depth)
{
    if (Depth >= MinColorDepth && Depth <= MaxColorDepth)
        return Depth;
    // The nearest limit is taken: 6 becomes 8 and 20 becomes 16.
    int const Bounded = qBound(MinColorDepth, Depth, MaxColorDepth);
    QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Color depth " + QString::number(Depth) + " out of range " +
                           QString::number(MinColorDepth) + ".." + QString::number(MaxColorDepth) + ", using " +
                           QString::number(Bounded),
                       TRACES_MESSAGE_TYPE_MESSAGE);
    return Bounded;
}

void CLASS_COLOR_CONVERSION::SetRedGain(float Gain)
{
    m_RedGain = Gain;
    ComputeMatrix();
}

void CLASS_COLOR_CONVERSION::SetGreenGain(float Gain)
{
    m_GreenGain = Gain;
    ComputeMatrix();
}

void CLASS_COLOR_CONVERSION::SetBlueGain(float Gain)
{
    m_BlueGain = Gain;
    ComputeMatrix();
}

void CLASS_COLOR_CONVERSION::SetRedOffset(float Offset)
{
    m_RedOffset = Offset;
    ComputeMatrix();
}

void CLASS_COLOR_CONVERSION::SetGreenOffset(float Offset)
{
    m_GreenOffset = Offset;
    ComputeMatrix();
}

void CLASS_COLOR_CONVERSION::SetBlueOffset(float Offset)
{
    m_BlueOffset = Offset;
    ComputeMatrix();
}

void CLASS_COLOR_CONVERSION::SetContrast(float Contrast)
{
    m_Contrast = Contrast;
    ComputeMatrix();
}

void CLASS_COLOR_CONVERSION::SetBrightness(float Brightness)
{
    m_Brightness = Brightness;
    ComputeMatrix();
}

void CLASS_COLOR_CONVERSION::SetHueAndSaturation(short Hue, float Saturation)
{
    m_Hue = Hue;
    m_Saturation = Saturation;
    ComputeMatrix();
}

void CLASS_COLOR_CONVERSION::SetInputColorSpace(T_LIB_SIG_COLOR_SPACE Space)
{
    m_InputColorSpace = Space;
    ComputeMatrix();
}

void CLASS_COLOR_CONVERSION::SetOutputColorSpace(T_LIB_SIG_COLOR_SPACE Space)
{
    m_OutputColorSpace = Space;
    ComputeMatrix();
}

void CLASS_COLOR_CONVERSION::SetInputColorDepth(int Depth)
{
    // The range constants depend on the output depth alone, so unlike SetOutputColorDepth this
    // needs no ComputeCommonParams.
    m_InputColorDepth = CheckedDepth(Depth);
    ComputeMatrix();
}

void CLASS_COLOR_CONVERSION::SetOutputColorDepth(int Depth)
{
    m_OutputColorDepth = CheckedDepth(Depth);
    ComputeCommonParams();
    ComputeMatrix();
}

bool CLASS_COLOR_CONVERSION::ColorSettingsUseDefault() const
{
    // Exact comparisons: a gain that differs from 1.0f by the smallest step counts as changed.
    // Spaces and depths are not looked at.
    return m_RedGain == 1.0f && m_GreenGain == 1.0f && m_BlueGain == 1.0f && m_RedOffset == 0.0f &&
           m_GreenOffset == 0.0f && m_BlueOffset == 0.0f && m_Contrast == 1.0f && m_Brightness == 0.0f && m_Hue == 0 &&
           m_Saturation == 1.0f;
}

void CLASS_COLOR_CONVERSION::ComputeCommonParams()
{
    // Scales 8-bit code values to the output depth: at 10 bits K is 4 and the reduced-range black
    // level 16 becomes 64.
    double const K = std::ldexp(1.0, m_OutputColorDepth - 8);
    m_FullToReducedLumaGain = 219.0 / 256.0;
    m_FullToReducedChromaGain = 224.0 / 256.0;
    m_FullToReducedOffset = 16.0 * K;
    m_ReducedToFullLumaGain = 256.0 / 219.0;
    m_ReducedToFullChromaGain = 256.0 / 224.0;
    // Expansion is 256/219 * (x - 16 K), written as a gain and an offset: at 8 bits the offset is
    // about -18.7, taking 16 to 0 and 235 to 256. Chroma uses 224 in place of 219, which keeps 128
    // at 128.
    m_ReducedToFullLumaOffset = -256.0 / 219.0 * 16.0 * K;
    m_ReducedToFullChromaOffset = -256.0 / 224.0 * 16.0 * K;
}

double CLASS_COLOR_CONVERSION::FullScale() const
{
    // Highest input code, 1023 at 10 bits; offsets and brightness are given as fractions of it.
    return std::ldexp(1.0, m_InputColorDepth) - 1.0;
}

void CLASS_COLOR_CONVERSION::GetColorMatrix(T_LIB_SIG_COLOR_SPACE Space, bool ToYuv,
                                            T_UNIV_COLOR_MATRIX_3X3_TEMP<double> &Matrix)
{
    // BT.709 weights, kept for every space that is neither BT.601 nor BT.2020.
    double Kr = 0.2126;
    double Kb = 0.0722;
    if (SigColorHlp_SpaceIsITU_BT_601(Space))
    {
        Kr = 0.299;
        Kb = 0.114;
    }
    else if (SigColorHlp_SpaceIsITU_BT_2020(Space))
    {
        Kr = 0.2627;
        Kb = 0.0593;
    }
    double const Kg = 1.0 - Kr - Kb;
    double *V = Matrix.Value;
    if (ToYuv)
    {
        // These divisors bring both chroma rows to -0.5..0.5 for RGB in 0..1. With BT.709 Su is
        // 1.8556, and pure blue gives (1 - 0.0722) / 1.8556 = 0.5. Chroma is therefore centred on
        // zero here; ApplyChromaCentre moves it to mid-scale.
        double const Su = 2.0 * (1.0 - Kb);
        double const Sv = 2.0 * (1.0 - Kr);
        double const Rows[9] = {Kr, Kg, Kb, -Kr / Su, -Kg / Su, (1.0 - Kb) / Su, (1.0 - Kr) / Sv, -Kg / Sv, -Kb / Sv};
        std::copy(Rows, Rows + 9, V);
    }
    else
    {
        // Algebraic inverse of the rows above, for chroma centred on zero. With BT.709: R = Y +
        // 1.5748 V, G = Y - 0.1873 U - 0.4681 V, B = Y + 1.8556 U.
        double const Rows[9] = {1.0,
                                0.0,
                                2.0 * (1.0 - Kr),
                                1.0,
                                -2.0 * Kb * (1.0 - Kb) / Kg,
                                -2.0 * Kr * (1.0 - Kr) / Kg,
                                1.0,
                                2.0 * (1.0 - Kb),
                                0.0};
        std::copy(Rows, Rows + 9, V);
    }
}

// Every offset is formed in input-depth code units: the range constants kept
// at the output depth are scaled to the input depth, and ConvertColor scales
// the result to the output depth.

void CLASS_COLOR_CONVERSION::ApplyGains(Affine &Result) const
{
    double const A = FullScale();
    // An offset of 0.1 adds 25.5 codes at 8-bit input. The gain comes first, so it does not scale
    // the offset.
    Result.ThenDiagonal(m_RedGain, m_GreenGain, m_BlueGain, A * m_RedOffset, A * m_GreenOffset, A * m_BlueOffset);
}

void CLASS_COLOR_CONVERSION::ApplyPicture(Affine &Result) const
{
    // The hue is in degrees and turns the chroma plane, while saturation scales it: hue 90 with
    // saturation 1 gives U' = V and V' = -U, and saturation 0 gives grey. Chroma must be centred
    // on zero at this point, or the turn and the scaling would shift the neutral colour.
    double const Theta = double(m_Hue) * M_PI / 180.0;
    double const C = std::cos(Theta) * m_Saturation;
    double const S = std::sin(Theta) * m_Saturation;
    double const T[9] = {m_Contrast, 0, 0, 0, C, S, 0, -S, C};
    double const TO[3] = {double(m_Brightness) * FullScale(), 0, 0};
    Result.Then(T, TO);
}

void CLASS_COLOR_CONVERSION::ApplyChromaCentre(Affine &Result, double Sign) const
{
    // Half the input scale, 128 at 8 bits and 512 at 10. Sign 1 adds it to both chroma components
    // and -1 takes it away; luma is untouched.
    double const H = std::ldexp(1.0, m_InputColorDepth - 1);
    Result.ThenDiagonal(1, 1, 1, 0, Sign * H, Sign * H);
}

void CLASS_COLOR_CONVERSION::ApplyReducedToFull(Affine &Result, bool Yuv) const
{
    // Brings the constants from output to input codes. From 8 to 10 bits the stored luma offset is
    // about -74.8, and times 2^-2 it is -18.7, the value that 8-bit input needs.
    double const Scale = std::ldexp(1.0, m_InputColorDepth - m_OutputColorDepth);
    // RGB has no chroma, so its three components share the luma range. With Yuv true the chroma
    // must still be around mid-scale, the point this step keeps in place.
    double const Cg = Yuv ? m_ReducedToFullChromaGain : m_ReducedToFullLumaGain;
    double const Co = (Yuv ? m_ReducedToFullChromaOffset : m_ReducedToFullLumaOffset) * Scale;
    double const Lo = m_ReducedToFullLumaOffset * Scale;
    Result.ThenDiagonal(m_ReducedToFullLumaGain, Cg, Cg, Lo, Co, Co);
}

void CLASS_COLOR_CONVERSION::ApplyFullToReduced(Affine &Result, bool Yuv) const
{
    // The inverse of ApplyReducedToFull, with the same depth scaling: 8-bit input and 10-bit
    // output give 64 / 4 = 16. Mid-scale chroma stays put: 128 * 224/256 + 16 = 128.
    double const Offset = m_FullToReducedOffset * std::ldexp(1.0, m_InputColorDepth - m_OutputColorDepth);
    double const Cg = Yuv ? m_FullToReducedChromaGain : m_FullToReducedLumaGain;
    Result.ThenDiagonal(m_FullToReducedLumaGain, Cg, Cg, Offset, Offset, Offset);
}

void CLASS_COLOR_CONVERSION::GetComputedConversionMatrixFromRGBtoYUV(Affine &Result) const
{
    T_UNIV_COLOR_MATRIX_3X3_TEMP<double> ToYuv;
    GetColorMatrix(m_OutputColorSpace, true, ToYuv);
    // Here the gains act on the RGB codes as they come in, before any range expansion.
    ApplyGains(Result);
    if (SigColorHlp_SpaceIsReducedScale(m_InputColorSpace))
        ApplyReducedToFull(Result, false);
    Result.ThenMatrix(ToYuv.Value);
    // The matrix has just produced chroma around zero, as the picture step needs. Centring
    // follows, and only then the range reduction, which expects chroma at mid-scale.
    ApplyPicture(Result);
    ApplyChromaCentre(Result, 1);
    if (SigColorHlp_SpaceIsReducedScale(m_OutputColorSpace))
        ApplyFullToReduced(Result, true);
}

void CLASS_COLOR_CONVERSION::GetComputedConversionMatrixFromYUVtoRGB(Affine &Result) const
{
    T_UNIV_COLOR_MATRIX_3X3_TEMP<double> ToRgb;
    GetColorMatrix(m_InputColorSpace, false, ToRgb);
    // The picture step works on the incoming codes, still in their own range. The centre is
    // removed for it, put back for the range expansion, and removed again for the matrix, which
    // takes chroma around zero.
    ApplyChromaCentre(Result, -1);
    ApplyPicture(Result);
    ApplyChromaCentre(Result, 1);
    if (SigColorHlp_SpaceIsReducedScale(m_InputColorSpace))
        ApplyReducedToFull(Result, true);
    ApplyChromaCentre(Result, -1);
    Result.ThenMatrix(ToRgb.Value);
    // Gains act on full-range RGB; the reduction to the output range comes last so that it is not
    // scaled by them.
    ApplyGains(Result);
    if (SigColorHlp_SpaceIsReducedScale(m_OutputColorSpace))
        ApplyFullToReduced(Result, false);
}

void CLASS_COLOR_CONVERSION::GetComputedConversionMatrixFromYUVtoYUV(Affine &Result) const
{
    T_UNIV_COLOR_MATRIX_3X3_TEMP<double> ToRgb;
    T_UNIV_COLOR_MATRIX_3X3_TEMP<double> ToYuv;
    GetColorMatrix(m_InputColorSpace, false, ToRgb);
    GetColorMatrix(m_OutputColorSpace, true, ToYuv);
    // Expansion comes first, while chroma is still at mid-scale; the centre is then removed for
    // the matrix.
    if (SigColorHlp_SpaceIsReducedScale(m_InputColorSpace))
        ApplyReducedToFull(Result, true);
    ApplyChromaCentre(Result, -1);
    // Going through RGB lets the gains act there, and lets input and output use different luma
    // weights, such as BT.601 in and BT.709 out.
    Result.ThenMatrix(ToRgb.Value);
    ApplyGains(Result);
    Result.ThenMatrix(ToYuv.Value);
    ApplyPicture(Result);
    ApplyChromaCentre(Result, 1);
    if (SigColorHlp_SpaceIsReducedScale(m_OutputColorSpace))
        ApplyFullToReduced(Result, true);
}

void CLASS_COLOR_CONVERSION::GetComputedConversionMatrixFromRGBtoRGB(Affine &Result) const
{
    // The picture adjustment goes through BT.709 YUV whatever the standards:
    // RGB to RGB never changes primaries.
    T_UNIV_COLOR_MATRIX_3X3_TEMP<double> ToRgb;
    T_UNIV_COLOR_MATRIX_3X3_TEMP<double> ToYuv;
    GetColorMatrix(LIB_SIG_COLOR_SPACE_RGB_709_FULL, false, ToRgb);
    GetColorMatrix(LIB_SIG_COLOR_SPACE_RGB_709_FULL, true, ToYuv);
    if (SigColorHlp_SpaceIsReducedScale(m_InputColorSpace))
        ApplyReducedToFull(Result, false);
    // With neutral picture settings the two matrices cancel out. No chroma centring is needed, as
    // the values between them are already around zero.
    Result.ThenMatrix(ToYuv.Value);
    ApplyPicture(Result);
    Result.ThenMatrix(ToRgb.Value);
    ApplyGains(Result);
    if (SigColorHlp_SpaceIsReducedScale(m_OutputColorSpace))
        ApplyFullToReduced(Result, false);
}

void CLASS_COLOR_CONVERSION::GetComputedConversionMatrix(T_UNIV_COLOR_MATRIX_3X3_TEMP<double> &Matrix,
                                                         T_UNIV_COLOR_MATRIX_3X1_TEMP<double> &Offsets) const
{
    // Starts as the identity; whether each side is YUV selects the one chain that fills it.
    Affine Result;
    bool const InYuv = SigColorHlp_SpaceIsYuv(m_InputColorSpace);
    bool const OutYuv = SigColorHlp_SpaceIsYuv(m_OutputColorSpace);
    if (InYuv && OutYuv)
        GetComputedConversionMatrixFromYUVtoYUV(Result);
    else if (InYuv)
        GetComputedConversionMatrixFromYUVtoRGB(Result);
    else if (OutYuv)
        GetComputedConversionMatrixFromRGBtoYUV(Result);
    else
        GetComputedConversionMatrixFromRGBtoRGB(Result);
    std::copy(Result.M, Result.M + 9, Matrix.Value);
    std::copy(Result.O, Result.O + 3, Offsets.Value);
}

static qint64 ToQ14(double Value, qint64 Min, qint64 Max)
{
    // Adding one half before the cut rounds positive values to the nearest step: 1.0 gives 16384,
    // and a scaled 2.7 gives 3.
    double const Scaled = std::trunc(Value * 16384.0 + 0.5);
    // The limits are tested in double, before the conversion: a double outside the range of qint64
    // has no defined integer value.
    if (!(Scaled >= double(Min))) // also catches NaN
        return Min;
    if (Scaled > double(Max))
        return Max;
    return qint64(Scaled);
}

void CLASS_COLOR_CONVERSION::ComputeMatrix()
{
    T_UNIV_COLOR_MATRIX_3X3_TEMP<double> Matrix;
    T_UNIV_COLOR_MATRIX_3X1_TEMP<double> Offsets;
    GetComputedConversionMatrix(Matrix, Offsets);
    // Coefficients are held to -4.0 up to just under 4.0, since 65536 / 16384 = 4; a larger
    // combined gain is clipped.
    for (int i = 0; i < 9; ++i)
        m_Matrix[i] = qint32(ToQ14(Matrix.Value[i], -65536, 65535));
    // Offsets hold 29 signed bits up to 14-bit input; each further bit of
    // depth widens them by one bit, so the chroma centre of 15- and 16-bit
    // input stays representable.
    int const ExtraBits = qMax(0, m_InputColorDepth - 14);
    // 2^28 at 14 fractional bits allows offsets of 16384 codes either way. At 16-bit input the
    // limit grows to 2^30, or 65536 codes, which still fits a qint32.
    qint64 const OffsetLimit = qint64(268435456) << ExtraBits;
    for (int i = 0; i < 3; ++i)
        m_Offsets[i] = qint32(ToQ14(Offsets.Value[i], -OffsetLimit, OffsetLimit - 1));
}

bool CLASS_COLOR_CONVERSION::ConvertColor(int &C0, int &C1, int &C2) const
{
    int const InMax = (1 << m_InputColorDepth) - 1;
    // One component above the input maximum, such as 256 at 8 bits, rejects the colour and leaves
    // all three arguments as they were.
    if (C0 > InMax || C1 > InMax || C2 > InMax)
        return false;
    int const OutMax = (1 << m_OutputColorDepth) - 1;
    // Removes the 14 fractional bits and changes the depth in one go. From 8 to 10 bits the shift
    // is 12, so 100 under the identity gives 100 * 16384 >> 12 = 400. Depths of 8 to 16 keep it
    // between 6 and 22.
    int const Shift = m_InputColorDepth - m_OutputColorDepth + 14;
    qint64 const In[3] = {C0, C1, C2};
    int Out[3];
    for (int r = 0; r < 3; ++r)
    {
        // The qint64 inputs make the products 64-bit; a coefficient near 65535 times a 16-bit code
        // would overflow 32 bits. Full to reduced RGB at 8 bits: 14016 * 255 + 262144 = 3836224,
        // and >> 14 gives 234.
        qint64 const Sum =
            m_Matrix[3 * r] * In[0] + m_Matrix[3 * r + 1] * In[1] + m_Matrix[3 * r + 2] * In[2] + m_Offsets[r];
        // Arithmetic shift: rounds toward minus infinity.
        qint64 const Value = Sum >> Shift;
        // Results outside the output range are clipped, not wrapped: a negative sum gives 0.
        Out[r] = int(qBound<qint64>(0, Value, OutMax));
    }
    // Written back only now, after the three rows have been computed.
    C0 = Out[0];
    C1 = Out[1];
    C2 = Out[2];
    return true;
}
