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
  DEPENDS ${_cat_dir}/gen_foundations.py ${_cat_dir}/tables.py
          ${_cat_dir}/data/enumerations.tsv ${_cat_dir}/data/dimensions.tsv ${_cat_dir}/data/indexes.tsv
  COMMENT "Generating the enumeration, dimension and index catalogues"
  VERBATIM)
list(APPEND DRX_EXTRA_SOURCES ${_cat_outputs})


# The names of the flag-word bits, checked against every catalogue's flags.
set(_flags_header ${_cat_out}/CATALOGUE_Flags.h)
add_custom_command(
  OUTPUT ${_flags_header}
  COMMAND ${Python3_EXECUTABLE} ${_cat_dir}/gen_flags.py ${_cat_dir}/data ${_cat_out}
  DEPENDS ${_cat_dir}/gen_flags.py ${_cat_dir}/tables.py ${_cat_dir}/data/flags.tsv
          ${_cat_dir}/data/external.tsv ${_cat_dir}/data/internal.tsv ${_cat_dir}/data/public.tsv
  COMMENT "Generating the names of the flag-word bits"
  VERBATIM)
list(APPEND DRX_EXTRA_SOURCES ${_flags_header})
