# Run after a test executable is linked: writes CTEST_FILE with one CTest test per SUITES
# GoogleTest suites of EXECUTABLE, in the order it lists them. A process's start (loading Qt
# and the web engine, about half a CPU second) costs more than most suites, so neighbouring
# suites share one; each CTest test is named after its suites, joined by "+".
#   cmake -D EXECUTABLE=... -D CTEST_FILE=... -D LABEL=... [-D SUITES=n] -P AddSuiteTests.cmake

set(environment "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu")

execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
  TIMEOUT 60 OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
if(NOT SUITES OR SUITES LESS 1)
  set(SUITES 1)
endif()

set(script "")
set(names "")
set(filter "")
set(count 0)
macro(add_suites_test)
  if(count GREATER 0)
    string(APPEND script
      "add_test([==[${names}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${names}]==] PROPERTIES LABELS [==[${LABEL}]==] ENVIRONMENT [==[${environment}]==])\n")
  endif()
  set(names "")
  set(filter "")
  set(count 0)
endmacro()
foreach(line IN LISTS lines)
  # Suite lines start in the first column and end in a dot, maybe followed by a comment
  # naming a type parameter; case lines are indented.
  if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "^DISABLED_")
      continue()
    endif()
    if(count GREATER 0)
      string(APPEND names "+")
      string(APPEND filter ":")
    endif()
    string(APPEND names "${suite}")
    string(APPEND filter "${suite}.*")
    math(EXPR count "${count} + 1")
    if(count EQUAL SUITES)
      add_suites_test()
    endif()
  endif()
endforeach()
add_suites_test()
file(WRITE "${CTEST_FILE}" "${script}")
