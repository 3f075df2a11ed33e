# Public variable catalogue, generated from catalogue/data/public.tsv.
set(_pub_dir ${CMAKE_SOURCE_DIR}/catalogue/public)
set(_pub_out ${CMAKE_CURRENT_BINARY_DIR}/catalogue)
set(_pub_outputs ${_pub_out}/CATALOGUE_Public.h ${_pub_out}/CATALOGUE_PublicDesc.h ${_pub_out}/CATALOGUE_Public.cpp)
add_custom_command(
  OUTPUT ${_pub_outputs}
  COMMAND ${Python3_EXECUTABLE} ${_pub_dir}/gen_public.py ${CMAKE_SOURCE_DIR}/catalogue/data/public.tsv ${_pub_out}
  DEPENDS ${_pub_dir}/gen_public.py ${_pub_dir}/../gen_text_blob.py ${_pub_dir}/../tables.py ${CMAKE_SOURCE_DIR}/catalogue/data/public.tsv
  COMMENT "Generating the public variable catalogue"
  VERBATIM)
list(APPEND DRX_EXTRA_SOURCES ${_pub_outputs})
