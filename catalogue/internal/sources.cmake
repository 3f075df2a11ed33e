# Internal variable catalogue, generated from catalogue/data/internal.tsv.
set(_int_dir ${CMAKE_CURRENT_LIST_DIR})
set(_int_data ${CMAKE_CURRENT_LIST_DIR}/../data)
set(_int_out ${CMAKE_CURRENT_BINARY_DIR}/catalogue/internal)
set(_int_outputs ${_int_out}/CATALOGUE_Internal.h ${_int_out}/CATALOGUE_Internal.cpp)
add_custom_command(
  OUTPUT ${_int_outputs}
  COMMAND ${Python3_EXECUTABLE} ${_int_dir}/gen_internal.py ${_int_data} ${_int_out}
  DEPENDS ${_int_dir}/gen_internal.py ${_int_dir}/../gen_text_blob.py ${_int_dir}/../tables.py ${_int_data}/internal.tsv
  COMMENT "Generating the internal variable catalogue"
  VERBATIM)
set_source_files_properties(${_int_out}/CATALOGUE_Internal.cpp PROPERTIES
  OBJECT_DEPENDS ${_int_dir}/CATALOGUE_InternalInit.inc)
list(APPEND DRX_EXTRA_SOURCES ${_int_outputs})
