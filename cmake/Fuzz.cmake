# Fuzz.cmake -- PIPWOLD_FUZZ (clang only): every tests/fuzz/fuzz_NAME.cpp becomes the libFuzzer
# target fuzz_NAME, linked against the game library built with ASan and UBSan, and a ctest test
# fuzz_replay_NAME runs it once over tests/fuzz/corpus/NAME and tests/fuzz/regressions/NAME.
option(PIPWOLD_FUZZ "Build the libFuzzer targets of tests/fuzz (needs clang)" OFF)
if(PIPWOLD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "PIPWOLD_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(PIPWOLD_FUZZ_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(pipwold_game PUBLIC ${PIPWOLD_FUZZ_FLAGS} -fsanitize=fuzzer-no-link)
  target_link_options(pipwold_game PUBLIC ${PIPWOLD_FUZZ_FLAGS})

  set(PIPWOLD_FUZZ_DIR ${CMAKE_SOURCE_DIR}/tests/fuzz)
  file(GLOB PIPWOLD_FUZZ_SUPPORT CONFIGURE_DEPENDS ${PIPWOLD_FUZZ_DIR}/support/*.cpp)
  add_library(pipwold_fuzz_support STATIC ${PIPWOLD_FUZZ_SUPPORT}
    ${CMAKE_SOURCE_DIR}/tests/support/allegro_signals.cpp)
  target_include_directories(pipwold_fuzz_support PUBLIC ${PIPWOLD_FUZZ_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(pipwold_fuzz_support PUBLIC pipwold_game)

  enable_testing()
  add_custom_target(fuzz_targets)
  file(GLOB PIPWOLD_FUZZ_TARGETS CONFIGURE_DEPENDS ${PIPWOLD_FUZZ_DIR}/fuzz_*.cpp)
  foreach(source ${PIPWOLD_FUZZ_TARGETS})
    get_filename_component(target ${source} NAME_WE)
    string(REGEX REPLACE "^fuzz_" "" name ${target})
    add_executable(${target} ${source})
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${target} PRIVATE pipwold_fuzz_support)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    add_dependencies(fuzz_targets ${target})
    # Each committed input once, no mutation; a crash, leak or timeout fails the test.
    # A target without past crashes has no regressions folder yet.
    set(inputs ${PIPWOLD_FUZZ_DIR}/corpus/${name})
    if(EXISTS ${PIPWOLD_FUZZ_DIR}/regressions/${name})
      list(APPEND inputs ${PIPWOLD_FUZZ_DIR}/regressions/${name})
    endif()
    add_test(NAME fuzz_replay_${name}
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
        $<TARGET_FILE:${target}> -runs=0 -timeout=20 -rss_limit_mb=2048 ${inputs}
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(fuzz_replay_${name} PROPERTIES TIMEOUT 600)
  endforeach()
endif()
