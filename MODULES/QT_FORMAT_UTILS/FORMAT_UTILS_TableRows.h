#ifndef FORMAT_UTILS_TABLEROWS_H
#define FORMAT_UTILS_TABLEROWS_H

// Constant rows of the format tables as generated data (plain numbers and the
// offset of a Latin-1 name in the table's names, so that the rows need no
// relocation at load), turned into _FORMAT_PARAMETERS records by
// FormatUtilsBuildTable.

#include "FORMAT_UTILS_Format.h"

#include <vector>

struct FORMAT_UTILS_ROW
{
    quint64 PIXEL_CLK;
    quint32 VERTICAL_FREQ;
    quint32 HORIZONTAL_FREQ;
    quint16 TOTAL_PIXELS_PER_LINE;
    quint16 TOTAL_LINES;
    quint32 NAME; // offset of the name in the table's names
    quint8 V_SYNC;
    quint16 V_BACK_PORCH_ODD;
    quint16 V_ACTIVE_LINES_ODD;
    quint16 V_FRONT_PORCH_ODD;
    quint16 V_BACK_PORCH_EVEN;
    quint16 V_ACTIVE_LINES_EVEN;
    quint16 V_FRONT_PORCH_EVEN;
    quint16 H_SYNC;
    quint16 H_BACK_PORCH;
    quint16 H_ACTIVE_PIXEL_PER_LINE;
    quint16 H_FRONT_PORCH;
    quint16 BROAD_PULSE_START;
    quint16 BROAD_PULSE_SIZE;
    quint16 FIELD_ODD_START;
    quint16 FIELD_EVEN_START;
    quint8 FORMAT_INDEX;
    quint8 FORMAT_STANDARD;
    quint8 FORMAT_TYPE;
    quint8 ASPECT_RATIO;
    quint8 SCAN_TYPE;
    quint8 SYNC_TRI_LEVEL;
    quint8 V_SYNC_POL;
    quint8 H_SYNC_POL;
    quint8 RESERVED;
    quint8 PIXEL_REPEAT_COEFF;
    quint16 VIC;
};

extern char const FormatUtilsNames[];
extern FORMAT_UTILS_ROW const FormatUtilsDmtRows[88];
extern quint16 const FormatUtilsDmtCodeIds[88]; // DMT ID of each row
extern FORMAT_UTILS_ROW const FormatUtilsSmpteRows[74];
extern FORMAT_UTILS_ROW const FormatUtilsCommonRows[231];
extern FORMAT_UTILS_ROW const FormatUtilsCea861Rows[244];

// The records of a generated table, in row order; Names holds the rows' names.
std::vector<_FORMAT_PARAMETERS> FormatUtilsBuildTable(FORMAT_UTILS_ROW const *Rows, int Count, char const *Names);

#endif
