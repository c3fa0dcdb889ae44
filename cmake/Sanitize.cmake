# Sanitize.cmake -- PIPWOLD_SANITIZE: the game and its tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, stopping at the first report (tools/test.sh runs the unit tests so).
option(PIPWOLD_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(PIPWOLD_SANITIZE)
  set(PIPWOLD_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(pipwold_game PUBLIC ${PIPWOLD_SANITIZE_FLAGS})
  target_link_options(pipwold_game PUBLIC ${PIPWOLD_SANITIZE_FLAGS})

  # Deliberate faults after Allegro has started: each must come out as a sanitizer report.
  enable_testing()
  add_executable(sanitizer_probe tests/sanitize/sanitizer_probe.cpp tests/support/allegro_signals.cpp)
  target_include_directories(sanitizer_probe PRIVATE tests)
  target_link_libraries(sanitizer_probe PRIVATE pipwold_game)
  function(pipwold_sanitizer_probe fault report)
    add_test(NAME sanitizer_reports_${fault} COMMAND sanitizer_probe ${fault})
    set_tests_properties(sanitizer_reports_${fault} PROPERTIES PASS_REGULAR_EXPRESSION "${report}"
      ENVIRONMENT "ASAN_OPTIONS=handle_abort=1:handle_sigill=1")
  endfunction()
  pipwold_sanitizer_probe(overflow "AddressSanitizer: heap-buffer-overflow")
  pipwold_sanitizer_probe(segv "AddressSanitizer: SEGV")
  pipwold_sanitizer_probe(shift "runtime error: shift exponent")
  pipwold_sanitizer_probe(trap "AddressSanitizer: ILL")
  pipwold_sanitizer_probe(abort "AddressSanitizer: ABRT")

  # The X server killed under the sanitized game, at 20 moments: status 1, never a report.
  add_test(NAME sanitizer_x_server_killed
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/run_x_death.sh ${CMAKE_BINARY_DIR} 20)
  set_tests_properties(sanitizer_x_server_killed PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
endif()

# PIPWOLD_TSAN: the game built with ThreadSanitizer (tools/test.sh runs the headless replays and a
# start-up in Xvfb under it; libpulse, which is not instrumented, is suppressed by library in
# tests/sanitize/tsan.supp).
option(PIPWOLD_TSAN "Build with ThreadSanitizer" OFF)
if(PIPWOLD_TSAN)
  if(PIPWOLD_SANITIZE)
    message(FATAL_ERROR "PIPWOLD_TSAN and PIPWOLD_SANITIZE are separate builds")
  endif()
  set(PIPWOLD_TSAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
  target_compile_options(pipwold_game PUBLIC ${PIPWOLD_TSAN_FLAGS})
  target_link_options(pipwold_game PUBLIC ${PIPWOLD_TSAN_FLAGS})
endif()
