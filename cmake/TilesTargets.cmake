# One library per subsystem folder: every .cpp in the folder, headers included as "folder/File.hpp".
function(tiles_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  tiles_warnings(${name})
endfunction()

# Cases that measure real time (sync, latency, event stamps): ctest runs each alone, after the
# rest, so a loaded machine's other tests cannot push them past their bounds.
set(TILES_REAL_TIME_CASES
  "/RealTime|^LatencyProbeRun[.]|^SdlInputTest[.]EventsKeepTheirOwnTime|^DevRunTest[.]FixtureRunsInStep")

# One GoogleTest executable per test folder; every .cpp in it; cases registered with ctest.
function(tiles_test name)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # The test environment is part of every test program, so it holds however the program is run
  # (ctest passes only the first of the ENVIRONMENT entries below).
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} tiles_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  tiles_warnings(${name})
  gtest_discover_tests(${name}
    # Not the source folder: a test finds its files from its own location, wherever it runs.
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS "${ARG_LABELS}"
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;TILES_TEST=1"
    DISCOVERY_TIMEOUT 60)
  # Read after the discovered cases, whose names it sees in ${name}_TESTS.
  set(serial ${CMAKE_CURRENT_BINARY_DIR}/${name}_serial.cmake)
  file(WRITE ${serial} "foreach(t IN LISTS ${name}_TESTS)\n"
    "  if(t MATCHES \"${TILES_REAL_TIME_CASES}\")\n"
    "    set_tests_properties(\"\${t}\" PROPERTIES RUN_SERIAL TRUE)\n"
    "  endif()\nendforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${serial})
endfunction()
