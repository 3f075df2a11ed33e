/*
 * Computes a GTF timing from a requested size and rate, tests a timing for the GTF signature, and
 * completes a measured timing as GTF. The forward path estimates the line period from the rate,
 * takes the horizontal blanking from a duty cycle that depends on that period, then derives the
 * totals and clock. The search starts from the measured line frequency and total lines instead,
 * applies the same blanking rule, and ends with the signature test. Nothing is kept between calls.
 */
#include "FORMAT_UTILS_Gtf.h"

#include <algorithm>

namespace
{
constexpr quint32 VSyncLines = 3;
constexpr quint32 MinVSyncBackPorchNs = 550000;
} // namespace

// Worked case, 1024x768 at 60000 mHz: line period 20958 ns, blanking 320, total 1344 x 795,
// horizontal sync 104, clock 64,108,800 Hz.
quint8 GTFGetFormatParameters(T_GTF_CONFIG_DATA const &Config, _FORMAT_PARAMETERS &Format)
{
    if (Config.H_ACTIVE == 0 || Config.V_ACTIVE == 0 || Config.RATE == 0)
        return 1;

    bool const interlaced = Config.INTERLACED != 0;
    quint64 const il = interlaced ? 1 : 0;
    _FORMAT_ASP_RATIO const aspect = FormatGetAspectRatio(Config.H_ACTIVE, Config.V_ACTIVE, true);

    quint32 const lines = interlaced ? (quint32(Config.V_ACTIVE) + 1) / 2 : Config.V_ACTIVE;
    quint64 const fieldRate = interlaced ? 2 * quint64(Config.RATE) : quint64(Config.RATE);

    // Nearest multiple of 8: 1366 becomes 1368, and the function then returns 1 with Format still
    // filled.
    quint32 const width = (quint32(Config.H_ACTIVE) + 4) & ~7u;
    quint32 const hMargins = 2 * (width * Config.MARGIN / 1000);
    quint32 const active = width + hMargins;
    quint32 const vMargins = 2 * (lines * Config.MARGIN / 1000);

    qint64 const fieldPeriod = qint64(1000000000000ULL / fieldRate); // ns
    qint64 const n = qint64(lines) + vMargins + 1;
    // Field period less 550 us, shared among the active lines, margins and one front porch line.
    // Everything is doubled so that the extra half line of an interlaced field stays an integer;
    // adding n rounds to nearest. The floor of 1 protects the divisions below.
    qint64 const estimate = std::max<qint64>((2 * fieldPeriod - 1100000 + n) / (2 * n + qint64(il)), 1);

    // Ideal duty cycle in thousandths of a per cent: 30000 - 0.3 x the line period in ns.
    qint64 const duty = std::max<qint64>((7680000 - 76 * estimate - 800 * estimate / 1000) / 256, 0);
    // Rounded to a multiple of 16 so that each half is a multiple of 8. In the worked case 318
    // becomes 320.
    quint32 const blank = ((quint32(duty * active / (100000 - duty))) + 8) & ~15u;
    quint32 const total = active + blank;
    // Where half the blanking is shorter than the sync (small, slow frames), the sync ends the
    // blanking: front porch 0 rather than a negative one, totals unchanged.
    quint32 const hSync = std::min((8 * total / 100 + 4) & ~7u, blank / 2);

    quint32 const hf = quint32((1000000000LL + estimate / 2) / estimate);
    // The period is taken back from the whole-Hz line frequency, so the porch count agrees with
    // the stored value. The inner maximum avoids dividing by 0 when a very long period rounds the
    // frequency to 0.
    quint32 const estimate2 = std::max<quint32>((1000000000u + hf / 2) / std::max<quint32>(hf, 1), 1);
    quint32 const syncAndBack = (MinVSyncBackPorchNs + estimate2 / 2) / estimate2;
    quint32 const fieldTotal = lines + vMargins + syncAndBack + 1;
    quint32 const frameTotal = interlaced ? 2 * fieldTotal + 1 : fieldTotal;

    // The real clock: total pixels x total lines of the frame x frame rate.
    Format.PIXEL_CLK = quint64(frameTotal) * Config.RATE * total / 1000;
    Format.VERTICAL_FREQ = Config.RATE;
    Format.HORIZONTAL_FREQ = hf;
    Format.TOTAL_PIXELS_PER_LINE = quint16(total);
    Format.TOTAL_LINES = quint16(frameTotal);
    Format.V_SYNC = quint8(VSyncLines);
    Format.V_BACK_PORCH_ODD = quint16(syncAndBack - VSyncLines);
    Format.V_ACTIVE_LINES_ODD = quint16(lines);
    Format.V_FRONT_PORCH_ODD = 1;
    if (interlaced)
    {
        Format.V_BACK_PORCH_EVEN = quint16(syncAndBack - VSyncLines);
        Format.V_ACTIVE_LINES_EVEN = quint16(lines);
        // The frame has one line more than two fields, and the even field's front porch carries
        // it.
        Format.V_FRONT_PORCH_EVEN = 2;
        Format.FIELD_ODD_START = 1;
        Format.FIELD_EVEN_START = quint16(syncAndBack + lines + 2);
    }
    else
    {
        Format.V_BACK_PORCH_EVEN = 0;
        Format.V_ACTIVE_LINES_EVEN = 0;
        Format.V_FRONT_PORCH_EVEN = 0;
        Format.FIELD_ODD_START = 0;
        Format.FIELD_EVEN_START = 0;
    }
    Format.H_SYNC = quint16(hSync);
    Format.H_BACK_PORCH = quint16(blank / 2);
    Format.H_ACTIVE_PIXEL_PER_LINE = quint16(active);
    Format.H_FRONT_PORCH = quint16(blank / 2 - hSync);
    Format.BROAD_PULSE_START = 0;
    Format.BROAD_PULSE_SIZE = 0;
    Format.FORMAT_INDEX = FORMAT_INDEX_COMPUTED;
    Format.FORMAT_STANDARD = FORMAT_STANDARD_GTF;
    Format.FORMAT_TYPE = FORMAT_TYPE_COMPUTER;
    Format.ASPECT_RATIO = aspect;
    Format.SCAN_TYPE = interlaced ? FORMAT_SCAN_TYPE_SEGMENTED_FRAME : FORMAT_SCAN_TYPE_PROGRESSIVE;
    Format.SYNC_TRI_LEVEL = 0;
    Format.V_SYNC_POL = 1;
    Format.H_SYNC_POL = 0;
    Format.RESERVED = 0;
    Format.PIXEL_REPEAT_COEFF = 1;
    Format.VIC = 0;
    Format.NAME = QString::number(active & ~1u) + QLatin1Char('x') +
                  QString::number(Format.V_ACTIVE_LINES_ODD + Format.V_ACTIVE_LINES_EVEN) + QLatin1String(" GTF");
    return width != Config.H_ACTIVE ? 1 : 0;
}

// Interlaced requests to GTFGetFormatParameters yield a segmented-frame scan type, so their
// results fail this test.
bool GTFFormatIsCompatible(_FORMAT_PARAMETERS const &Format)
{
    return Format.V_SYNC_POL == 1 && Format.H_SYNC_POL == 0 && Format.V_SYNC == VSyncLines &&
           Format.VERTICAL_FREQ != 0 && Format.V_ACTIVE_LINES_ODD != 0 && Format.HORIZONTAL_FREQ != 0 &&
           !FormatIsInterlaced(Format.SCAN_TYPE);
}

// Format is rewritten even when the result is false, which happens when the measured vertical sync
// or polarities do not fit. Feeding in 795 lines, 47714 Hz, 60000 mHz, sync 3 and ratio 4:3 gives
// back the 1024x768 worked case.
bool GTFSearchForFormat(_FORMAT_PARAMETERS &Format, _FORMAT_ASP_RATIO Ratio)
{
    FormatSetComputedProgressive(Format);
    Format.ASPECT_RATIO = Ratio;
    Format.V_FRONT_PORCH_ODD = 1;

    // Lines in 550 us of vertical sync and back porch.
    quint32 const syncAndBack =
        quint32(UtilsQWordCrossProductRounded(MinVSyncBackPorchNs, Format.HORIZONTAL_FREQ, 1000000000u));
    qint32 back = qint32(syncAndBack) - qint32(VSyncLines);
    // Uses the measured sync length, so that sync, back porch, active lines and the single front
    // porch line still add up to the total.
    qint32 active = qint32(Format.TOTAL_LINES) - 1 - qint32(syncAndBack) - qint32(Format.V_SYNC) + qint32(VSyncLines);
    if (active % 2 != 0)
    {
        // Active lines are kept even by moving one line to the back porch: 796 total lines in the
        // worked case give 768 active and a back porch of 24.
        active -= 1;
        back += 1;
    }
    Format.V_BACK_PORCH_ODD = quint16(back);
    Format.V_ACTIVE_LINES_ODD = quint16(active);

    // Rounding down to a multiple of 8 absorbs the rounded-up ratio values: 768 x 1334 / 1000
    // gives 1025, then 1024.
    quint32 const width =
        quint32((quint64(Format.V_ACTIVE_LINES_ODD) * FormatGetAspectRatioValue(Ratio) + 500) / 1000) & ~7u;
    // 76.8 x the line period in ns, in its low 32 bits.
    quint32 const period768 = quint32(UtilsQWordCrossProduct(76800, 1000000, Format.HORIZONTAL_FREQ));
    qint64 const duty = std::max<qint64>((7680000 - qint64(period768)) / 256, 0);
    quint32 const half = ((quint32(duty * width / (100000 - duty)) + 8) / 2) & ~7u;
    quint32 const total = width + 2 * half;
    quint32 const hSync = (8 * total / 100 + 4) & ~7u;
    Format.H_ACTIVE_PIXEL_PER_LINE = quint16(width);
    Format.H_BACK_PORCH = quint16(half);
    Format.TOTAL_PIXELS_PER_LINE = quint16(total);
    Format.H_SYNC = quint16(hSync);
    Format.H_FRONT_PORCH = quint16(total - width - hSync - half);
    Format.PIXEL_CLK = UtilsAccurateCrossProduct(quint32(Format.TOTAL_LINES) * Format.TOTAL_PIXELS_PER_LINE,
                                                 Format.VERTICAL_FREQ, 1000);
    Format.NAME = QString::number(Format.H_ACTIVE_PIXEL_PER_LINE) + QLatin1Char('x') +
                  QString::number(Format.V_ACTIVE_LINES_ODD) + QLatin1String(" GTF");
    Format.FORMAT_STANDARD = FORMAT_STANDARD_GTF;
    Format.FORMAT_INDEX = FORMAT_INDEX_COMPUTED;
    return GTFFormatIsCompatible(Format);
}
