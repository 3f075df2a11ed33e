// A .cube file through what an import and the merge pass do with it: the
// reader, the import's size check, the rewritten 33-point copy (resized and
// converted from full range as the input's length chooses), written and
// read back, merged with itself and packed for the processing FPGAs.
//
// Each step at 33 points is 35,937 interpolations whatever the input: all of
// them cost 30 ms a run under the sanitizers, where reading a small table
// costs a fraction of one. Every complete table has each of its entries
// interpolated through itself (the arithmetic of the merge over the input's
// own values); the 33-point steps run for one input in 32, chosen by its
// checksum, so that a run of an input repeats.

#include "fuzz_harness.h"

#include "HDR/HDR_ClassLutCube.h"
#include "HDR/LUT_LutHelperFunctions.h"

#include <QByteArray>

#include <cstdlib>

using LUT::CLASS_LUT_CUBE;

DRX_FUZZ_TARGET
{
    QString const Path = DrxFuzz::InputFile("in.cube", Data, Size);
    if (Path.isEmpty())
        return 0;
    CLASS_LUT_CUBE Lut(Path);
    // What was read is finite, whatever the file held.
    if (Lut.IsValid() && !Lut.IsFinite())
        std::abort();
    qint64 const Side = Lut.GetLutSize();
    bool const Complete = Lut.IsValid() && Side > 0 && Side * Side * Side == Lut.GetEltCount();
    QByteArray Image;
    // A 1D table is packed as its entries; a 3D one only when complete (the
    // merge pass packs nothing else).
    if (Lut.GetLutType() == CLASS_LUT_CUBE::LUT_TYPE_1D || Complete)
    {
        Lut.BinaryFpgaConversion(Image);
        if (Lut.GetLutType() == CLASS_LUT_CUBE::LUT_TYPE_1D && Image.size() != Lut.GetEltCount() * 8)
            std::abort();
    }
    if (!Complete)
        return 0;
    for (int k = 0; k < Side; ++k)
        for (int j = 0; j < Side; ++j)
            for (int i = 0; i < Side; ++i)
            {
                CLASS_LUT_CUBE::T_LUT_VALUE Out;
                LUT::ApplyLutToColor(&Out, &Lut.GetElt(i, j, k), &Lut);
            }
    if (qChecksum(reinterpret_cast<char const *>(Data), uint(Size)) % 32 != 0)
        return 0;

    CLASS_LUT_CUBE::T_LUT_TYPE const Type =
        Lut.GetLutType() == CLASS_LUT_CUBE::LUT_TYPE_1D ? CLASS_LUT_CUBE::LUT_TYPE_3D : Lut.GetLutType();
    CLASS_LUT_CUBE Resized(33, Type);
    LUT::LutHlp_ResizeLutToSize33(&Resized, &Lut, true, true);
    CLASS_LUT_CUBE Limited(33, Type);
    LUT::LutHlp_ConvertLutFromFullToLimited(&Limited, &Resized, (Size & 1) != 0, (Size & 2) != 0);
    // The import refuses a table whose copy is not finite; a finite copy
    // reads back whole (written for one input length in four: the writing
    // and reading of 35,937 lines costs more than the rest).
    if (!Limited.IsFinite())
        return 0;
    if ((Size & 12) == 0)
    {
        QString const Copy = DrxFuzz::WorkFolder() + "/in.cube_Modified";
        if (!LUT::LutHlp_WriteLutCube(&Limited, Copy))
            return 0;
        CLASS_LUT_CUBE const Back(Copy);
        if (!Back.IsValid() || Back.GetLutSize() != 33 || Back.GetEltCount() != 35937)
            std::abort();
    }
    CLASS_LUT_CUBE Merged = Limited;
    LUT::LutHlp_CombineLut(&Merged, &Merged, &Limited);
    Merged.BinaryFpgaConversion(Image);
    if (Image.size() != 314432)
        std::abort();
    return 0;
}
