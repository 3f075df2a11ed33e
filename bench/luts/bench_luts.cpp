// LUT import and LUT image speed.
// 1. The correction library imports a 2 MiB 65-point .cube uploaded by a
//    client (copy, parse, resample to 33 points, limited range, rewritten
//    copy, side file, CRC), timed from the request to the final status.
// 2. The same steps on a full-precision 65-point table, one by one.
// 3. Reading a 33-point table, combining it with a second one and packing
//    the FPGA image.
// 4. A processing colour-space change: the conversion validities of every
//    input and output and the LUT decisions of 32 available inputs, 24
//    available outputs and 48 available still slots.
// 5. One three-LUT merge of an input (keyer, correction and conversion files
//    read, merged) and its FPGA image.
// Usage: bench_luts [rounds]

#include "drxcatalogue.h"

#include "HDR/HDR_ClassHdrLutManagers.h"
#include "HDR/HDR_ClassInputHdrLutManager.h"
#include "HDR/HDR_ClassLutCorrKeyerLibrary.h"
#include "HDR/HDR_ClassLutCube.h"
#include "HDR/LUT_LutHelperFunctions.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <functional>

using LUT::CLASS_LUT_CUBE;

namespace
{
QStringList const Extern{"EXTERN"};

// Creates the parent folder first, so callers can name nested relative paths that don't exist yet.
// Existing content is replaced. If the file can't be opened, the function returns without writing
// and without telling the caller.
void WriteFile(QString const &Path, QByteArray const &Data)
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile File(Path);
    if (File.open(QIODevice::WriteOnly | QIODevice::Truncate))
        File.write(Data);
}

// Each output is a mix whose weights add up to 1, so inputs from 0 to 1 stay in that range: black
// gives 0, 0, 0 and white gives 0.7 + 0.3, 0.5 + 0.5 and 0.8 + 0.2, that is 1, 1, 1. The cross
// terms make every channel depend on the others, so the table can't be reduced to three separate
// curves. The square root needs r * b not to be negative.
CLASS_LUT_CUBE::T_LUT_VALUE Warp(float r, float g, float b)
{
    float const Luma = 0.25f * r + 0.6f * g + 0.15f * b;
    return {0.7f * r + 0.3f * Luma * Luma, 0.5f * g + 0.5f * std::sqrt(r * b), 0.8f * b + 0.2f * g * r, 1.0f};
}

// A 65-point table of values 0, .5 and 1, padded with comments to 2 MiB.
QByteArray Posterized65()
{
    QByteArray Text = "LUT_3D_SIZE 65\n";
    char const *const Steps[3] = {"0", ".5", "1"};
    // Indexes 0 to 15 give "0", 16 to 47 give ".5" and 48 to 64 give "1".
    auto const Step = [&](int n) { return Steps[n < 16 ? 0 : n < 48 ? 1 : 2]; };
    // Red is the innermost loop because a .cube table lists its entries with red changing fastest
    // and blue slowest.
    for (int k = 0; k < 65; ++k)
        for (int j = 0; j < 65; ++j)
            for (int i = 0; i < 65; ++i)
                Text += QByteArray(Step(i)) + ' ' + Step(j) + ' ' + Step(k) + '\n';
    // Header and entries take 2053365 bytes, which leaves 43787 to fill: 218 comment lines of 200
    // bytes and a last one of 187.
    while (Text.size() < 2097152)
    {
        int Chunk = qMin(200, 2097152 - Text.size());
        // A comment line needs at least two bytes, "#" and the newline, so a single byte must
        // never be left over. With 201 bytes to go, the chunk drops to 199 and the last line gets
        // 2.
        if (2097152 - Text.size() - Chunk == 1)
            Chunk -= 1;
        // The "#" and the newline count towards Chunk, hence the 2 taken off the filler.
        Text += "#" + QByteArray(Chunk - 2, 'p') + "\n";
    }
    return Text;
}

// Writes the Warp table with six decimals per value, red changing fastest. Size must be at least
// 2, since the indexes are divided by Size - 1.
QByteArray Cube(int Size)
{
    QByteArray Text = "LUT_3D_SIZE " + QByteArray::number(Size) + "\n";
    // Kept as a float so that i / Last is not an integer division, which would give 0 for every
    // index but the last.
    float const Last = Size - 1;
    for (int k = 0; k < Size; ++k)
        for (int j = 0; j < Size; ++j)
            for (int i = 0; i < Size; ++i)
            {
                CLASS_LUT_CUBE::T_LUT_VALUE const V = Warp(i / Last, j / Last, k / Last);
                Text += QByteArray::number(V.r, 'f', 6) + ' ' + QByteArray::number(V.g, 'f', 6) + ' ' +
                        QByteArray::number(V.b, 'f', 6) + '\n';
            }
    return Text;
}

// Returns the mean in milliseconds per call. Step runs Rounds + 1 times, which matters to steps
// that carry state from one call to the next. Rounds must not be 0.
double Time(int Rounds, std::function<void()> const &Step)
{
    Step(); // warm-up
    QElapsedTimer Timer;
    Timer.start();
    for (int r = 0; r < Rounds; ++r)
        Step();
    return Timer.nsecsElapsed() / 1e6 / Rounds;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    // Text that is not a number parses as 0 and is raised to 1, so the divisions by Rounds stay
    // valid.
    int const Rounds = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10;
    QTemporaryDir Session;
    // Every path below is relative, so this has to come before the first file is written or read.
    QDir::setCurrent(Session.path());

    DrxCatalogue::Build(DrxCatalogue::External | DrxCatalogue::Callbacks | DrxCatalogue::Internal);

    auto *Library = new LUT::CLASS_LUT_CORR_KEYER_LIBRARY(
        "QV_USER_LIB/LutLibrary/Corr/", xLUT_CORR_IMPORT_PATH_Desc, xLUT_CORR_IMPORT_LABEL_Desc,
        xLUT_CORR_IMPORT_DESC_Desc, xLUT_CORR_IMPORT_STATUS_Desc, xLUT_CORR_IMPORT_SLOT_NUMBER_Desc,
        xLUT_CORR_IMPORT_REQUEST_Desc, xLUT_CORR_IMPORT_COLORSPACE_Desc, nullptr, xLUT_CORR_IMPORT_FILE_TYPE_Desc,
        xLUT_CORR_EXPORT_PATH_Desc, xLUT_CORR_EXPORT_STATUS_Desc, xLUT_CORR_EXPORT_LUT_NUMBER_Desc,
        xLUT_CORR_EXPORT_EXPORTED_NAME_Desc, xLUT_CORR_EXPORT_REQUEST_Desc, xLUT_CORR_IS_USED_Desc,
        xLUT_CORR_FILENAME_Desc, xLUT_CORR_HASHNAME_Desc, xLUT_CORR_LABEL_Desc, xLUT_CORR_DESC_Desc,
        xLUT_CORR_FILESIZE_Desc, xLUT_CORR_IS_VALID_Desc, xLUT_CORR_ERASE_Desc, xLUT_CORR_ERASE_ALL_Desc,
        xLUT_CORR_CRC_Desc, DIM_LUT_CORR_LIBRARY_Desc, IDX_LUT_CORR_LIBRARY_Desc, xLUT_CORR_COLORSPACE_Desc, nullptr);
    Library->StartupInit();

    // 1. Import by request, the slot replaced every round.
    QByteArray const Upload = Posterized65();
    // The request names this file as uploads/bench.cube, without the leading folders it is written
    // under here.
    QString const UploadPath = "QV_APPS/webapp-bundle/uploads/bench.cube";
    xLUT_CORR_IMPORT_PATH_Desc->LinearSet(Extern, QString("uploads/bench.cube"), 0);
    xLUT_CORR_IMPORT_SLOT_NUMBER_Desc->LinearSet(Extern, 0, 0);
    int Failed = 0;
    double Import = 0;
    // Runs Rounds + 1 times: round 0 is left out of the time, but its status still counts towards
    // Failed.
    for (int r = 0; r <= Rounds; ++r)
    {
        // Written again before the timer starts, so each import finds its upload whatever the
        // previous one did with it, and the write is not measured.
        WriteFile(UploadPath, Upload);
        QElapsedTimer Timer;
        Timer.start();
        // Called directly rather than through an event, so the import runs inside the timed
        // interval.
        Library->SLOT_NewImportRequest(nullptr, Extern, 0, QVariant(2));
        if (r > 0)
            Import += Timer.nsecsElapsed() / 1e6;
        // Only status 2 counts as success. It is read with no event processing in between, so the
        // import must have finished when the slot returns.
        if (xLUT_CORR_IMPORT_STATUS_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0) != 2)
            ++Failed;
    }
    std::printf("import of a %d-byte 65-point .cube into the correction library: %.1f ms (%d failed)\n", Upload.size(),
                Import / Rounds, Failed);

    // 2. The steps on a full-precision 65-point table.
    QByteArray const Full = Cube(65);
    WriteFile("full65.cube", Full);
    CLASS_LUT_CUBE const Source("full65.cube");
    CLASS_LUT_CUBE Resized(33, CLASS_LUT_CUBE::LUT_TYPE_3D);
    CLASS_LUT_CUBE Limited(33, CLASS_LUT_CUBE::LUT_TYPE_3D);
    double const Parse = Time(Rounds, [] { CLASS_LUT_CUBE Table("full65.cube"); });
    // Each step feeds the next: Source fills Resized, Resized fills Limited, and Limited is
    // written to limited33.cube, which sections 3 and 5 read back. Reordering these calls would
    // time empty or stale tables.
    double const Resize = Time(Rounds, [&] { LUT::LutHlp_ResizeLutToSize33(&Resized, &Source, true, true); });
    double const Range = Time(Rounds, [&] { LUT::LutHlp_ConvertLutFromFullToLimited(&Limited, &Resized, true, true); });
    double const Write = Time(Rounds, [&] { LUT::LutHlp_WriteLutCube(&Limited, "limited33.cube"); });
    std::printf("65-point table of %d bytes: parse %.1f ms, resample to 33 %.1f ms, limited range %.1f ms, "
                "write %.1f ms\n",
                Full.size(), Parse, Resize, Range, Write);

    // 3. Read, combine and pack one 33-point table.
    WriteFile("table33.cube", Cube(33));
    CLASS_LUT_CUBE const Second("limited33.cube");
    QByteArray Image;
    double const Read = Time(Rounds, [] { CLASS_LUT_CUBE Table("table33.cube"); });
    CLASS_LUT_CUBE Merged("table33.cube");
    // Merged is both operand and result, so each round combines the previous round's output again.
    // The values drift, but only the time and the image size are used.
    double const Combine = Time(Rounds, [&] { LUT::LutHlp_CombineLut(&Merged, &Merged, &Second); });
    double const Pack = Time(Rounds, [&] { Merged.BinaryFpgaConversion(Image); });
    std::printf("33-point table: read %.1f ms, combine %.1f ms, pack %.1f ms (%d bytes)\n", Read, Combine, Pack,
                Image.size());

    // 4. A processing colour-space change over 32 available inputs, 24 outputs and 48 still slots.
    auto *Managers = new LUT::CLASS_HDR_LUT_MANAGERS(nullptr);
    LUT::CLASS_INPUT_HDR_LUT_MANAGER *Inputs = Managers->GetInputManager();
    // The modulo spreads the four HDR settings evenly: eight inputs, six outputs and twelve stills
    // get each one.
    for (int Input = 0; Input < 32; ++Input)
    {
        xIN_PLUG_AVAILABLE_Desc->LinearSet(QStringList{"MEM"}, true, Input);
        xIN_PLUG_HDR_CFG_Desc->LinearSet(QStringList{"MEM"}, Input % 4, Input);
    }
    for (int Output = 0; Output < 24; ++Output)
    {
        xOUT_PLUG_AVAILABLE_Desc->LinearSet(QStringList{"MEM"}, true, Output);
        xOUT_HDR_CFG_Desc->LinearSet(QStringList{"MEM"}, Output % 4, Output);
        xOUT_LUT_CORR_MODE_Desc->LinearSet(QStringList{"MEM"}, Output % 2, Output);
    }
    for (int Still = 0; Still < 48; ++Still)
    {
        xSTILL_SLOT_STATUS_AVAILABLE_Desc->LinearSet(QStringList{"MEM"}, true, Still);
        xSTILL_SLOT_HDR_CFG_Desc->LinearSet(QStringList{"MEM"}, Still % 4, Still);
    }
    xINT_PROC_HDR_STATUS_MODE_Desc->LinearSet(QStringList{"MEM"}, 3, 0);
    // Delivers the events posted by the set-up writes now, so they don't fall into the timed
    // rounds.
    QCoreApplication::sendPostedEvents();
    int Space = 0;
    double const ColourSpace = Time(Rounds, [&] {
        // Moves to another value on each call, so every write is a real change. With the default
        // 10 rounds the step runs 11 times and Space ends at 3.
        Space = (Space + 1) % 4;
        xINT_PROC_COLORSPACE_Desc->LinearSet(QStringList{"MEM"}, Space, 0);
        // Drops whatever the write queued for Managers, so the direct call below is the one that
        // does the work and no backlog is delivered after the timing.
        QCoreApplication::removePostedEvents(Managers);
        Managers->ProcColorspaceHasChanged(xINT_PROC_COLORSPACE_Desc, VAR_EVT_SRC_INTERNAL, 0, Space);
    });
    QCoreApplication::sendPostedEvents();
    // Each decision published the LUT stage's output colour space of the processing.
    int const Expected = Space == 1 || Space == 3 ? 4 : 0;
    // Samples the last index of each kind. After 10 rounds Space is 3 and the expected value is 4;
    // after 3 rounds it is back at 0 and so is the expected value.
    bool const Decided = nIN_PLUG_LUT_OUT_COLORSPACE_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 31) == Expected &&
                         nOUT_LUT_IN_COLORSPACE_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 23) == Expected &&
                         nSTILL_SLOT_LUT_OUT_COLORSPACE_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 47) == Expected;
    std::printf("processing colour-space change (validities, 32 input, 24 output and 48 still decisions): %.2f ms\n",
                ColourSpace);

    // 5. Keyer, correction and conversion LUTs of one input merged into its image.
    WriteFile("QV_USER_LIB/LutLibrary/Corr/c0", Cube(33));
    WriteFile("QV_USER_LIB/LutLibrary/Keyer/k0", Cube(33));
    xLUT_CORR_HASHNAME_Desc->LinearSet(QStringList{"MEM"}, QString("c0"), 0);
    xLUT_KEYER_HASHNAME_Desc->LinearSet(QStringList{"MEM"}, QString("k0"), 0);
    LUT::CLASS_ABSTRACT_HDR_LUT_MANAGER::T_LUT_SLOT_INFO Record;
    Record.corrStatus = Record.keyerStatus = 1;
    QString Concatenated;
    QList<CLASS_LUT_CUBE> Luts;
    double const Load = Time(Rounds, [&] {
        Luts = Inputs->RetreiveLutToMerge(Record, "limited33.cube", "QV_USER_LIB/LutLibrary/Corr/c0",
                                          "QV_USER_LIB/LutLibrary/Keyer/k0", Concatenated, true);
    });
    CLASS_LUT_CUBE Three(33, CLASS_LUT_CUBE::LUT_TYPE_3D);
    // Merges the list left by the last Load round, so Load has to run first. The time includes
    // assigning the result to Three.
    double const Merge = Time(Rounds, [&] { Three = Inputs->MergeLut(Luts); });
    QByteArray ThreeImage;
    double const ThreePack = Time(Rounds, [&] { Three.BinaryFpgaConversion(ThreeImage); });
    std::printf("three-LUT merge of an input: read %.1f ms, merge %.1f ms, pack %.1f ms, total %.1f ms (%d LUTs)\n",
                Load, Merge, ThreePack, Load + Merge + ThreePack, static_cast<int>(Luts.size()));
    // The exit code reflects results, not speed: no failed import, the expected colour spaces,
    // three LUTs loaded and both images of the expected size.
    return Failed == 0 && Decided && Image.size() == 314432 && Luts.size() == 3 && ThreeImage.size() == 314432 ? 0 : 1;
}
