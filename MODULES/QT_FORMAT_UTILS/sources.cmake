# Format tables generated from catalogue/data/formats-*.tsv.
set(_fmt_generator ${CMAKE_SOURCE_DIR}/MODULES/QT_FORMAT_UTILS/generate_format_tables.py)
set(_fmt_data
  ${CMAKE_SOURCE_DIR}/catalogue/data/formats-dmt.tsv
  ${CMAKE_SOURCE_DIR}/catalogue/data/formats-smpte.tsv
  ${CMAKE_SOURCE_DIR}/catalogue/data/formats-common.tsv
  ${CMAKE_SOURCE_DIR}/catalogue/data/formats-cea.tsv)
set(_fmt_output ${CMAKE_CURRENT_BINARY_DIR}/FORMAT_UTILS_TableData.cpp)
add_custom_command(
  OUTPUT ${_fmt_output}
  COMMAND Python3::Interpreter ${_fmt_generator} ${CMAKE_SOURCE_DIR}/catalogue/data ${_fmt_output}
  DEPENDS ${_fmt_generator} ${CMAKE_SOURCE_DIR}/catalogue/gen_text_blob.py ${CMAKE_SOURCE_DIR}/catalogue/tables.py ${_fmt_data}
  COMMENT "Generating video format tables"
  VERBATIM)
list(APPEND DRX_EXTRA_SOURCES ${_fmt_output})
