# The factory conversion LUTs, generated into <build>/resources/media/QV_LUT/
# again only when the generator changes. draxim depends on them, so every
# build that can start the device has them.
set(DRX_FACTORY_LUT_GENERATOR ${CMAKE_SOURCE_DIR}/resources/luts/make_factory_luts.py)
set(DRX_FACTORY_LUT_DIR ${CMAKE_BINARY_DIR}/resources/media/QV_LUT)
set(_lut_stamp ${DRX_FACTORY_LUT_DIR}/.generated)
add_custom_command(
  OUTPUT ${_lut_stamp}
  COMMAND Python3::Interpreter ${DRX_FACTORY_LUT_GENERATOR} ${DRX_FACTORY_LUT_DIR} --jobs 2
  COMMAND ${CMAKE_COMMAND} -E touch ${_lut_stamp}
  DEPENDS ${DRX_FACTORY_LUT_GENERATOR}
  COMMENT "Generating the factory LUTs"
  VERBATIM)
add_custom_target(factory_luts ALL DEPENDS ${_lut_stamp})
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies draxim factory_luts)
