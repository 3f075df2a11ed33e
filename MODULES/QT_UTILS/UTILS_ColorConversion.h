#ifndef UTILS_COLORCONVERSION_H
#define UTILS_COLORCONVERSION_H

// Pixel conversion between two colour spaces and depths, with per-channel
// gains and offsets and a picture adjustment (contrast, brightness, hue,
// saturation), reduced to one Q14 3x3 matrix and one offset vector.

#include "UTILS_ColorSpace.h"

#include <QtGlobal>

class CLASS_COLOR_CONVERSION
{
public:
    template <typename T> struct T_UNIV_COLOR_MATRIX_3X3_TEMP
    {
        T Value[9]; // row by row
    };
    template <typename T> struct T_UNIV_COLOR_MATRIX_3X1_TEMP
    {
        T Value[3];
    };

    CLASS_COLOR_CONVERSION();
    CLASS_COLOR_CONVERSION(int InputDepth, int OutputDepth, T_LIB_SIG_COLOR_SPACE Input, T_LIB_SIG_COLOR_SPACE Output);
    CLASS_COLOR_CONVERSION(float RedGain, float GreenGain, float BlueGain, float RedOffset, float GreenOffset,
                           float BlueOffset, float Contrast, float Brightness, short Hue, float Saturation,
                           int InputDepth, int OutputDepth, T_LIB_SIG_COLOR_SPACE Input, T_LIB_SIG_COLOR_SPACE Output);

    void SetRedGain(float Gain);
    void SetGreenGain(float Gain);
    void SetBlueGain(float Gain);
    void SetRedOffset(float Offset);
    void SetGreenOffset(float Offset);
    void SetBlueOffset(float Offset);
    void SetContrast(float Contrast);
    void SetBrightness(float Brightness);
    void SetHueAndSaturation(short Hue, float Saturation);
    void SetInputColorSpace(T_LIB_SIG_COLOR_SPACE Space);
    void SetOutputColorSpace(T_LIB_SIG_COLOR_SPACE Space);
    void SetInputColorDepth(int Depth);
    void SetOutputColorDepth(int Depth);

    bool ColorSettingsUseDefault() const;

    // Converts one pixel in place. Refuses (false, nothing changed) a
    // component above the input depth's maximum.
    bool ConvertColor(int &C0, int &C1, int &C2) const;

    // The Q14 coefficients (row by row) and offsets in use.
    qint32 GetMatrixCoefficient(int Index) const { return m_Matrix[Index]; }
    qint32 GetMatrixOffset(int Index) const { return m_Offsets[Index]; }

    // The float conversion before fixed point, in input-depth code units.
    void GetComputedConversionMatrix(T_UNIV_COLOR_MATRIX_3X3_TEMP<double> &Matrix,
                                     T_UNIV_COLOR_MATRIX_3X1_TEMP<double> &Offsets) const;

    static int const MinColorDepth = 8;
    static int const MaxColorDepth = 16;

private:
    struct Affine;

    void ComputeCommonParams();
    void ComputeMatrix();
    static int CheckedDepth(int Depth);
    static void GetColorMatrix(T_LIB_SIG_COLOR_SPACE Space, bool ToYuv, T_UNIV_COLOR_MATRIX_3X3_TEMP<double> &Matrix);

    void GetComputedConversionMatrixFromRGBtoRGB(Affine &Result) const;
    void GetComputedConversionMatrixFromRGBtoYUV(Affine &Result) const;
    void GetComputedConversionMatrixFromYUVtoRGB(Affine &Result) const;
    void GetComputedConversionMatrixFromYUVtoYUV(Affine &Result) const;

    // Steps of the conversion, applied after what Result already holds.
    void ApplyGains(Affine &Result) const;
    void ApplyPicture(Affine &Result) const;
    void ApplyChromaCentre(Affine &Result, double Sign) const;
    void ApplyReducedToFull(Affine &Result, bool Yuv) const;
    void ApplyFullToReduced(Affine &Result, bool Yuv) const;
    double FullScale() const;

    float m_RedGain = 1;
    float m_GreenGain = 1;
    float m_BlueGain = 1;
    float m_RedOffset = 0;
    float m_GreenOffset = 0;
    float m_BlueOffset = 0;
    float m_Contrast = 1;
    float m_Brightness = 0;
    short m_Hue = 0;
    float m_Saturation = 1;
    int m_InputColorDepth = 8;
    int m_OutputColorDepth = 10;
    T_LIB_SIG_COLOR_SPACE m_InputColorSpace = LIB_SIG_COLOR_SPACE_RGB_FULL;
    T_LIB_SIG_COLOR_SPACE m_OutputColorSpace = LIB_SIG_COLOR_SPACE_YUV444_709_FULL;

    // Range steps at the output depth, each x * gain + offset: full to reduced
    // and reduced to full, for luma and RGB, and for colour difference.
    double m_FullToReducedLumaGain = 0;
    double m_FullToReducedChromaGain = 0;
    double m_FullToReducedOffset = 0;
    double m_ReducedToFullLumaGain = 0;
    double m_ReducedToFullChromaGain = 0;
    double m_ReducedToFullLumaOffset = 0;
    double m_ReducedToFullChromaOffset = 0;

    qint32 m_Matrix[9] = {};
    qint32 m_Offsets[3] = {};
};

#endif
