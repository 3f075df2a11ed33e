# Name-to-callback table of the external catalogue, generated from the
# callback columns and the callback files of this folder.
set(_cb_dir ${CMAKE_SOURCE_DIR}/catalogue/callbacks)
set(_cb_out ${CMAKE_CURRENT_BINARY_DIR}/catalogue/callbacks/VAR_EXT_CallbackTable.cpp)
file(GLOB _cb_sources CONFIGURE_DEPENDS ${_cb_dir}/*.cpp)
if(EXISTS ${CMAKE_SOURCE_DIR}/catalogue/data/external.tsv)
  list(APPEND _cb_sources ${CMAKE_SOURCE_DIR}/catalogue/data/external.tsv)
endif()
add_custom_command(
  OUTPUT ${_cb_out}
  COMMAND ${Python3_EXECUTABLE} ${_cb_dir}/gen_callbacks.py ${CMAKE_SOURCE_DIR}/catalogue/data/external-callbacks.tsv
          ${_cb_dir} ${_cb_out} ${CMAKE_SOURCE_DIR}/catalogue/data/external.tsv
  DEPENDS ${_cb_dir}/gen_callbacks.py ${CMAKE_SOURCE_DIR}/catalogue/tables.py ${CMAKE_SOURCE_DIR}/catalogue/data/external-callbacks.tsv ${_cb_sources}
  COMMENT "Generating the external callback table"
  VERBATIM)
list(APPEND DRX_EXTRA_SOURCES ${_cb_out})
