# torvik_add_test(NAME name SOURCES ... LIBS ... [LABELS ...] [COST seconds] [QT])
# One CTest entry per test executable. Label "threaded" marks tests that run the link worker;
# the ThreadSanitizer pass runs exactly those. QT switches on Qt's code generators. COST, about
# how long the test runs, lets a parallel run start the longest tests first. The widget
# tests' entry point (tests/support/qt_test_main.cpp) among the sources is compiled once, in the
# library torvik_qt_test_main, instead of once per test.
function(torvik_add_test)
  cmake_parse_arguments(T "QT" "NAME;COST" "SOURCES;LIBS;LABELS" ${ARGN})
  set(qt_main ${PROJECT_SOURCE_DIR}/tests/support/qt_test_main.cpp)
  if(qt_main IN_LIST T_SOURCES)
    list(REMOVE_ITEM T_SOURCES ${qt_main})
    list(PREPEND T_LIBS torvik_qt_test_main)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_QT)
    torvik_use_qt(${T_NAME})
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(env "QT_QPA_PLATFORM=offscreen" "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime"
          "TSAN_OPTIONS=ignore_noninstrumented_modules=1 halt_on_error=1"
          "UBSAN_OPTIONS=print_stacktrace=1 halt_on_error=1")
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "${env}" TIMEOUT 300)
  if(T_COST)
    set_tests_properties(${T_NAME} PROPERTIES COST ${T_COST})
  endif()
endfunction()

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/xdg-runtime)
file(CHMOD ${CMAKE_BINARY_DIR}/xdg-runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
