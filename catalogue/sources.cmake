# Enumeration, dimension and index catalogues, generated from catalogue/data/.
set(_cat_dir ${CMAKE_CURRENT_LIST_DIR})
set(_cat_out ${CMAKE_CURRENT_BINARY_DIR}/catalogue)
set(_cat_outputs
  ${_cat_out}/CATALOGUE_Enums.h ${_cat_out}/CATALOGUE_Enums.cpp
  ${_cat_out}/CATALOGUE_Dims.h ${_cat_out}/CATALOGUE_Dims.cpp
  ${_cat_out}/CATALOGUE_Indexes.h ${_cat_out}/CATALOGUE_Indexes.cpp)
add_custom_command(
  OUTPUT ${_cat_outputs}
  COMMAND ${Python3_EXECUTABLE} ${_cat_dir}/gen_foundations.py ${_cat_dir}/data ${_cat_out}
  DEPENDS ${_cat_dir}/gen_foundations.py
          ${_cat_dir}/data/enumerations.tsv ${_cat_dir}/data/dimensions.tsv ${_cat_dir}/data/indexes.tsv
  COMMENT "Generating the enumeration, dimension and index catalogues"
  VERBATIM)
list(APPEND DRX_EXTRA_SOURCES ${_cat_outputs})

# The stored form of every enumeration, dimension and index, made at build
# time by the banks' own encoder (catalogue/forms/gen_forms).
add_executable(drx_gen_forms ${_cat_dir}/forms/gen_forms.cpp
  ${_cat_out}/CATALOGUE_Enums.cpp ${_cat_out}/CATALOGUE_Dims.cpp ${_cat_out}/CATALOGUE_Indexes.cpp)
target_include_directories(drx_gen_forms PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/MODULES
  ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(drx_gen_forms PRIVATE qvvars)
add_custom_command(
  OUTPUT ${_cat_out}/CATALOGUE_Forms.cpp
  COMMAND drx_gen_forms ${_cat_out}/CATALOGUE_Forms.cpp
  DEPENDS drx_gen_forms
  COMMENT "Generating the stored forms of the catalogue descriptions"
  VERBATIM)
list(APPEND DRX_EXTRA_SOURCES ${_cat_out}/CATALOGUE_Forms.cpp)

# Variable catalogues and their callbacks, each generated from its own folder.
foreach(_cat_part external internal public callbacks)
  if(EXISTS ${CMAKE_SOURCE_DIR}/catalogue/${_cat_part}/sources.cmake)
    include(${CMAKE_SOURCE_DIR}/catalogue/${_cat_part}/sources.cmake)
  endif()
endforeach()
