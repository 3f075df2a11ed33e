# Input format tables, generated from catalogue/data/input-format-*.tsv.
set(_inp_generator ${CMAKE_SOURCE_DIR}/INPUT/generate_input_tables.py)
set(_inp_data ${CMAKE_SOURCE_DIR}/catalogue/data/enumerations.tsv)
foreach(_inp_name smpte dmt common cea gtf to-output)
  list(APPEND _inp_data ${CMAKE_SOURCE_DIR}/catalogue/data/input-format-${_inp_name}.tsv)
endforeach()
set(_inp_output ${CMAKE_CURRENT_BINARY_DIR}/INPUT_FormatTableData.cpp)
add_custom_command(
  OUTPUT ${_inp_output}
  COMMAND Python3::Interpreter ${_inp_generator} ${CMAKE_SOURCE_DIR}/catalogue/data ${_inp_output}
  DEPENDS ${_inp_generator} ${CMAKE_SOURCE_DIR}/catalogue/tables.py ${_inp_data}
  COMMENT "Generating input format tables"
  VERBATIM)
list(APPEND DRX_EXTRA_SOURCES ${_inp_output})
