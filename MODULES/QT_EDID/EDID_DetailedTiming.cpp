/*
 * Converts between the 18 raw bytes of a detailed timing and a _DETAILED_TIMING, and builds a
 * display name for a format. Decoding joins values split over several bytes, then derives the back
 * porches, totals and frequencies that the bytes do not hold. Encoding goes the other way from the
 * primary values only: it reads neither the totals and frequencies nor the stored blanking. The
 * decoded vertical frequency is in thousandths of a hertz, the unit that the name builder expects.
 */
#include "EDID_DetailedTiming.h"

_DETAILED_TIMING EdidHelpers_DecodeDetailedTiming(unsigned char const *d)
{
    _DETAILED_TIMING t;
    // Byte 14 holds the top four bits of both image sizes, the horizontal ones in its high half:
    // d[12] = 9 and d[14] = 0x21 give 2 * 256 + 9 = 521.
    t.hImageSize = static_cast<unsigned short>(d[12] + 256 * (d[14] >> 4));
    t.vImageSize = static_cast<unsigned short>(d[13] + 256 * (d[14] & 0x0F));
    t.hBorder = d[15];
    t.vBorder = d[16];
    t.interlaced = (d[17] & 0x80) != 0;
    t.hBlanking = static_cast<unsigned short>(d[3] + 256 * (d[4] & 0x0F));
    t.vBlanking = static_cast<unsigned short>(d[6] + 256 * (d[7] & 0x0F));
    // Flag bits 6-5 move down next to bit 0, so 0x61 gives 1 | (3 << 1) = 7.
    t.stereo = (d[17] & 0x01) | (((d[17] >> 5) & 0x03) << 1);
    t.syncType = (d[17] >> 3) & 0x03;

    _FORMAT_PARAMETERS &f = t.format;
    // The clock is stored low byte first in units of 10 kHz: 0x02, 0x3A is 14850, or 148500000 Hz.
    f.PIXEL_CLK = static_cast<quint64>(d[0] + 256u * d[1]) * 10000u;
    unsigned int const ha = d[2] + 256u * (d[4] >> 4);
    unsigned int const va = d[5] + 256u * (d[7] >> 4);
    // Byte 11 carries the top two bits of four values, from high to low: horizontal front porch,
    // horizontal sync, vertical front porch, vertical sync.
    unsigned int const hf = d[8] + 256u * (d[11] >> 6);
    unsigned int const hs = d[9] + 256u * ((d[11] >> 4) & 0x03);
    unsigned int const vf = (d[10] >> 4) + 16u * ((d[11] >> 2) & 0x03);
    unsigned int const vs = (d[10] & 0x0F) + 16u * (d[11] & 0x03);
    f.H_ACTIVE_PIXEL_PER_LINE = static_cast<quint16>(ha);
    f.V_ACTIVE_LINES_ODD = static_cast<quint16>(va);
    f.H_FRONT_PORCH = static_cast<quint16>(hf);
    f.H_SYNC = static_cast<quint16>(hs);
    f.V_FRONT_PORCH_ODD = static_cast<quint16>(vf);
    f.V_SYNC = static_cast<quint8>(vs);
    // The back porch is what remains of the blanking, e.g. 280 - 88 - 44 = 148. If porch and sync
    // exceed the blanking, the result wraps modulo 65536; the encoder's sum wraps back, so the
    // blanking still survives a round trip.
    f.H_BACK_PORCH = static_cast<quint16>(t.hBlanking - hf - hs);
    f.V_BACK_PORCH_ODD = static_cast<quint16>(t.vBlanking - vf - vs);
    f.TOTAL_PIXELS_PER_LINE = static_cast<quint16>(ha + t.hBlanking);
    f.TOTAL_LINES = static_cast<quint16>(va + t.vBlanking);

    // A zero total is replaced by 1 so that an all-zero descriptor does not divide by zero.
    quint64 const ht = f.TOTAL_PIXELS_PER_LINE ? f.TOTAL_PIXELS_PER_LINE : 1;
    quint64 const vt = f.TOTAL_LINES ? f.TOTAL_LINES : 1;
    f.HORIZONTAL_FREQ = static_cast<quint32>(f.PIXEL_CLK / ht);
    // Scaled by 1000 to keep fractions of a hertz: 148500000 * 1000 / (2200 * 1125) = 60000. The
    // product needs 64 bits.
    f.VERTICAL_FREQ = static_cast<quint32>(f.PIXEL_CLK * 1000u / (ht * vt));

    // Vertical values are held in the ODD members alone; the EVEN ones stay zero.
    f.V_BACK_PORCH_EVEN = 0;
    f.V_ACTIVE_LINES_EVEN = 0;
    f.V_FRONT_PORCH_EVEN = 0;
    f.BROAD_PULSE_START = 0;
    f.BROAD_PULSE_SIZE = 0;
    f.FIELD_ODD_START = 0;
    f.FIELD_EVEN_START = 0;
    f.NAME.clear();
    f.FORMAT_INDEX = FORMAT_INDEX_COMPUTED;
    f.FORMAT_STANDARD = FORMAT_STANDARD_UNKNOWN;
    f.FORMAT_TYPE = FORMAT_TYPE_COMPUTER;
    f.ASPECT_RATIO = FormatGetAspectRatio(f.H_ACTIVE_PIXEL_PER_LINE, f.V_ACTIVE_LINES_ODD, false);
    f.SCAN_TYPE = t.interlaced ? FORMAT_SCAN_TYPE_SEGMENTED_FRAME : FORMAT_SCAN_TYPE_PROGRESSIVE;
    f.SYNC_TRI_LEVEL = 0;
    f.V_SYNC_POL = (d[17] >> 2) & 1;
    f.H_SYNC_POL = (d[17] >> 1) & 1;
    f.RESERVED = 0;
    f.PIXEL_REPEAT_COEFF = 1;
    f.VIC = 0;
    return t;
}

void EdidHelpers_EncodeDetailedTiming(_DETAILED_TIMING const &t, unsigned char *d)
{
    _FORMAT_PARAMETERS const &f = t.format;
    // Whatever lies below 10 kHz is dropped: 148351648 is stored as 14835 and decodes to
    // 148350000.
    unsigned int const clock = static_cast<unsigned int>((f.PIXEL_CLK / 10000u) & 0xFFFF);
    unsigned int const ha = f.H_ACTIVE_PIXEL_PER_LINE & 0xFFF;
    unsigned int const va = f.V_ACTIVE_LINES_ODD & 0xFFF;
    unsigned int const hf = f.H_FRONT_PORCH & 0x3FF;
    unsigned int const hs = f.H_SYNC & 0x3FF;
    unsigned int const vf = f.V_FRONT_PORCH_ODD & 0x3F;
    unsigned int const vs = f.V_SYNC & 0x3F;
    // To change the encoded blanking, change the porches or sync; t.hBlanking and t.vBlanking have
    // no effect here.
    unsigned int const hb = (static_cast<unsigned int>(f.H_FRONT_PORCH) + f.H_SYNC + f.H_BACK_PORCH) & 0xFFF;
    unsigned int const vb = (static_cast<unsigned int>(f.V_FRONT_PORCH_ODD) + f.V_SYNC + f.V_BACK_PORCH_ODD) & 0xFFF;
    unsigned int const hi = t.hImageSize & 0xFFF;
    unsigned int const vi = t.vImageSize & 0xFFF;

    d[0] = static_cast<unsigned char>(clock & 0xFF);
    d[1] = static_cast<unsigned char>(clock >> 8);
    d[2] = static_cast<unsigned char>(ha & 0xFF);
    d[3] = static_cast<unsigned char>(hb & 0xFF);
    // With 1920 (0x780) active and 280 (0x118) blanking pixels, bytes 2 to 4 become 0x80, 0x18,
    // 0x71.
    d[4] = static_cast<unsigned char>(((ha >> 8) << 4) | (hb >> 8));
    d[5] = static_cast<unsigned char>(va & 0xFF);
    d[6] = static_cast<unsigned char>(vb & 0xFF);
    d[7] = static_cast<unsigned char>(((va >> 8) << 4) | (vb >> 8));
    d[8] = static_cast<unsigned char>(hf & 0xFF);
    d[9] = static_cast<unsigned char>(hs & 0xFF);
    d[10] = static_cast<unsigned char>(((vf & 0x0F) << 4) | (vs & 0x0F));
    d[11] = static_cast<unsigned char>(((hf >> 8) << 6) | ((hs >> 8) << 4) | ((vf >> 4) << 2) | (vs >> 4));
    d[12] = static_cast<unsigned char>(hi & 0xFF);
    d[13] = static_cast<unsigned char>(vi & 0xFF);
    d[14] = static_cast<unsigned char>(((hi >> 8) << 4) | (vi >> 8));
    d[15] = static_cast<unsigned char>(t.hBorder & 0xFF);
    d[16] = static_cast<unsigned char>(t.vBorder & 0xFF);
    // The interlace bit comes from t.interlaced, not from the format's SCAN_TYPE, whereas the sync
    // polarities come from the format.
    d[17] = static_cast<unsigned char>((t.interlaced ? 0x80 : 0) | (((t.stereo >> 1) & 0x03) << 5) |
                                       ((t.syncType & 0x03) << 3) | ((f.V_SYNC_POL & 1) << 2) |
                                       ((f.H_SYNC_POL & 1) << 1) | (t.stereo & 0x01));
}

QString EdidHelpers_GetFormatNameString(_FORMAT_PARAMETERS const &format)
{
    QString name = QString::number(format.H_ACTIVE_PIXEL_PER_LINE) + "x" + QString::number(format.V_ACTIVE_LINES_ODD) +
                   " " + QString::number(format.VERTICAL_FREQ / 1000);
    // Hundredths are truncated, and padded so that 50050 reads "50.05" and not "50.5"; a whole
    // number of hertz gets no decimals.
    if (format.VERTICAL_FREQ % 1000 != 0)
        name += "." + QString::number((format.VERTICAL_FREQ % 1000) / 10).rightJustified(2, '0');
    return name + "Hz";
}
