/*
 * Turns timing records into comma-separated text and fetches them by plain row number, so that
 * tests can compare a record as one string. The row helpers cast an int to the table's enum and
 * hand back a reference, while Cvt() computes a new record and returns it by value.
 */
#ifndef FORMATS_RECORDS_H
#define FORMATS_RECORDS_H

// Readable forms of timing records, so that a comparison shows the fields.

#include "QT_FORMAT_UTILS/FORMAT_UTILS_Cea861.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Common.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Cvt.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Dmt.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Smpte.h"

#include <QString>
#include <QStringList>

namespace FormatsTest
{
// The order is fixed: clock, rates and totals, then the name, then the remaining numbers. Expected
// strings depend on it, so a moved field changes them.
inline QString Describe(_FORMAT_PARAMETERS const &F)
{
    QStringList P;
    // These go through quint64 so that a wide value such as the pixel clock is not cut to int.
    for (quint64 V : {quint64(F.PIXEL_CLK), quint64(F.VERTICAL_FREQ), quint64(F.HORIZONTAL_FREQ),
                      quint64(F.TOTAL_PIXELS_PER_LINE), quint64(F.TOTAL_LINES)})
        P << QString::number(V);
    P << F.NAME;
    for (int V : {int(F.V_SYNC),
                  int(F.V_BACK_PORCH_ODD),
                  int(F.V_ACTIVE_LINES_ODD),
                  int(F.V_FRONT_PORCH_ODD),
                  int(F.V_BACK_PORCH_EVEN),
                  int(F.V_ACTIVE_LINES_EVEN),
                  int(F.V_FRONT_PORCH_EVEN),
                  int(F.H_SYNC),
                  int(F.H_BACK_PORCH),
                  int(F.H_ACTIVE_PIXEL_PER_LINE),
                  int(F.H_FRONT_PORCH),
                  int(F.BROAD_PULSE_START),
                  int(F.BROAD_PULSE_SIZE),
                  int(F.FIELD_ODD_START),
                  int(F.FIELD_EVEN_START),
                  int(F.FORMAT_INDEX),
                  int(F.FORMAT_STANDARD),
                  int(F.FORMAT_TYPE),
                  int(F.ASPECT_RATIO),
                  int(F.SCAN_TYPE),
                  int(F.SYNC_TRI_LEVEL),
                  int(F.V_SYNC_POL),
                  int(F.H_SYNC_POL),
                  int(F.RESERVED),
                  int(F.PIXEL_REPEAT_COEFF),
                  int(F.VIC)})
        P << QString::number(V);
    return P.join(',');
}

inline _FORMAT_PARAMETERS const &Smpte(int Row)
{
    // Row must be one for which the lookup returns a record, because its pointer is dereferenced
    // here; the same holds for Dmt() and Common().
    return *SMPTEGetFormatParameters(_SMPTE_FORMAT_LIST(Row));
}
inline _FORMAT_PARAMETERS const &Dmt(int Row)
{
    return *DMTGetFormatParameters(_DMT_FORMAT_LIST(Row));
}
inline _FORMAT_PARAMETERS const &Common(int Row)
{
    return *CommonGetFormatParameters(_COM_FRMT_LIST(Row));
}
inline _FORMAT_PARAMETERS const &Cea(int Row)
{
    return CEA861GetFormatParameters(_CEA861_FORMAT_LIST(Row));
}

// CVT with the settings the format helpers use.
inline _FORMAT_PARAMETERS Cvt(int Width, int Height, quint32 Rate, bool Reduced)
{
    T_CVT_CONFIG_DATA Config;
    Config.H_ACTIVE = quint16(Width);
    Config.V_ACTIVE = quint16(Height);
    // Rate is in thousandths of a hertz: 59940 stands for 59.94 Hz.
    Config.RATE = Rate;
    Config.REDUCED_BLK = Reduced ? CVT_BLANKING_REDUCED_V1 : CVT_BLANKING_STANDARD;
    Config.EXACT_RATE = 1;
    Config.RB_H_BLANK = 80;
    _FORMAT_PARAMETERS F;
    CVTGetFormatParameters(&Config, &F);
    return F;
}
}

#endif
