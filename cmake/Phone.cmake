# Build helpers shared by every folder.

set(PHONE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

# -fno-pie: the executables are linked non-PIE below 4 GB, so absolute 32-bit addressing is
# valid and saves the GOT indirections.
add_compile_options(-Wall -Wextra -fno-pie -fno-strict-aliasing
                    $<$<COMPILE_LANGUAGE:CXX>:-Wno-missing-field-initializers>)

# Debug: UndefinedBehaviorSanitizer (AddressSanitizer maps its allocator high and cannot live
# with the address model), at -Og, the level meant for debugging: every variable and line is
# still there for gdb, and the suite's Debug half runs in a fifth less time than at -O0.
# GCC drops --as-needed from the link as soon as a sanitizer is on; without it every program
# loads all ~150 shared libraries FFmpeg brings at start (see platform/port/lazy_media.cpp), so
# it is given back.
set(CMAKE_C_FLAGS_DEBUG "-Og -g -fsanitize=undefined -fno-sanitize-recover=undefined")
set(CMAKE_CXX_FLAGS_DEBUG "-Og -g -fsanitize=undefined -fno-sanitize-recover=undefined")
set(CMAKE_EXE_LINKER_FLAGS_DEBUG "-fsanitize=undefined -Wl,--as-needed")

# Adds DIR if it has a CMakeLists.txt; otherwise looks for them in its subfolders, in name
# order, so a folder that only groups others (tests/platform) needs no file of its own.
function(phone_add_subdirs dir)
  if(NOT IS_DIRECTORY ${dir})
    return()
  endif()
  if(EXISTS ${dir}/CMakeLists.txt AND NOT dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
    add_subdirectory(${dir})
    return()
  endif()
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${dir}/${child})
      phone_add_subdirs(${dir}/${child})
    endif()
  endforeach()
endfunction()

# phone_library(NAME SOURCES... [LIBS ...]): one static library per subsystem or stand-in.
# Firmware and stand-ins include headers relative to the repository root ("platform/dm340/bus.h")
# and, for the platform base, relative to base/ ("base/key.h").
function(phone_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${PHONE_ROOT} ${PHONE_ROOT}/base)
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
endfunction()

# phone_firmware(NAME SOURCES... [LIBS ...]): one firmware subsystem. The subsystems call each
# other in both directions (the platform base starts the drivers and the file system, which
# report through the base and its stand-ins), so they build into one static library,
# `firmware`, and NAME is another name for it.
function(phone_firmware name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET firmware)
    phone_library(firmware)
  endif()
  target_sources(firmware PRIVATE ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  if(A_LIBS)
    target_link_libraries(firmware PUBLIC ${A_LIBS})
  endif()
  add_library(${name} ALIAS firmware)
endfunction()

# The address model's link options: non-PIE at 0x10000000 so code, globals and literals lie
# below 4 GB, plus the port's start-up object that confines the heap before any allocation,
# and FFmpeg's functions opened on first use (platform/port/lazy_media.cpp).
function(phone_link_options target)
  target_link_options(${target} PRIVATE -no-pie -Wl,-Ttext-segment=0x10000000)
  target_link_libraries(${target} PRIVATE port_startup port_lazy_media)
endfunction()

function(phone_executable name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  phone_link_options(${name})
endfunction()

# phone_test(NAME SOURCES... [LIBS ...] [TIMEOUT S] [COST C] [RUN_WHOLE]): a GoogleTest
# executable whose test bodies run on a low-address thread (the port's test main); each test case
# is its own ctest entry (TIMEOUT each). COST gives every case of a program of long cases its cost
# (see below).
#
# A time-out only guards against a hang, never against a slow host: the longest case costs about
# 20 s of a calm release run and several times that in the Debug build, and a machine four times
# oversubscribed stretches that again. So no entry gets less than 900 s; a program's
# own TIMEOUT can only raise it.
#
# RUN_WHOLE adds the whole program as one more entry, whole.NAME: every case in one process, in
# order, as a person runs the program. A case that leaves something behind for the next (a
# firmware global, a model's statics, a kernel object of a machine that is gone) fails there,
# where case by case it passes. Every program passes whole; the suite runs whole only those whose
# whole run is cheap (a few seconds of CPU) and those that have left state behind before
# (phonesim_tests, camera_driver_tests), so that it costs about a minute of CPU, not the unit
# tests' time a second time.
include(GoogleTest)
function(phone_test name)
  cmake_parse_arguments(A "RUN_WHOLE" "TIMEOUT;COST" "SOURCES;LIBS" ${ARGN})
  phone_executable(${name} SOURCES ${A_SOURCES} ${A_UNPARSED_ARGUMENTS}
                   LIBS ${A_LIBS} port_testmain GTest::gtest GTest::gmock)
  set(hang_guard 900)
  if(NOT A_TIMEOUT OR A_TIMEOUT LESS hang_guard)
    set(A_TIMEOUT ${hang_guard})
  endif()
  set(cost)
  if(A_COST)
    set(cost COST ${A_COST})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES TIMEOUT ${A_TIMEOUT} ${cost}
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(A_RUN_WHOLE)
    # The time-out guards against a hang only: the cases' own bounds hold inside.
    add_test(NAME whole.${name} COMMAND ${name} --gtest_brief=1
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(whole.${name} PROPERTIES TIMEOUT 1800 LABELS whole)
  endif()
  # The cases are known only when ctest runs, so their costs are given then, after every
  # program of this folder has listed its cases.
  set(apply ${PHONE_ROOT}/cmake/apply_test_costs.cmake)
  get_property(includes DIRECTORY PROPERTY TEST_INCLUDE_FILES)
  list(REMOVE_ITEM includes ${apply})
  list(APPEND includes ${apply})
  set_property(DIRECTORY PROPERTY TEST_INCLUDE_FILES ${includes})
endfunction()

# ctest starts the costliest entries first; the costs of tests/test_costs.cmake order a run that
# has no timings of its own yet (a fresh tree), so that the long entries do not start last.
include(${PHONE_ROOT}/tests/test_costs.cmake)
function(phone_test_cost test out)
  list(FIND PHONE_TEST_COSTS ${test} at)
  set(cost "")
  if(at GREATER_EQUAL 0)
    math(EXPR at "${at} + 1")
    list(GET PHONE_TEST_COSTS ${at} cost)
  endif()
  set(${out} "${cost}" PARENT_SCOPE)
endfunction()

# phone_benchmark(NAME SOURCES... [LIBS ...]): Google Benchmark programs, built with the tree and
# run by scripts/bench, never by the test suite.
function(phone_benchmark name)
  if(NOT benchmark_FOUND)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  phone_executable(${name} SOURCES ${A_SOURCES} ${A_UNPARSED_ARGUMENTS}
                   LIBS ${A_LIBS} port_benchmain benchmark::benchmark)
endfunction()
