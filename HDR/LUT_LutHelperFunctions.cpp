/*
 * Does the arithmetic on 33-point colour tables, stores them as text and keeps the arrays telling
 * which library LUTs fit which input or output. The table functions share one scheme: a colour is
 * located in a grid cell, a tetrahedron of that cell is chosen and its four corners are blended.
 * The validity functions read the catalogue variables and write their result back there, keeping
 * nothing between calls. Apart from the full conversion rebuild, they are thin entries to two
 * routines, one working per source and one per slot.
 */
#include "HDR/LUT_LutHelperFunctions.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_Durability.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include <QBitArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace LUT
{
namespace
{
char const SourcePath[] = "HDR/LUT_LutHelperFunctions";
int const Size33 = 33;
typedef CLASS_LUT_CUBE::T_LUT_VALUE T_VALUE;

// ---- Tetrahedral interpolation -------------------------------------------

// The tetrahedron of a cell chosen by the order of the fractions: from the
// lowest corner along corners A and B to the highest one (7), with the
// weights of the three edges. Corners are numbered 4 di + 2 dj + dk.
struct T_TETRA
{
    bool none;
    int a;
    int b;
    float wa;
    float wb;
    float wc;
};

// The largest fraction picks the first step away from corner 0, the middle one the second step and
// the smallest the last step to corner 7. For x = 0.5, y = 0.25, z = 0.75 the first test holds,
// giving corners 1 and 5 with weights 0.75, 0.5 and 0.25. Ties are covered too: three equal
// fractions take the third test.
T_TETRA ChooseTetra(float x, float y, float z)
{
    if (y < x && x < z)
        return {false, 1, 5, z, x, y};
    if (x <= y && y < z)
        return {false, 1, 3, z, y, x};
    if (z <= y && x <= z)
        return {false, 2, 3, y, z, x};
    if (y <= z && z <= x)
        return {false, 4, 5, x, z, y};
    if (z < y && y <= x)
        return {false, 4, 6, x, y, z};
    if (z <= x && x < y)
        return {false, 2, 6, y, x, z};
    // Each test above involves all three values, so a single NaN makes them all fail and leads
    // here.
    return {true, 0, 0, 0.0f, 0.0f, 0.0f};
}

// Walks from p0 over pa and pb to p7, each edge scaled by its fraction. With weights 0.75, 0.5 and
// 0.25 each corner counts for 0.25.
inline float Blend(T_TETRA const &t, float p0, float pa, float pb, float p7)
{
    if (t.none)
        return p0;
    return p0 + t.wa * (pa - p0) + t.wb * (pb - pa) + t.wc * (p7 - pb);
}

// Grid position of one component: cell index and fraction. Limited to
// [-2, 34] so that no huge or infinite value reaches the integer conversion;
// a NaN takes cell 0 with a NaN fraction (no tetrahedron: the lowest corner).
void Locate(float value, int &index, float &fraction)
{
    float t = value * 32.0f;
    if (std::isnan(t))
    {
        index = 0;
        fraction = t;
        return;
    }
    t = std::min(std::max(t, -2.0f), 34.0f);
    float whole = 0.0f;
    // modf truncates towards zero, so an input slightly below 0 stays in cell 0 with a negative
    // fraction: -0.01 gives -0.32.
    fraction = std::modf(t, &whole);
    index = static_cast<int>(whole);
    // Corners are read at index + 1, so the last grid point is expressed as the end of cell 31: an
    // input of 1.0 gives index 31 and fraction 1.
    if (index == 32)
    {
        index = 31;
        fraction = 1.0f;
    }
}

// ---- Colour-space tests ----------------------------------------------------

bool TestColorspace(int value, unsigned int count, char const *function, int line, char const *message,
                    bool (*isTrue)(int))
{
    // The unsigned cast makes a negative value huge, so one comparison rejects both ends of the
    // range.
    if (static_cast<unsigned int>(value) >= count)
    {
        QvTracesLevelError(QString(SourcePath) + " " + function + "() Line " + QString::number(line) + " " + message +
                               QString::number(value),
                           0);
        return false;
    }
    return isTrue(value);
}

// ---- Validity arrays ---------------------------------------------------------

enum T_KIND
{
    KIND_CONV,
    KIND_CORR,
    KIND_KEYER
};

// One validity array: its library and its sources.
struct T_ARRAY
{
    T_KIND Kind;
    bool Output;
    CLASS_VARS_BOOL_ARRAY *Array;
    CLASS_VARS_BOOL *IsValid;
    CLASS_VARS_SIGNED<int> *ColorSpace; // correction and keyer
    CLASS_VARS_DIM const *Dim;
};

// The keyer has one array whatever the direction. Conversion gets no single colour space variable,
// because its two sides are read by ReadConvSides.
T_ARRAY Array(T_KIND kind, bool output)
{
    switch (kind)
    {
    case KIND_CONV:
        return {kind,
                output,
                output ? xOUT_LUT_CONV_SOURCE_VALIDITY_Desc : xIN_PLUG_LUT_CONV_SOURCE_VALIDITY_Desc,
                xLUT_CONV_IS_VALID_Desc,
                nullptr,
                DIM_LUT_CONV_LIBRARY_Desc};
    case KIND_CORR:
        return {kind,
                output,
                output ? xOUT_LUT_CORR_SOURCE_VALIDITY_Desc : xSET_LUT_CORR_SOURCE_VALIDITY_Desc,
                xLUT_CORR_IS_VALID_Desc,
                xLUT_CORR_COLORSPACE_Desc,
                DIM_LUT_CORR_LIBRARY_Desc};
    case KIND_KEYER:
        break;
    }
    return {kind,
            output,
            xSET_LUT_KEYER_SOURCE_VALIDITY_Desc,
            xLUT_KEYER_IS_VALID_Desc,
            xLUT_KEYER_COLORSPACE_Desc,
            DIM_LUT_KEYER_LIBRARY_Desc};
}

// A colour space taken to its BT.2020 test, and an HDR mode.
struct T_SPACE
{
    bool Is2020 = false;
    int Hdr = 0;
};

struct T_SLOT
{
    bool Valid = false;
    T_SPACE In; // conversion: input side; correction and keyer: the LUT's colour space
    T_SPACE Out; // conversion: output side
};

int ReadSigned(CLASS_VARS_SIGNED<int> *var, int index)
{
    return var->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, index);
}

int SourceCount(bool output)
{
    return output ? DIM_OUTPUT_Desc->GetNumberOfValues() : IDX_INPUT_PLUG_Desc->GetNumberOfItems();
}

// The HDR mode stays 0 for correction and keyer, where Fits compares the colour space only.
// Outputs go through the same signal colour-space test as inputs.
T_SPACE ReadSource(T_ARRAY const &a, int source)
{
    T_SPACE s;
    s.Is2020 = LutHlp_IsInputColorspace2020(
        ReadSigned(a.Output ? xOUT_PLUG_SIG_COLORSPACE_STATUS_Desc : xSIG_COLOR_SPACE_Desc, source));
    if (a.Kind == KIND_CONV)
        s.Hdr = ReadSigned(a.Output ? xOUT_HDR_STATUS_MODE_Desc : xIN_PLUG_HDR_STATUS_MODE_Desc, source);
    return s;
}

T_SPACE ReadProc()
{
    T_SPACE s;
    s.Is2020 = LutHlp_IsProcColorspace2020(ReadSigned(xINT_PROC_COLORSPACE_Desc, 0));
    s.Hdr = ReadSigned(xINT_PROC_HDR_STATUS_MODE_Desc, 0);
    return s;
}

// The colour spaces and HDR types of a conversion slot.
void ReadConvSides(T_SLOT &slot, int l)
{
    slot.In.Is2020 = LutHlp_IsLutColorspace2020(ReadSigned(xLUT_CONV_IN_COLORSPACE_Desc, l));
    slot.Out.Is2020 = LutHlp_IsLutColorspace2020(ReadSigned(xLUT_CONV_OUT_COLORSPACE_Desc, l));
    slot.In.Hdr = ReadSigned(xLUT_CONV_IN_HDR_TYPE_Desc, l);
    slot.Out.Hdr = ReadSigned(xLUT_CONV_OUT_HDR_TYPE_Desc, l);
}

T_SLOT ReadSlot(T_ARRAY const &a, int l)
{
    T_SLOT slot;
    if (a.Kind == KIND_CONV)
        ReadConvSides(slot, l);
    slot.Valid = a.IsValid->LinearGetBool(VAR_EVT_SRC_INTERNAL, l);
    // A correction or keyer slot that is not valid keeps its default colour space; Fits rejects it
    // before looking, and a leftover value out of range is not traced.
    if (a.Kind != KIND_CONV && slot.Valid)
        slot.In.Is2020 = LutHlp_IsLutColorspace2020(ReadSigned(a.ColorSpace, l));
    return slot;
}

// The LUT's HDR type and the signal's HDR mode are compared as plain numbers, so both enumerations
// must keep the same numbering. Limited or full range plays no part in the match.
bool Same(T_SPACE const &lut, T_SPACE const &other)
{
    return lut.Is2020 == other.Is2020 && lut.Hdr == other.Hdr;
}

// Whether the LUT of a slot fits a source. An input conversion LUT goes from
// the input to the processing, an output one from the processing to the output.
bool Fits(T_ARRAY const &a, T_SLOT const &slot, T_SPACE const &source, T_SPACE const &proc)
{
    if (!slot.Valid)
        return false;
    if (a.Kind != KIND_CONV)
        return slot.In.Is2020 == source.Is2020;
    // With a BT.709 SDR processing (false, 1) and a BT.2020 HDR10 input (true, 2), a LUT going
    // from (true, 2) to (false, 1) fits that input. It fails for an output, because its input side
    // differs from the processing.
    return a.Output ? Same(slot.In, proc) && Same(slot.Out, source) : Same(slot.In, source) && Same(slot.Out, proc);
}

// Rebuilds one source's array from cleared bits, so a LUT that was erased or no longer matches
// drops out. The processing is read only for conversion LUTs; the other kinds do not depend on it.
void ComputeForSource(T_KIND kind, bool output, int source)
{
    T_ARRAY const a = Array(kind, output);
    T_SPACE const src = ReadSource(a, source);
    T_SPACE const proc = kind == KIND_CONV ? ReadProc() : T_SPACE();
    int const n = a.Dim->GetNumberOfValues();
    QBitArray bits(n);
    for (int l = 0; l < n; ++l)
        if (Fits(a, ReadSlot(a, l), src, proc))
            bits.setBit(l);
    a.Array->LinearSetBoolArray(VAR_EVT_SRC_INTERNAL, bits, source);
}

// Refreshes one slot's bit for all sources, which suits a change in a single library slot. An
// index outside the library is ignored.
void ComputeForSlot(T_KIND kind, bool output, int l)
{
    T_ARRAY const a = Array(kind, output);
    int const n = a.Dim->GetNumberOfValues();
    if (l < 0 || l >= n)
        return;
    T_SLOT const slot = ReadSlot(a, l);
    T_SPACE const proc = kind == KIND_CONV ? ReadProc() : T_SPACE();
    int const count = SourceCount(output);
    for (int s = 0; s < count; ++s)
    {
        T_SPACE const src = kind == KIND_CONV || slot.Valid ? ReadSource(a, s) : T_SPACE();
        QBitArray bits;
        // The array is read, changed in one bit and written back, so the results of the other
        // slots are kept. Bits added by the resize start as false.
        a.Array->LinearGetBoolArray(VAR_EVT_SRC_INTERNAL, s, bits);
        if (bits.size() < n)
            bits.resize(n);
        bits.setBit(l, Fits(a, slot, src, proc));
        a.Array->LinearSetBoolArray(VAR_EVT_SRC_INTERNAL, bits, s);
    }
}
} // namespace

// ---- .cube writer -------------------------------------------------------------

bool LutHlp_WriteLutCube(CLASS_LUT_CUBE *cube, QString const &path)
{
    // QSaveFile writes to a temporary file and replaces the target in commit, so a failure before
    // that leaves an existing file at path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
    {
        QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Unable to open file at path: " + path, 0);
        return false;
    }
    CLASS_LUT_CUBE::T_LUT_TYPE const type = cube->GetLutType();
    bool const is3D = type == CLASS_LUT_CUBE::LUT_TYPE_3D;
    bool const is3D4 = type == CLASS_LUT_CUBE::LUT_TYPE_3D4;
    {
        // The inner block ends the stream's life before the file is flushed, synced and committed.
        QTextStream stream(&file);
        stream.setCodec("UTF-8");
        if (is3D)
            stream << "LUT_3D_SIZE 33\n";
        else if (is3D4)
            stream << "LUT_3D4_SIZE 33\n";
        stream << "\n";
        // The first index, which is red in ApplyLutToColor, varies fastest as the .cube format
        // expects; the table gives 33 x 33 x 33 = 35937 lines.
        if (is3D || is3D4)
            for (int k = 0; k < Size33; ++k)
                for (int j = 0; j < Size33; ++j)
                    for (int i = 0; i < Size33; ++i)
                    {
                        T_VALUE const &v = cube->GetElt(i, j, k);
                        stream << QString::number(static_cast<double>(v.r), 'f', 10) << ' '
                               << QString::number(static_cast<double>(v.g), 'f', 10) << ' '
                               << QString::number(static_cast<double>(v.b), 'f', 10);
                        if (is3D4)
                            stream << ' ' << QString::number(static_cast<double>(v.a), 'f', 10);
                        stream << '\n';
                    }
        stream.flush();
    }
    // Its data, then its name, stored by the durability rule.
    int Error = file.flush() ? UTILS_SyncOne(int(file.handle()), true) : EIO;
    // An earlier error discards the temporary file. A failed commit is reported as EIO. If only
    // the last step fails, the function returns false although the new file is already in place.
    if (Error != 0)
        file.cancelWriting();
    else if (!file.commit())
        Error = EIO;
    else
        Error = UTILS_SyncNameOf(QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData());
    if (Error != 0)
    {
        QvTracesLevelError(TRACE_LOCATION(SourcePath) + "Unable to store the file at path: " + path + ": " +
                               QString::fromLocal8Bit(std::strerror(Error)),
                           0);
        return false;
    }
    return true;
}

// ---- Arithmetic ---------------------------------------------------------------

void ApplyLutToColor(T_VALUE *out, T_VALUE const *in, CLASS_LUT_CUBE const *cube)
{
    // Saved before out is written, so out and in may be the same object.
    float const inAlpha = in->a;
    int ir = 0;
    int ig = 0;
    int ib = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    Locate(in->r, ir, x);
    Locate(in->g, ig, y);
    Locate(in->b, ib, z);
    T_TETRA const t = ChooseTetra(x, y, z);
    T_VALUE const &p0 = cube->GetElt(ir, ig, ib);
    if (t.none)
    {
        *out = p0;
        // The table's alpha scales the incoming one instead of replacing it, as in the blended
        // case below.
        out->a *= inAlpha;
        return;
    }
    // The bits of a corner number are the steps along red, green and blue: corner 5 is binary 101
    // and reads (ir + 1, ig, ib + 1).
    T_VALUE const &pa = cube->GetElt(ir + ((t.a >> 2) & 1), ig + ((t.a >> 1) & 1), ib + (t.a & 1));
    T_VALUE const &pb = cube->GetElt(ir + ((t.b >> 2) & 1), ig + ((t.b >> 1) & 1), ib + (t.b & 1));
    T_VALUE const &p7 = cube->GetElt(ir + 1, ig + 1, ib + 1);
    T_VALUE result;
    result.r = Blend(t, p0.r, pa.r, pb.r, p7.r);
    result.g = Blend(t, p0.g, pa.g, pb.g, p7.g);
    result.b = Blend(t, p0.b, pa.b, pb.b, p7.b);
    result.a = Blend(t, p0.a, pa.a, pb.a, p7.a) * inAlpha;
    *out = result;
}

// The fractions are positions inside one cell and the corners are numbered as in ChooseTetra, so
// this works for a table of another size too.
float LutHlp_InterpolateTetrahedra(CLASS_LUT_CUBE::T_LUT_CUBE_TETRAHEDRA const &tetra, float fi, float fj, float fk)
{
    T_TETRA const t = ChooseTetra(fi, fj, fk);
    return Blend(t, tetra.corner[0], tetra.corner[t.a], tetra.corner[t.b], tetra.corner[7]);
}

// The result acts as first followed by second, with the alphas multiplied. dst must not be second,
// which is still read for later points.
void LutHlp_CombineLut(CLASS_LUT_CUBE *dst, CLASS_LUT_CUBE const *first, CLASS_LUT_CUBE const *second)
{
    for (int i = 0; i < Size33; ++i)
        for (int j = 0; j < Size33; ++j)
            for (int k = 0; k < Size33; ++k)
            {
                T_VALUE const in = first->GetElt(i, j, k);
                T_VALUE out;
                ApplyLutToColor(&out, &in, second);
                dst->SetElt(i, j, k, out);
            }
}

void LutHlp_ResizeLutToSize33(CLASS_LUT_CUBE *dst, CLASS_LUT_CUBE const *src, bool keepAxisOrder,
                              bool keepComponentOrder)
{
    int const n = src->GetLutSize();
    int cell[Size33];
    float fraction[Size33];
    for (int d = 0; d < Size33; ++d)
    {
        // Spreads the 33 points over the n - 1 source cells. 0.03125 is 1/32, exact in binary, so
        // the last point lands exactly on n - 1. With n = 17, d = 1 gives 0.5: cell 0, fraction
        // 0.5. The source needs at least 2 points per axis to have a cell.
        float const p = static_cast<float>((n - 1) * d) * 0.03125f;
        cell[d] = static_cast<int>(p);
        fraction[d] = p - static_cast<float>(cell[d]);
        // The last source point becomes the end of the cell before it: with n = 17, d = 32 gives
        // 16, stored as cell 15 and fraction 1.
        if (cell[d] == n - 1)
        {
            cell[d] = n - 2;
            fraction[d] = 1.0f;
        }
    }
    CLASS_LUT_CUBE::T_LUT_CUBE_TETRAHEDRA r;
    CLASS_LUT_CUBE::T_LUT_CUBE_TETRAHEDRA g;
    CLASS_LUT_CUBE::T_LUT_CUBE_TETRAHEDRA b;
    CLASS_LUT_CUBE::T_LUT_CUBE_TETRAHEDRA a;
    for (int i = 0; i < Size33; ++i)
        for (int j = 0; j < Size33; ++j)
            for (int k = 0; k < Size33; ++k)
            {
                // Source cells are read while dst is being filled, so dst has to be a different
                // table.
                src->GetEltTetra(cell[i], cell[j], cell[k], &r, &g, &b, &a);
                float const fi = fraction[i];
                float const fj = fraction[j];
                float const fk = fraction[k];
                T_VALUE v;
                // Without keepComponentOrder red and blue change places inside the value; the axis
                // choice below is independent and exchanges the first and third index.
                v.r = LutHlp_InterpolateTetrahedra(keepComponentOrder ? r : b, fi, fj, fk);
                v.g = LutHlp_InterpolateTetrahedra(g, fi, fj, fk);
                v.b = LutHlp_InterpolateTetrahedra(keepComponentOrder ? b : r, fi, fj, fk);
                v.a = LutHlp_InterpolateTetrahedra(a, fi, fj, fk);
                if (keepAxisOrder)
                    dst->SetElt(i, j, k, v);
                else
                    dst->SetElt(k, j, i, v);
            }
}

void LutHlp_ConvertLutFromFullToLimited(CLASS_LUT_CUBE *dst, CLASS_LUT_CUBE *src, bool inputFull, bool outputFull)
{
    // 255/219 and 16/255 as their nearest single-precision floats.
    quint32 const kBits = 0x3F950A85u;
    quint32 const oBits = 0x3D808081u;
    float k255 = 0.0f;
    float o16 = 0.0f;
    // Copying the bits yields exactly these floats without breaking the aliasing rules.
    std::memcpy(&k255, &kBits, sizeof k255);
    std::memcpy(&o16, &oBits, sizeof o16);
    // Turns a limited-range grid position into the full-range input the table expects, clamped at
    // both ends: n = 2 (0.0625) gives 0, n = 16 gives about 0.509 and n = 30 gives 1. Without
    // inputFull the position falls on the table's own grid points.
    auto const input = [&](int n) {
        float const u = static_cast<float>(n) * 0.03125f;
        if (!inputFull)
            return u;
        return std::min(std::max((u - o16) * k255, 0.0f), 1.0f);
    };
    for (int i = 0; i < Size33; ++i)
        for (int j = 0; j < Size33; ++j)
            for (int k = 0; k < Size33; ++k)
            {
                // An alpha of 1 lets the table's own alpha through unchanged.
                T_VALUE const in{input(i), input(j), input(k), 1.0f};
                T_VALUE out;
                ApplyLutToColor(&out, &in, src);
                if (outputFull)
                {
                    // The inverse scaling takes 0 to 16/255 and 1 to 235/255; alpha is left alone.
                    out.r = out.r / k255 + o16;
                    out.g = out.g / k255 + o16;
                    out.b = out.b / k255 + o16;
                }
                dst->SetElt(i, j, k, out);
            }
}

// ---- Colour-space tests ---------------------------------------------------------

bool LutHlp_IsProcColorspace2020(int colorspace)
{
    return TestColorspace(colorspace, 4, __func__, __LINE__,
                          "Unknown internal processing colospace: ", [](int v) { return (v & 1) != 0; });
}

bool LutHlp_IsInputColorspace2020(int colorspace)
{
    return TestColorspace(colorspace, 36, __func__, __LINE__,
                          "Unknown signal colorspace: ", [](int v) { return v >= 28; });
}

bool LutHlp_IsLutColorspace2020(int colorspace)
{
    return TestColorspace(colorspace, 10, __func__, __LINE__,
                          "Unknown lut colorspace: ", [](int v) { return v == 4 || v == 5 || v == 8 || v == 9; });
}

bool LutHlp_IsLutColorspaceFull(int colorspace)
{
    return TestColorspace(colorspace, 10, __func__, __LINE__,
                          "Unknown LUT colorspace: ", [](int v) { return (v & 1) != 0; });
}

// Values 0 and 34 give limited-range LUT values, 1 and 35 full-range ones. Signal values 28 to 33
// pass the BT.2020 test above yet give -1 here, so that test does not promise a result.
int LutHlp_ConvertSigColorSpaceToEnumLutColorSpace(int colorspace)
{
    switch (colorspace)
    {
    case 0:
        return 0;
    case 1:
        return 1;
    case 34:
        return 4;
    case 35:
        return 5;
    default:
        return -1;
    }
}

int LutHlp_ConvertProcColorSpaceToEnumLutColorSpace(int colorspace)
{
    // Agrees with the tests above: processing values 1 and 3 map to 9 and 8, both BT.2020, while 0
    // and 1 map to the odd, full-range values.
    static int const Map[4] = {7, 9, 6, 8};
    return static_cast<unsigned int>(colorspace) < 4 ? Map[colorspace] : -1;
}

// ---- Validity operations -------------------------------------------------------

void LutHlp_ComputeAllConvValidityForInput(int input)
{
    ComputeForSource(KIND_CONV, false, input);
}

void LutHlp_ComputeConvValidityForAllInputs(int slot)
{
    ComputeForSlot(KIND_CONV, false, slot);
}

void LutHlp_ComputeAllCorrValidityForInput(int input)
{
    ComputeForSource(KIND_CORR, false, input);
}

void LutHlp_ComputeCorrValidityForAllInputs(int slot)
{
    ComputeForSlot(KIND_CORR, false, slot);
}

void LutHlp_ComputeAllKeyerValidityForInput(int input)
{
    ComputeForSource(KIND_KEYER, false, input);
}

void LutHlp_ComputeKeyerValidityForAllInputs(int slot)
{
    ComputeForSlot(KIND_KEYER, false, slot);
}

// For an output, the LUT's input side is held against the processing and its output side against
// the output's signal.
void LutHlp_ComputeAllConvValidityForOutput(int output)
{
    ComputeForSource(KIND_CONV, true, output);
}

void LutHlp_ComputeConvValidityForAllOutputs(int slot)
{
    ComputeForSlot(KIND_CONV, true, slot);
}

void LutHlp_ComputeAllCorrValidityForOutput(int output)
{
    ComputeForSource(KIND_CORR, true, output);
}

void LutHlp_ComputeCorrValidityForAllOutputs(int slot)
{
    ComputeForSlot(KIND_CORR, true, slot);
}

// The processing's colour space and HDR mode enter each conversion test, so a change of either can
// alter the arrays of both directions. The result is that of the per-source function called for
// each input and output.
void LutHlp_ComputeAllConvValidity()
{
    T_ARRAY const inputs = Array(KIND_CONV, false);
    T_ARRAY const outputs = Array(KIND_CONV, true);
    int const n = inputs.Dim->GetNumberOfValues();
    // Slots that are not valid fit nothing, so they are sorted out once and their colour spaces
    // and HDR types are not read.
    QList<int> valid;
    for (int l = 0; l < n; ++l)
        if (inputs.IsValid->LinearGetBool(VAR_EVT_SRC_INTERNAL, l))
            valid.append(l);
    T_SPACE const proc = ReadProc();
    for (T_ARRAY const *a : {&inputs, &outputs})
    {
        int const count = SourceCount(a->Output);
        for (int s = 0; s < count; ++s)
        {
            QBitArray bits(n);
            T_SPACE const src = ReadSource(*a, s);
            for (int l : valid)
            {
                T_SLOT slot;
                slot.Valid = true;
                ReadConvSides(slot, l);
                if (Fits(*a, slot, src, proc))
                    bits.setBit(l);
            }
            // Written even when no bit is set, which clears earlier results.
            a->Array->LinearSetBoolArray(VAR_EVT_SRC_INTERNAL, bits, s);
        }
    }
}
} // namespace LUT
