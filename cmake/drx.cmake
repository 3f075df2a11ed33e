# Helpers shared by the library, test and benchmark folders.

# drx_autogen_guard(<target> <sources>): Ninja's autogen step does not notice
# a source added to a target that was already built; drop its timestamp
# whenever the target's source list changes.
function(drx_autogen_guard target srcs)
  set(listfile ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(previous)
  if(EXISTS ${listfile})
    file(READ ${listfile} previous)
  endif()
  if(NOT previous STREQUAL "${srcs}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    file(WRITE ${listfile} "${srcs}")
  endif()
endfunction()

# drx_glob_sources(<out-var> <dir>...): every .cpp/.h below the given folders.
function(drx_glob_sources out)
  set(result)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_SOURCE_DIR}/${dir})
      file(GLOB_RECURSE found CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
      list(APPEND result ${found})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# drx_include_folder_hooks(<dir>...): a folder may hold a "sources.cmake" that
# appends generated sources to DRX_EXTRA_SOURCES (for instance catalogue tables).
macro(drx_include_folder_hooks)
  foreach(_dir ${ARGN})
    if(EXISTS ${CMAKE_SOURCE_DIR}/${_dir}/sources.cmake)
      include(${CMAKE_SOURCE_DIR}/${_dir}/sources.cmake)
    endif()
  endforeach()
endmacro()

# drx_add_test(<name> LIBS <lib>... [GUI] [XVFB]): one test executable per folder,
# made of every .cpp in the current folder plus the shared test main. XVFB runs
# it on its own virtual X display (real windows, platform xcb).
function(drx_add_test name)
  cmake_parse_arguments(T "GUI;XVFB" "TIMEOUT" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(tst_${name} ${srcs} ${CMAKE_SOURCE_DIR}/tests/common/drxtest.cpp)
  target_include_directories(tst_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  target_link_libraries(tst_${name} PRIVATE ${T_LIBS} Qt5::Test)
  drx_autogen_guard(tst_${name} "${srcs}")
  if(T_GUI OR T_XVFB)
    target_compile_definitions(tst_${name} PRIVATE DRX_TEST_GUI=1)
  endif()
  target_compile_definitions(tst_${name} PRIVATE
    DRX_SOURCE_DIR="${CMAKE_SOURCE_DIR}" DRX_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(T_XVFB)
    # Each test starts its search for a free display elsewhere, so that tests
    # run in parallel do not race for the same display number.
    get_property(_display GLOBAL PROPERTY DRX_XVFB_DISPLAY)
    if(NOT _display)
      set(_display 110)
    endif()
    math(EXPR _next "${_display} + 10")
    set_property(GLOBAL PROPERTY DRX_XVFB_DISPLAY ${_next})
    add_test(NAME ${name} COMMAND xvfb-run -a -n ${_display} -s "-screen 0 1920x1200x24" $<TARGET_FILE:tst_${name}>)
    set(_platform xcb)
  else()
    add_test(NAME ${name} COMMAND tst_${name})
    set(_platform offscreen)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=${_platform}")
endfunction()

# drx_add_bench(<name> LIBS <lib>...): one benchmark program per folder.
function(drx_add_bench name)
  cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(bench_${name} ${srcs})
  target_link_libraries(bench_${name} PRIVATE ${B_LIBS})
  set_target_properties(bench_${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  add_dependencies(benchmarks bench_${name})
endfunction()

# drx_add_subfolders(): add_subdirectory for every child folder with a CMakeLists.txt.
macro(drx_add_subfolders)
  file(GLOB _children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_child ${_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()
