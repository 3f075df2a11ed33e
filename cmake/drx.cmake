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

# The tests' own code is glue around the libraries: optimised less, it
# compiles in about a third less time.
set(DRX_TEST_COMPILE_OPTIONS $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O1>)

# drx_pch_donor(<name> LIBS <lib>... HEADERS <header>... [OPTIONS <option>...]):
# an object library of an empty source, made for its precompiled header of
# the given headers, which other targets reuse (REUSE_FROM).
function(drx_pch_donor name)
  cmake_parse_arguments(P "" "" "LIBS;HEADERS;OPTIONS" ${ARGN})
  set(_source ${CMAKE_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${_source})
    file(WRITE ${_source} "")
  endif()
  add_library(${name} OBJECT ${_source})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  target_compile_options(${name} PRIVATE ${P_OPTIONS})
  target_precompile_headers(${name} PRIVATE ${P_HEADERS})
endfunction()

# drx_test_pch(<out-var> <lib>...): a target holding the precompiled Qt headers
# for a test that links the given libraries. QtTest's headers change with
# QT_GUI_LIB, QT_WIDGETS_LIB and QT_NETWORK_LIB, so there is one per set of
# those modules the libraries bring; it has no definitions of its own, so
# that the tests' own ones (which its headers never name) keep it valid.
function(drx_test_pch out)
  set(_seen)
  set(_todo ${ARGN} Qt5::Test)
  while(_todo)
    list(POP_FRONT _todo _lib)
    if(_lib IN_LIST _seen)
      continue()
    endif()
    # A Qt module found in another folder is no target here: known by name.
    list(APPEND _seen ${_lib})
    if(_lib STREQUAL Qt5::Widgets)
      list(APPEND _seen Qt5::Gui)
    endif()
    if(NOT TARGET ${_lib})
      continue()
    endif()
    get_target_property(_deps ${_lib} INTERFACE_LINK_LIBRARIES)
    if(_deps)
      # A private dependency of a static library ($<LINK_ONLY:...>) brings
      # no definitions.
      list(FILTER _deps EXCLUDE REGEX "^\\$<")
      list(APPEND _todo ${_deps})
    endif()
  endwhile()
  set(_modules)
  foreach(_module Gui Widgets Network)
    if(Qt5::${_module} IN_LIST _seen)
      list(APPEND _modules ${_module})
    endif()
  endforeach()
  string(REPLACE ";" "" _key "${_modules}")
  set(_pch drx_test_pch${_key})
  if(NOT TARGET ${_pch})
    find_package(Qt5 5.15 REQUIRED COMPONENTS Test ${_modules})
    set(_libs Qt5::Test)
    set(_headers <QtTest> <functional> <memory>)
    foreach(_module ${_modules})
      list(APPEND _libs Qt5::${_module})
      if(NOT _module STREQUAL Gui)
        list(APPEND _headers <Qt${_module}>)
      endif()
    endforeach()
    drx_pch_donor(${_pch} LIBS ${_libs} HEADERS ${_headers} OPTIONS ${DRX_TEST_COMPILE_OPTIONS})
  endif()
  set(${out} ${_pch} PARENT_SCOPE)
endfunction()

# drx_add_test(<name> LIBS <lib>... [GUI] [XVFB]): one test executable per folder,
# made of every .cpp in the current folder plus the shared test main
# (drxtestmain, or drxtestmaingui with a QApplication for GUI and XVFB). XVFB runs
# it on its own virtual X display (real windows, platform xcb).
function(drx_add_test name)
  cmake_parse_arguments(T "GUI;XVFB" "TIMEOUT" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(tst_${name} ${srcs})
  target_include_directories(tst_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  if(T_GUI OR T_XVFB)
    set(_main drxtestmaingui)
    target_compile_definitions(tst_${name} PRIVATE DRX_TEST_GUI=1)
  else()
    set(_main drxtestmain)
  endif()
  target_link_libraries(tst_${name} PRIVATE ${_main} ${T_LIBS} Qt5::Test)
  target_compile_options(tst_${name} PRIVATE ${DRX_TEST_COMPILE_OPTIONS})
  drx_autogen_guard(tst_${name} "${srcs}")
  if(CMAKE_CXX_COMPILER_ID STREQUAL GNU)
    drx_test_pch(_pch ${_main} ${T_LIBS})
    target_precompile_headers(tst_${name} REUSE_FROM ${_pch})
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

# drx_library_pch(<target>): the target's sources start from QtCore's headers
# precompiled once (drx_library_pch, with only QtCore's definitions, which
# every library has; those headers name no other module's). GCC and Clang
# (the fuzz build) both accept a definition their precompiled header lacks.
function(drx_library_pch target)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    return()
  endif()
  if(NOT TARGET drx_library_pch)
    # Clang checks the headers' times against the precompiled header's unless
    # told not to: one taken from the compiler cache would be refused.
    set(_options)
    if(CMAKE_CXX_COMPILER_ID STREQUAL Clang)
      set(_options "SHELL:-Xclang -fno-pch-timestamp")
    endif()
    drx_pch_donor(drx_library_pch LIBS Qt5::Core HEADERS <QtCore> OPTIONS ${_options})
  endif()
  target_precompile_headers(${target} REUSE_FROM drx_library_pch)
endfunction()

# Libraries by layer (the map is in the README). drx_layer_library(<name>
# [DIRS <dir>...] [FILES <file>...] [EXCLUDE <regex>] [HOOKS <file>...]
# [USES <lib>...]) makes a static library of every .cpp/.h below the DIRS,
# less what a library declared before took (a subfolder or single files of
# its own) and what EXCLUDE matches, or of the FILES alone, plus the generated
# sources that the folders' "sources.cmake" hooks and the HOOKS add; it links
# the USES publicly and nothing else. The layer check (cmake/check_layers.py, run
# by every build) refuses an include of a file of any library that the
# includer's library does not use, directly or through the libraries it uses.
function(drx_layer_library name)
  cmake_parse_arguments(L "" "EXCLUDE" "DIRS;FILES;HOOKS;USES" ${ARGN})
  get_property(_claimed GLOBAL PROPERTY DRX_LAYER_CLAIMED_FILES)
  get_property(_claimed_dirs GLOBAL PROPERTY DRX_LAYER_CLAIMED_DIRS)
  set(_sources)
  foreach(_file ${L_FILES})
    list(APPEND _sources ${CMAKE_SOURCE_DIR}/${_file})
  endforeach()
  if(L_DIRS)
    drx_glob_sources(_found ${L_DIRS})
    if(_claimed)
      list(REMOVE_ITEM _found ${_claimed})
    endif()
    foreach(_dir ${_claimed_dirs})
      set(_prefix "${CMAKE_SOURCE_DIR}/${_dir}/")
      string(LENGTH "${_prefix}" _length)
      set(_kept)
      foreach(_file ${_found})
        string(SUBSTRING "${_file}" 0 ${_length} _head)
        if(NOT _head STREQUAL _prefix)
          list(APPEND _kept ${_file})
        endif()
      endforeach()
      set(_found ${_kept})
    endforeach()
    if(L_EXCLUDE)
      list(FILTER _found EXCLUDE REGEX "${L_EXCLUDE}")
    endif()
    list(APPEND _sources ${_found})
  endif()
  set(DRX_EXTRA_SOURCES)
  drx_include_folder_hooks(${L_DIRS})
  foreach(_hook ${L_HOOKS})
    include(${CMAKE_SOURCE_DIR}/${_hook})
  endforeach()
  add_library(${name} STATIC ${_sources} ${DRX_EXTRA_SOURCES})
  drx_autogen_guard(${name} "${_sources}")
  drx_library_pch(${name})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/MODULES ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(${name} PUBLIC ${L_USES})
  list(TRANSFORM L_FILES PREPEND ${CMAKE_SOURCE_DIR}/)
  set_property(GLOBAL APPEND PROPERTY DRX_LAYER_CLAIMED_FILES ${L_FILES})
  set_property(GLOBAL APPEND PROPERTY DRX_LAYER_CLAIMED_DIRS ${L_DIRS})
  drx_layer_register(${name} DIRS ${L_DIRS} USES ${L_USES} SOURCES ${_sources} ${DRX_EXTRA_SOURCES})
  set_property(GLOBAL APPEND PROPERTY DRX_LAYER_ARCHIVES ${name})
  set_property(GLOBAL APPEND PROPERTY DRX_LAYER_INCLUDE_DIRS ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# drx_layer_register(<name> [DIRS <dir>...] [USES <lib>...] [SOURCES <path>...]):
# puts a library or program made otherwise into the map of the layer check.
function(drx_layer_register name)
  cmake_parse_arguments(L "" "" "DIRS;USES;SOURCES" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY DRX_LAYERS ${name})
  set_property(GLOBAL PROPERTY DRX_LAYER_${name}_USES ${L_USES})
  set_property(GLOBAL PROPERTY DRX_LAYER_${name}_DIRS ${L_DIRS})
  set_property(GLOBAL PROPERTY DRX_LAYER_${name}_FILES ${L_SOURCES})
endfunction()

# drx_layer_check(): writes the map of the declared libraries (build/layers.map)
# and has every build check the includes of their sources against it; the
# test "layers" checks the built archives' symbols too (build/layers.archives).
function(drx_layer_check)
  get_property(_layers GLOBAL PROPERTY DRX_LAYERS)
  get_property(_includes GLOBAL PROPERTY DRX_LAYER_INCLUDE_DIRS)
  list(REMOVE_DUPLICATES _includes)
  set(_map "root\t${CMAKE_SOURCE_DIR}\n")
  foreach(_dir ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/MODULES ${_includes})
    string(APPEND _map "include\t${_dir}\n")
  endforeach()
  set(_checked)
  foreach(_layer ${_layers})
    get_property(_uses GLOBAL PROPERTY DRX_LAYER_${_layer}_USES)
    get_property(_dirs GLOBAL PROPERTY DRX_LAYER_${_layer}_DIRS)
    get_property(_files GLOBAL PROPERTY DRX_LAYER_${_layer}_FILES)
    string(APPEND _map "library\t${_layer}\t${_uses}\t${_dirs}\n")
    foreach(_file ${_files})
      string(APPEND _map "file\t${_layer}\t${_file}\n")
      if(_file MATCHES "^${CMAKE_SOURCE_DIR}/")
        list(APPEND _checked ${_file})
      endif()
    endforeach()
  endforeach()
  # Rewritten only when it changes, so that an unchanged tree is not checked again.
  file(WRITE ${CMAKE_BINARY_DIR}/layers.map.new "${_map}")
  configure_file(${CMAKE_BINARY_DIR}/layers.map.new ${CMAKE_BINARY_DIR}/layers.map COPYONLY)
  set(_checker ${CMAKE_SOURCE_DIR}/cmake/check_layers.py)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/layers.ok
    COMMAND Python3::Interpreter ${_checker} ${CMAKE_BINARY_DIR}/layers.map --stamp ${CMAKE_BINARY_DIR}/layers.ok
    DEPENDS ${_checker} ${CMAKE_BINARY_DIR}/layers.map ${_checked}
    COMMENT "Checking the includes against the library layers"
    VERBATIM)
  add_custom_target(layer_check ALL DEPENDS ${CMAKE_BINARY_DIR}/layers.ok)
  get_property(_archives GLOBAL PROPERTY DRX_LAYER_ARCHIVES)
  set(_lines)
  foreach(_library ${_archives})
    string(APPEND _lines "${_library}\t$<TARGET_FILE:${_library}>\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layers.archives CONTENT "${_lines}")
endfunction()
