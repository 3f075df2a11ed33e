# External variable catalogue, generated from catalogue/data/external*.tsv.
set(_ext_dir ${CMAKE_CURRENT_LIST_DIR})
set(_ext_data ${CMAKE_CURRENT_LIST_DIR}/../data)
set(_ext_out ${CMAKE_CURRENT_BINARY_DIR}/catalogue)
set(_ext_outputs ${_ext_out}/CATALOGUE_External.h ${_ext_out}/CATALOGUE_External.cpp)
add_custom_command(
  OUTPUT ${_ext_outputs}
  COMMAND ${Python3_EXECUTABLE} ${_ext_dir}/gen_external.py ${_ext_data} ${_ext_out}
  DEPENDS ${_ext_dir}/gen_external.py ${_ext_dir}/../gen_text_blob.py ${_ext_dir}/../tables.py ${_ext_data}/external.tsv ${_ext_data}/external-default-lists.tsv
  COMMENT "Generating the external variable catalogue"
  VERBATIM)
set_source_files_properties(${_ext_out}/CATALOGUE_External.cpp PROPERTIES
  OBJECT_DEPENDS ${_ext_dir}/CATALOGUE_ExternalInit.inc)
list(APPEND DRX_EXTRA_SOURCES ${_ext_outputs})
