# Lookup tables of the format helpers, generated from catalogue/data/formats-*.tsv.
set(_fmth_generator ${CMAKE_SOURCE_DIR}/FORMATS/generate_helper_tables.py)
set(_fmth_data)
foreach(_fmth_name fieldrate info template default dpbox conversions conversion-fallbacks
        group-layouts dpbox-layouts aux-layouts plug-cea)
  list(APPEND _fmth_data ${CMAKE_SOURCE_DIR}/catalogue/data/formats-${_fmth_name}.tsv)
endforeach()
set(_fmth_output ${CMAKE_CURRENT_BINARY_DIR}/FORMATS_HelperTableData.cpp)
add_custom_command(
  OUTPUT ${_fmth_output}
  COMMAND Python3::Interpreter ${_fmth_generator} ${CMAKE_SOURCE_DIR}/catalogue/data ${_fmth_output}
  DEPENDS ${_fmth_generator} ${CMAKE_SOURCE_DIR}/MODULES/QT_FORMAT_UTILS/generate_format_tables.py ${CMAKE_SOURCE_DIR}/catalogue/gen_text_blob.py ${CMAKE_SOURCE_DIR}/catalogue/tables.py ${_fmth_data}
  COMMENT "Generating format helper tables"
  VERBATIM)
list(APPEND DRX_EXTRA_SOURCES ${_fmth_output})
