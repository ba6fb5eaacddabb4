# Helpers shared by every subsystem's CMakeLists.txt.
include(GoogleTest)

# qm_library(<target> [DIRS <subfolders...>] [DEPS <targets...>] [PCH <headers...>])
# One static library per subsystem folder, built from every .cpp in the folder and in the
# subfolders DIRS names (a subsystem split into folders that need one another both ways).
# Headers are included as "<folder>/<file>.h" from the project root. PCH names the heavy headers
# most of its files include, parsed once for the library instead of once per file.
function(qm_library target)
  cmake_parse_arguments(A "" "" "DIRS;DEPS;PCH" ${ARGN})
  list(TRANSFORM A_DIRS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set(srcs)
  set(hdrs)
  foreach(dir ${CMAKE_CURRENT_SOURCE_DIR} ${A_DIRS})
    file(GLOB dir_srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.qrc)
    file(GLOB dir_hdrs CONFIGURE_DEPENDS ${dir}/*.h)
    list(APPEND srcs ${dir_srcs})
    list(APPEND hdrs ${dir_hdrs})
  endforeach()
  if(srcs)
    add_library(${target} STATIC ${srcs} ${hdrs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${A_DEPS})
    if(A_PCH)
      target_precompile_headers(${target} PRIVATE ${A_PCH})
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${A_DEPS})
  endif()
endfunction()

# qm_test_code(<target>)
# Test code is built for a short build rather than for speed: unoptimised (the code under test
# keeps the build's optimisation), and in the sanitizer build checked by AddressSanitizer alone,
# since the undefined-behaviour checks nearly double the build time of gtest-heavy files and would
# guard only the tests' own arithmetic, while every library under test keeps them.
function(qm_test_code target)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O0>)
  if(QM_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined,float-cast-overflow)
  endif()
endfunction()

# qm_test(<target> [WIDGETS] [DIRS <subfolders...>] [DEPS <targets...>])
# One GoogleTest executable per test folder, built from every .cpp in it and in the subfolders
# DIRS names (the tests of a subsystem built with qm_library's DIRS, mirroring its folders).
# WIDGETS gives the tests a QApplication (offscreen) instead of plain gtest_main.
function(qm_test target)
  cmake_parse_arguments(A "WIDGETS" "" "DIRS;DEPS" ${ARGN})
  list(TRANSFORM A_DIRS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set(srcs)
  foreach(dir ${CMAKE_CURRENT_SOURCE_DIR} ${A_DIRS})
    file(GLOB dir_srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND srcs ${dir_srcs})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs})
  qm_test_code(${target})
  if(A_WIDGETS)
    target_link_libraries(${target} PRIVATE qm_test_main_widgets)
  else()
    target_link_libraries(${target} PRIVATE qm_test_main)
  endif()
  target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock qm_test_support)
  # Every test file includes gtest, and the widget tests Qt's widget headers: parsed once per test
  # program instead of once per file, they no longer take most of the suite's build time.
  set(pch <gtest/gtest.h> <functional> <memory> <string> <vector>)
  if(A_WIDGETS)
    list(APPEND pch <QApplication> <QImage> <QPainter> <QWidget>)
    if("Qt6::Test" IN_LIST A_DEPS)
      list(APPEND pch <QTest>)
    endif()
  endif()
  target_precompile_headers(${target} PRIVATE ${pch})
  target_compile_definitions(${target} PRIVATE
    QM_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QM_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    QM_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QM_TESTING=1" TIMEOUT 300)
endfunction()

# qm_bench(<target> <source> [DEPS <targets...>])
# Every benchmark gets the shared helpers of bench/support (which also give it QM_TEST_DATA_DIR).
function(qm_bench target source)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_executable(${target} ${source})
  target_link_libraries(${target} PRIVATE ${A_DEPS} qm_bench_support benchmark::benchmark benchmark::benchmark_main)
endfunction()

# qm_fuzz(<target> <source> [DEPS <targets...>]) — only with clang and QM_BUILD_FUZZ.
function(qm_fuzz target source)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  if(NOT QM_BUILD_FUZZ)
    return()
  endif()
  add_executable(${target} ${source})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${target} PRIVATE ${A_DEPS})
endfunction()

# qm_plugin(<target> <sources...> [OUTPUT_DIRECTORY <dir>])
# An export plugin: a shared library built against plugins/plugin_interface.h alone, as a plugin
# author builds one, with only its entry point visible. Without OUTPUT_DIRECTORY it is one we ship:
# it goes to the Plugins/ folder beside both executables (where they look for it from wherever they
# are started) and is installed beside them too (cmake/install.cmake).
function(qm_plugin target)
  cmake_parse_arguments(A "" "OUTPUT_DIRECTORY" "" ${ARGN})
  add_library(${target} MODULE ${A_UNPARSED_ARGUMENTS})
  set_target_properties(${target} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    AUTOMOC OFF AUTORCC OFF)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/plugins)
  if(A_OUTPUT_DIRECTORY)
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${A_OUTPUT_DIRECTORY})
    return()
  endif()
  set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/app/Plugins)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:qmtool>/Plugins
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> $<TARGET_FILE_DIR:qmtool>/Plugins/
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY QM_SHIPPED_PLUGINS ${target})
endfunction()
