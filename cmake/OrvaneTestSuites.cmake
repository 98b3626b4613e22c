# Run after a test executable is linked (cmake -P): lists its tests and writes the
# ctest file that registers them. Each suite (fixture) becomes one ctest entry that
# runs its cases in one process, each case in a fresh sandbox folder (the test main
# sees to that); suites matching ISOLATED get one process per case. Suites whose
# name ends in "Child" hold the halves of tests that a test runs in a process of its
# own: they are not tests by themselves and are not registered.
#
# Inputs: EXE (the test program), PREFIX (of every test name), OUT (the ctest file),
# ISOLATED (a regular expression of suite names, may be empty), WORKDIR, SEED.
#
# One more entry runs the whole program in one process with its tests shuffled
# (the seed is SEED), so that no test passes only because of what ran before it
# or fails because of what an earlier test left behind. Isolated suites are left
# out of it: each of their cases needs a process of its own (it makes the
# program's own application object, of which a process has one).

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen "${EXE}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 60)
if(NOT result EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "Listing the tests of ${EXE} failed (${result}):\n${listing}\n${errors}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(script "")
set(registered 0)
set(suite "")
set(isolated_suites "")
set(shared_suites 0)
# One test on its own is skipped when it says so. A whole run is not: ctest
# would report a run whose output shows one skipped test as skipped even when
# others failed.
set(skip_property "\n  SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
function(orvane_add_entry name filter extra)
  string(APPEND script
    "add_test([==[${PREFIX}${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${PREFIX}${name}]==] PROPERTIES\n"
    "  ENVIRONMENT QT_QPA_PLATFORM=offscreen WORKING_DIRECTORY [==[${WORKDIR}]==]${extra})\n")
  math(EXPR registered "${registered} + 1")
  set(script "${script}" PARENT_SCOPE)
  set(registered ${registered} PARENT_SCOPE)
endfunction()

foreach(line IN LISTS lines)
  string(REGEX REPLACE " *#.*$" "" line "${line}")
  if(line STREQUAL "" OR line MATCHES "^(Running main|\\[)")
    continue()
  endif()
  if(NOT line MATCHES "^ ")
    string(REGEX REPLACE "\\.$" "" suite "${line}")
    set(suite_listed FALSE)
    continue()
  endif()
  string(STRIP "${line}" case)
  if(suite MATCHES "Child$" OR case MATCHES "^DISABLED_" OR suite MATCHES "^DISABLED_")
    continue()
  endif()
  if(NOT ISOLATED STREQUAL "" AND suite MATCHES "${ISOLATED}")
    orvane_add_entry("${suite}.${case}" "${suite}.${case}" "${skip_property}")
    list(APPEND isolated_suites "${suite}.*")
  elseif(NOT suite_listed)
    orvane_add_entry("${suite}" "${suite}.*" "")
    set(suite_listed TRUE)
    math(EXPR shared_suites "${shared_suites} + 1")
  endif()
endforeach()

if(registered EQUAL 0)
  message(FATAL_ERROR "${EXE} lists no tests")
endif()
list(REMOVE_DUPLICATES isolated_suites)
list(JOIN isolated_suites ":" isolated_filter)
if(shared_suites GREATER 0)
  string(APPEND script
    "add_test([==[${PREFIX}WholeShuffled]==] [==[${EXE}]==] [==[--gtest_filter=-*Child.*:${isolated_filter}]==]"
    " --gtest_shuffle [==[--gtest_random_seed=${SEED}]==])\n"
    "set_tests_properties([==[${PREFIX}WholeShuffled]==] PROPERTIES\n"
    "  ENVIRONMENT QT_QPA_PLATFORM=offscreen WORKING_DIRECTORY [==[${WORKDIR}]==])\n")
endif()
file(WRITE "${OUT}" "${script}")
