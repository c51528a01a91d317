# Run after a test executable is linked: writes CTEST_FILE with one CTest test per GoogleTest
# suite of EXECUTABLE. A suite runs in one process, so the suite's cases share the process's
# start (loading Qt and the web engine costs more than most cases) and its web engine.
#   cmake -D EXECUTABLE=... -D CTEST_FILE=... -D LABEL=... -P AddSuiteTests.cmake

set(environment "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu")

execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
  TIMEOUT 60 OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
  # Suite lines start in the first column and end in a dot, maybe followed by a comment
  # naming a type parameter; case lines are indented.
  if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "^DISABLED_")
      continue()
    endif()
    string(APPEND script
      "add_test([==[${suite}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES LABELS [==[${LABEL}]==] ENVIRONMENT [==[${environment}]==])\n")
  endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
