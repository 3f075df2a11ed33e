#ifndef INPUT_FORMATTABLES_H
#define INPUT_FORMATTABLES_H

// Constant tables of the input format naming and auto-detection, generated
// from catalogue/data/input-format-*.tsv: the ENUM_IFORMAT_NAME value of
// every row of the SMPTE, DMT, COMMON and CEA-861 format tables, the CEA-861
// rows that take part in the search, the value of a GTF timing by its
// aspect ratio, and the ENUM_OFORMAT_NAME equivalent of every input format.

constexpr int INPUT_SMPTE_ROWS = 74;
constexpr int INPUT_DMT_ROWS = 88;
constexpr int INPUT_COMMON_ROWS = 231;
constexpr int INPUT_CEA_ROWS = 244;
constexpr int INPUT_IFORMAT_COUNT = 86;
// T_IFORMAT_NAME_TO_OFORMAT_NAME entry of an input format without equivalent.
constexpr int INPUT_NO_OFORMAT = 86;

extern const unsigned char T_SMPTE_FORMAT_LIST_TO_ENUM_IFORMAT_NAME[INPUT_SMPTE_ROWS];
extern const unsigned char T_DMT_FORMAT_LIST_TO_ENUM_IFORMAT_NAME[INPUT_DMT_ROWS];
extern const unsigned char T_COM_FRMT_LIST_TO_ENUM_IFORMAT_NAME[INPUT_COMMON_ROWS];
extern const unsigned char T_CEA861_FORMAT_LIST_TO_ENUM_IFORMAT_NAME[INPUT_CEA_ROWS];
extern const bool FormatSearchListForCEA[INPUT_CEA_ROWS];
// By _FORMAT_ASP_RATIO (0 to 8); UNKNOWN (2) for the ratios without a GTF value.
extern const unsigned char T_GTF_ASPECT_RATIO_TO_ENUM_IFORMAT_NAME[9];
extern const unsigned char T_IFORMAT_NAME_TO_OFORMAT_NAME[INPUT_IFORMAT_COUNT];

#endif
