#ifndef LUT_LUTHELPERFUNCTIONS_H
#define LUT_LUTHELPERFUNCTIONS_H

// Free functions shared by the LUT libraries and the HDR LUT managers: the
// .cube writer, the table arithmetic at 33 points per axis, the colour-space
// tests and the operations that keep the five LUT-validity arrays.

#include "HDR/HDR_ClassLutCube.h"

#include <QString>

namespace LUT
{
// Writes a 33-point .cube file; false when it cannot be written.
bool LutHlp_WriteLutCube(CLASS_LUT_CUBE *cube, QString const &path);

// Tetrahedral interpolation of one colour through a 33-point table.
void ApplyLutToColor(CLASS_LUT_CUBE::T_LUT_VALUE *out, CLASS_LUT_CUBE::T_LUT_VALUE const *in,
                     CLASS_LUT_CUBE const *cube);
// Tetrahedral interpolation of one component over the corners of a cell.
float LutHlp_InterpolateTetrahedra(CLASS_LUT_CUBE::T_LUT_CUBE_TETRAHEDRA const &tetra, float fi, float fj, float fk);
// dst(i, j, k) = second applied to first(i, j, k); dst may be first.
void LutHlp_CombineLut(CLASS_LUT_CUBE *dst, CLASS_LUT_CUBE const *first, CLASS_LUT_CUBE const *second);
// Resamples any 3D table into a 33-point destination built by size.
void LutHlp_ResizeLutToSize33(CLASS_LUT_CUBE *dst, CLASS_LUT_CUBE const *src, bool keepAxisOrder,
                              bool keepComponentOrder);
// Rebuilds a table defined for full-range input and/or output for limited-range signals.
void LutHlp_ConvertLutFromFullToLimited(CLASS_LUT_CUBE *dst, CLASS_LUT_CUBE *src, bool inputFull, bool outputFull);

// Colour-space tests; a value outside its enumeration is traced and false.
bool LutHlp_IsProcColorspace2020(int colorspace);
bool LutHlp_IsInputColorspace2020(int colorspace);
bool LutHlp_IsLutColorspace2020(int colorspace);
bool LutHlp_IsLutColorspaceFull(int colorspace);
// ENUM_LUT_COLORSPACE value of a signal or processing colour space, -1 when none.
int LutHlp_ConvertSigColorSpaceToEnumLutColorSpace(int colorspace);
int LutHlp_ConvertProcColorSpaceToEnumLutColorSpace(int colorspace);

// Validity arrays: a whole array of one source, or one slot's bit in every source's array.
void LutHlp_ComputeAllConvValidityForInput(int input);
void LutHlp_ComputeConvValidityForAllInputs(int slot);
void LutHlp_ComputeAllCorrValidityForInput(int input);
void LutHlp_ComputeCorrValidityForAllInputs(int slot);
void LutHlp_ComputeAllKeyerValidityForInput(int input);
void LutHlp_ComputeKeyerValidityForAllInputs(int slot);
void LutHlp_ComputeAllConvValidityForOutput(int output);
void LutHlp_ComputeConvValidityForAllOutputs(int slot);
void LutHlp_ComputeAllCorrValidityForOutput(int output);
void LutHlp_ComputeCorrValidityForAllOutputs(int slot);
// Every input's and every output's conversion array from scratch.
void LutHlp_ComputeAllConvValidity();
} // namespace LUT

#endif
