# Item table of the device-object tree, generated from catalogue/data/tree.tsv.
set(_devobj_dir ${CMAKE_CURRENT_LIST_DIR})
set(_devobj_out ${CMAKE_CURRENT_BINARY_DIR}/deviceobject/DEVICEOBJECT_TreeTable.cpp)
add_custom_command(
  OUTPUT ${_devobj_out}
  COMMAND ${Python3_EXECUTABLE} ${_devobj_dir}/gen_deviceobject.py
          ${CMAKE_SOURCE_DIR}/catalogue/data/tree.tsv ${CMAKE_SOURCE_DIR}/catalogue/data/dimensions.tsv
          ${_devobj_out}
  DEPENDS ${_devobj_dir}/gen_deviceobject.py ${CMAKE_SOURCE_DIR}/catalogue/gen_text_blob.py ${CMAKE_SOURCE_DIR}/catalogue/tables.py
          ${CMAKE_SOURCE_DIR}/catalogue/data/tree.tsv ${CMAKE_SOURCE_DIR}/catalogue/data/dimensions.tsv
  COMMENT "Generating the device-object tree table"
  VERBATIM)
list(APPEND DRX_EXTRA_SOURCES ${_devobj_out})
