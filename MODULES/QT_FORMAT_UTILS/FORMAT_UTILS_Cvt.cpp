#include "FORMAT_UTILS_Cvt.h"

#include <algorithm>

namespace
{
constexpr qint64 MinVSyncBackPorchNs = 550000; // standard blanking
constexpr qint64 MinVBlankingNs = 460000; // reduced blanking
constexpr quint32 VFrontPorchStd = 3; // kinds 0 and 1
constexpr quint32 VBackPorchRb2 = 6; // kinds 2 and 3
constexpr quint32 ClockStep = 250000; // Hz, kinds 0 and 1

// 10^9 / x rounded half up: a period in ns from a frequency in Hz, or back.
quint32 Reciprocal(quint32 X)
{
    if (X == 0)
        return 0;
    return quint32((quint64(X / 2) + 1000000000ULL) / X);
}

// Vertical sync width of kinds 0 and 1, by aspect ratio.
quint32 VSyncOfAspect(_FORMAT_ASP_RATIO Ratio)
{
    switch (Ratio)
    {
    case FORMAT_ASP_RATIO_5_4:
        return 7;
    case FORMAT_ASP_RATIO_4_3:
        return 4;
    case FORMAT_ASP_RATIO_16_10:
        return 6;
    case FORMAT_ASP_RATIO_15_9:
        return 7;
    case FORMAT_ASP_RATIO_16_9:
        return 5;
    default:
        return 10;
    }
}

// Line period estimate in ns: (field period - minimum vertical time) over the
// lines, with the interlace half line, rounded. Never 0.
quint32 LinePeriodEstimate(qint64 FieldPeriod, qint64 MinimumNs, qint64 Lines, qint64 Interlace)
{
    qint64 const numerator = 2 * (FieldPeriod - MinimumNs) + Lines;
    qint64 const denominator = 2 * Lines + Interlace;
    qint64 const hp = denominator > 0 ? numerator / denominator : 0;
    return quint32(std::max<qint64>(hp, 1));
}

bool PositivePolarity(quint8 Polarity)
{
    return Polarity != 0;
}
} // namespace

bool CVTGetFormatParameters(T_CVT_CONFIG_DATA const *Config, _FORMAT_PARAMETERS *Format)
{
    if (Config->H_ACTIVE == 0 || Config->V_ACTIVE == 0 || Config->RATE == 0)
        return true;

    _FORMAT_PARAMETERS &f = *Format;
    quint32 const kind = std::min<quint32>(Config->REDUCED_BLK, CVT_BLANKING_REDUCED_CUSTOM);
    bool const interlaced = Config->INTERLACED != 0;
    _FORMAT_ASP_RATIO const aspect = FormatGetAspectRatio(Config->H_ACTIVE, Config->V_ACTIVE, true);

    qint64 const il = interlaced ? 1 : 0;
    quint64 const fieldRate = interlaced ? 2 * quint64(Config->RATE) : quint64(Config->RATE);
    quint32 const v = interlaced ? Config->V_ACTIVE / 2u : Config->V_ACTIVE;
    qint64 const fieldPeriod = qint64(1000000000000ULL / fieldRate);

    bool rounded = false;
    quint32 hr = Config->H_ACTIVE;
    quint32 vm = 0;
    quint32 hm = 0;
    if (kind <= CVT_BLANKING_REDUCED_V1)
    {
        hr &= ~7u;
        rounded = hr != Config->H_ACTIVE;
        vm = 2 * (quint32(Config->MARGIN) * v / 1000);
        hm = 2 * (quint32(Config->MARGIN) * hr / 1000);
    }

    quint32 total = 0; // pixels per line
    quint32 hActive = 0;
    quint32 hSync = 0;
    quint32 hBack = 0;
    quint32 hFront = 0;
    quint32 vSync = 0;
    quint32 vBack = 0;
    quint32 vFront = 0;
    quint32 vTotal = 0; // lines of one field
    quint32 fh = 0; // line frequency estimate, Hz
    quint8 vPol = 0;
    quint8 hPol = 0;

    if (kind == CVT_BLANKING_STANDARD)
    {
        qint64 const lines = qint64(v) + vm + VFrontPorchStd;
        quint32 const hp = LinePeriodEstimate(fieldPeriod, MinVSyncBackPorchNs, lines, il);
        qint64 duty = (30000500LL - 300LL * hp) / 1000;
        if (duty < 20000)
            duty = 20000;
        quint32 const blank = quint32(quint64(duty) * (hr + hm) / quint64(100000 - duty)) & ~15u;
        total = hr + hm + blank;
        hSync = (8 * total / 100) & ~7u;
        hBack = blank / 2;
        hFront = blank / 2 - hSync;
        hActive = hr;
        fh = Reciprocal(hp);
        quint32 const hp2 = std::max<quint32>(Reciprocal(fh), 1);
        vSync = VSyncOfAspect(aspect);
        quint32 const syncAndBack = std::max<quint32>(quint32(MinVSyncBackPorchNs) / hp2 + 1, vSync + 7);
        vBack = syncAndBack - vSync;
        vFront = VFrontPorchStd;
        vTotal = v + vm + syncAndBack + VFrontPorchStd;
        vPol = 1;
        hPol = 0;
    }
    else
    {
        quint32 blank = 0;
        if (kind == CVT_BLANKING_REDUCED_V1)
        {
            blank = 160;
            hSync = 32;
            hBack = 80;
            hFront = 48;
        }
        else if (kind == CVT_BLANKING_REDUCED_V2)
        {
            blank = 80;
            hSync = 32;
            hBack = 40;
            hFront = 8;
        }
        else
        {
            blank = std::min<quint32>(Config->RB_H_BLANK & ~7u, 200);
            if (blank <= 80)
                blank = 80;
            hSync = 32;
            hFront = 8;
            hBack = blank - 40;
        }
        total = hr + hm + blank;
        hActive = hr + hm;
        quint32 const hp = LinePeriodEstimate(fieldPeriod, MinVBlankingNs, qint64(v) + vm, il);
        fh = Reciprocal(hp);
        quint32 const hp2 = std::max<quint32>(Reciprocal(fh), 1);
        if (kind == CVT_BLANKING_REDUCED_V1)
        {
            vSync = VSyncOfAspect(aspect);
            quint32 const vbi = std::max<quint32>(quint32(MinVBlankingNs) / hp2 + 1, vSync + 10);
            vFront = VFrontPorchStd;
            vBack = vbi - vSync - VFrontPorchStd;
            vTotal = v + vm + vbi;
        }
        else
        {
            vSync = 8;
            quint32 const vbi = std::max<quint32>(quint32(MinVBlankingNs) / hp2 + 1, 14);
            vBack = VBackPorchRb2;
            vFront = vbi - 14;
            vTotal = v + vbi;
        }
        vPol = 0;
        hPol = 1;
    }

    if (Config->EXACT_RATE)
    {
        // 64-bit products: the same results as 32-bit ones wherever those do not overflow.
        f.PIXEL_CLK = quint64(Config->RATE) * vTotal * total / 1000;
        f.VERTICAL_FREQ = Config->RATE;
        f.HORIZONTAL_FREQ = fh;
    }
    else if (kind <= CVT_BLANKING_REDUCED_V1)
    {
        f.PIXEL_CLK = quint64(fh) * total / ClockStep * ClockStep;
        f.HORIZONTAL_FREQ = quint32((f.PIXEL_CLK + total / 2) / total);
        if (interlaced)
            f.VERTICAL_FREQ = quint32(quint64(f.HORIZONTAL_FREQ) * 1000 / vTotal) + 1;
        else
            f.VERTICAL_FREQ = quint32((quint64(f.HORIZONTAL_FREQ) * 1000 + vTotal / 2) / vTotal);
    }
    else
    {
        quint64 const rateLines = quint64(Config->RATE) * vTotal;
        f.HORIZONTAL_FREQ = quint32(rateLines / 1000);
        if (kind == CVT_BLANKING_REDUCED_V2)
            f.PIXEL_CLK = quint64(total) * f.HORIZONTAL_FREQ;
        else
            f.PIXEL_CLK = quint64(total) * ((rateLines + 999) / 1000);
        f.VERTICAL_FREQ = Config->RATE;
    }

    f.TOTAL_PIXELS_PER_LINE = quint16(total);
    f.H_ACTIVE_PIXEL_PER_LINE = quint16(hActive);
    f.H_SYNC = quint16(hSync);
    f.H_BACK_PORCH = quint16(hBack);
    f.H_FRONT_PORCH = quint16(hFront);
    f.V_SYNC = quint8(vSync);
    f.V_ACTIVE_LINES_ODD = quint16(v);
    f.V_BACK_PORCH_ODD = quint16(vBack);
    f.V_FRONT_PORCH_ODD = quint16(vFront);
    if (interlaced)
    {
        f.TOTAL_LINES = quint16(2 * vTotal + 1);
        f.V_ACTIVE_LINES_EVEN = quint16(v);
        f.V_BACK_PORCH_EVEN = quint16(vBack);
        f.V_FRONT_PORCH_EVEN = quint16(vFront + 1);
        f.FIELD_ODD_START = 1;
        f.FIELD_EVEN_START = quint16(vSync + vBack + v + vFront + 1);
    }
    else
    {
        f.TOTAL_LINES = quint16(vTotal);
        f.V_ACTIVE_LINES_EVEN = 0;
        f.V_BACK_PORCH_EVEN = 0;
        f.V_FRONT_PORCH_EVEN = 0;
        f.FIELD_ODD_START = 0;
        f.FIELD_EVEN_START = 0;
    }
    f.BROAD_PULSE_START = 0;
    f.BROAD_PULSE_SIZE = 0;
    f.FORMAT_INDEX = FORMAT_INDEX_COMPUTED;
    f.FORMAT_STANDARD = FORMAT_STANDARD_CVT;
    f.FORMAT_TYPE = FORMAT_TYPE_COMPUTER;
    f.ASPECT_RATIO = aspect;
    f.SCAN_TYPE = interlaced ? FORMAT_SCAN_TYPE_SEGMENTED_FRAME : FORMAT_SCAN_TYPE_PROGRESSIVE;
    f.SYNC_TRI_LEVEL = 0;
    f.V_SYNC_POL = vPol;
    f.H_SYNC_POL = hPol;
    f.RESERVED = 0;
    f.PIXEL_REPEAT_COEFF = 1;
    f.VIC = 0;
    f.NAME = QString::number(f.H_ACTIVE_PIXEL_PER_LINE) + QLatin1Char('x') +
             QString::number(f.V_ACTIVE_LINES_ODD + f.V_ACTIVE_LINES_EVEN) + QLatin1String(" CVT");
    return rounded;
}

bool CVTFormatIsCompatible(_FORMAT_PARAMETERS const *Format)
{
    bool const vPos = PositivePolarity(Format->V_SYNC_POL);
    bool const hPos = PositivePolarity(Format->H_SYNC_POL);
    bool const polarity = (vPos && !hPos) || (!vPos && hPos);
    return polarity && Format->V_SYNC >= 4 && Format->V_SYNC <= 8 && Format->VERTICAL_FREQ != 0 &&
           Format->V_ACTIVE_LINES_ODD != 0 && Format->HORIZONTAL_FREQ != 0 &&
           Format->SCAN_TYPE == FORMAT_SCAN_TYPE_PROGRESSIVE;
}

bool CVTFormatIsReduced(_FORMAT_PARAMETERS const *Format)
{
    return !PositivePolarity(Format->V_SYNC_POL) && PositivePolarity(Format->H_SYNC_POL) && Format->V_SYNC >= 4 &&
           Format->V_SYNC <= 8 && Format->SCAN_TYPE == FORMAT_SCAN_TYPE_PROGRESSIVE;
}

quint32 CVTFormatReducedType(_FORMAT_PARAMETERS const *Format)
{
    if (PositivePolarity(Format->V_SYNC_POL) || !PositivePolarity(Format->H_SYNC_POL))
        return CVT_BLANKING_STANDARD;
    if (Format->V_SYNC != 8)
        return CVT_BLANKING_REDUCED_V1;
    return Format->H_BACK_PORCH == 40 ? CVT_BLANKING_REDUCED_V2 : CVT_BLANKING_REDUCED_CUSTOM;
}

bool CVTSearchForFormat(_FORMAT_PARAMETERS *Format)
{
    _FORMAT_PARAMETERS &f = *Format;
    bool const reduced = !PositivePolarity(f.V_SYNC_POL) && PositivePolarity(f.H_SYNC_POL);
    if (reduced && f.V_SYNC == 8)
        return false;

    FormatSetComputedProgressive(f);

    switch (f.V_SYNC)
    {
    case 5:
        f.ASPECT_RATIO = FORMAT_ASP_RATIO_16_9;
        break;
    case 6:
        f.ASPECT_RATIO = FORMAT_ASP_RATIO_16_10;
        break;
    case 7:
        f.ASPECT_RATIO =
            (f.TOTAL_LINES == 1057 || f.TOTAL_LINES == 1063 || f.TOTAL_LINES == 1072 || f.TOTAL_LINES == 1078)
                ? FORMAT_ASP_RATIO_5_4
                : FORMAT_ASP_RATIO_15_9;
        break;
    default:
        f.ASPECT_RATIO = FORMAT_ASP_RATIO_4_3;
        break;
    }

    qint32 const vSync = f.V_SYNC;
    f.V_FRONT_PORCH_ODD = VFrontPorchStd;
    qint32 back = 7;
    if (!reduced)
    {
        qint32 const n = qint32(quint64(f.HORIZONTAL_FREQ) * 550000 / 1000000000ULL) + 1;
        if (n >= vSync + 7)
            back = n - vSync;
    }
    else
    {
        qint32 const n = qint32(quint64(f.HORIZONTAL_FREQ) * 460000 / 1000000000ULL) + 1;
        if (n >= vSync + 10)
            back = n - vSync - 3;
    }
    qint32 active = qint32(f.TOTAL_LINES) - vSync - back - qint32(VFrontPorchStd);
    if (active % 2 != 0)
    {
        active -= 1;
        back += 1;
    }
    f.V_BACK_PORCH_ODD = quint16(back);
    f.V_ACTIVE_LINES_ODD = quint16(active);

    quint32 const width =
        quint32((quint64(f.V_ACTIVE_LINES_ODD) * FormatGetAspectRatioValue(f.ASPECT_RATIO) + 500) / 1000) & ~7u;
    f.H_ACTIVE_PIXEL_PER_LINE = quint16(width);
    if (!reduced)
    {
        qint64 const hf = f.HORIZONTAL_FREQ;
        qint64 const q = hf > 0 ? (hf / 2 + 300000000LL) / hf : 0; // 0.3 x the line period in ns
        qint64 const duty = std::max<qint64>(30000 - q, 0);
        quint32 const back = quint32(((duty * width) / (70000 + q)) / 16) * 8;
        quint32 const total = width + 2 * back;
        quint32 const sync = (8 * total / 100) & ~7u;
        f.H_BACK_PORCH = quint16(back);
        f.TOTAL_PIXELS_PER_LINE = quint16(total);
        f.H_SYNC = quint16(sync);
        f.H_FRONT_PORCH = quint16(back - sync);
    }
    else
    {
        f.H_SYNC = 32;
        f.H_BACK_PORCH = 80;
        f.H_FRONT_PORCH = 48;
        f.TOTAL_PIXELS_PER_LINE = quint16(width + 160);
    }
    f.PIXEL_CLK = quint32(quint64(f.VERTICAL_FREQ) * f.TOTAL_LINES * f.TOTAL_PIXELS_PER_LINE / 1000);
    f.NAME = QString::number(f.H_ACTIVE_PIXEL_PER_LINE) + QLatin1Char('x') + QString::number(f.V_ACTIVE_LINES_ODD) +
             QLatin1String(" CVT");
    f.FORMAT_STANDARD = FORMAT_STANDARD_CVT;
    f.FORMAT_INDEX = FORMAT_INDEX_COMPUTED;
    return CVTFormatIsCompatible(Format);
}
