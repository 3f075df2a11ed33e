# PNG bytes of the black placeholder, encoded at build time by Qt from the
# same picture and encoder call the device uses.
add_executable(frame_black_thumbnail ${CMAKE_SOURCE_DIR}/FRAME_LIBRARY/FRAME_BlackThumbnail.cpp)
target_compile_definitions(frame_black_thumbnail PRIVATE FRAME_BLACK_THUMBNAIL_GENERATOR)
target_include_directories(frame_black_thumbnail PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(frame_black_thumbnail PRIVATE Qt5::Gui)
set(_black_out ${CMAKE_CURRENT_BINARY_DIR}/FRAME_BlackThumbnailData.cpp)
add_custom_command(
  OUTPUT ${_black_out}
  COMMAND frame_black_thumbnail ${_black_out}
  DEPENDS frame_black_thumbnail
  COMMENT "Encoding the black placeholder thumbnail"
  VERBATIM)
list(APPEND DRX_EXTRA_SOURCES ${_black_out})
