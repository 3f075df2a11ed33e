#ifndef FORMATS_HELPERTABLES_H
#define FORMATS_HELPERTABLES_H

// Lookup tables of the format helpers, generated at build time from
// catalogue/data/formats-*.tsv by FORMATS/generate_helper_tables.py.

#include "QT_FORMAT_UTILS/FORMAT_UTILS_TableRows.h"

#include <QtGlobal>

constexpr int FORMATS_RATE_COUNT = 17; // field-rate names
constexpr int FORMATS_INFO_FORMAT_FIRST = 10; // first output format name of the format-info table
constexpr int FORMATS_INFO_FORMAT_COUNT = 58; // output format names 10 to 67
constexpr int FORMATS_TEMPLATE_COUNT = 265;
constexpr int FORMATS_DPBOX_COUNT = 14;
constexpr int FORMATS_CONVERSION_COUNT = 5;

// A source kind (T_FORMAT_SRC_TYPE) and the row of the table it reads.
struct FORMATS_TABLE_REF
{
    qint8 Kind;
    quint8 Row;
};

// Without and with the CEA-861 preference (defaults: without and with the 720p preference).
struct FORMATS_INFO_ENTRY
{
    FORMATS_TABLE_REF Plain;
    FORMATS_TABLE_REF Preferred;
};

// The row a DP-box composite replaces (ENUM_FORMAT_STD value and row), and the
// row modes 2 and 3 give instead (standard -1: the composite in every mode).
struct FORMATS_DPBOX_SOURCE
{
    qint8 Standard;
    quint8 Row;
    qint8 Modes23Standard;
    quint8 Modes23Row;
};

// Result by input value 0 to Count - 1; Fallback for every other input.
struct FORMATS_CONVERSION
{
    qint8 const *Results;
    int Count;
    int Fallback;
};

struct FORMATS_LAYOUT
{
    quint8 Count;
    quint8 Columns;
    quint8 Rows;
};

// _FORMAT_FIELDRATE of each field-rate name.
extern qint8 const FormatsFieldRateTable[FORMATS_RATE_COUNT];
// [output format name - 10][field-rate name]; kind 11 row 0 where the pair is not listed.
extern FORMATS_INFO_ENTRY const FormatsInfoTable[FORMATS_INFO_FORMAT_COUNT][FORMATS_RATE_COUNT];
extern FORMATS_TABLE_REF const FormatsTemplateTable[FORMATS_TEMPLATE_COUNT];
extern FORMATS_INFO_ENTRY const FormatsDefaultTable[FORMATS_RATE_COUNT];
extern char const FormatsDpboxNames[];
extern FORMAT_UTILS_ROW const FormatsDpboxRows[FORMATS_DPBOX_COUNT];
extern FORMATS_DPBOX_SOURCE const FormatsDpboxSources[FORMATS_DPBOX_COUNT];
// In the order of the conversion functions: format type, standard, scan type,
// aspect ratio, validity status.
extern FORMATS_CONVERSION const FormatsConversions[FORMATS_CONVERSION_COUNT];
extern FORMATS_LAYOUT const FormatsGroupLayouts[8];
extern FORMATS_LAYOUT const FormatsDpboxLayouts[4];
extern quint8 const FormatsAuxLayouts[8]; // auxiliary capability 1 to 8
extern bool const FormatsOutputPlugUsesCea[6];
extern bool const FormatsInputPlugUsesCea[7];

#endif
