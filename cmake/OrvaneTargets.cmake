# Small helpers so that a folder's CMakeLists.txt stays a few lines long.
#
# orvane_library(NAME DIR <folder> | DIRS <folder>... [QT] [LIBS ...])
#   A static library from every .cpp under <folder> (recursively); DIRS makes one
#   library of several folders whose code depends on each other. QT turns on
#   the Qt code generators it needs (orvane_qt_generators). Headers are included
#   from the shared/ and Sysloom/ roots ("foundation/String.h",
#   "platform/Folders.h", "model/items/Item.h"), but a library sees only its
#   own folders and those of the libraries it links (LIBS), never a whole root:
#   each library has an include folder of its own in the build tree,
#   build/include/<NAME>, holding a link to each of its folders under the name it
#   is included by (model/items -> the source folder Sysloom/model/items). A
#   header of a layer above is not found.
#
# orvane_test_suite(NAME DIR <folder> [QT] [ISOLATED <regex>] [LIBS ...])
#   One GoogleTest executable from every .cpp under <folder>, with the shared test
#   main (which gives every test its own sandbox folder). Each suite (fixture) is
#   one ctest entry, its cases run in one process; suites whose names match
#   ISOLATED run each case in a process of its own. Suites named "...Child" hold
#   the halves of tests that run in a second process and are not registered.

set(ORVANE_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

option(ORVANE_PCH "Precompile the standard, Qt and GoogleTest headers" ON)
option(ORVANE_UNITY "Compile the sources of each library and test program in batches" ON)
set(ORVANE_UNITY_MAX_BATCH 32 CACHE STRING "Most sources in one batch of the unity build (0: a batch per target)")
# A source compiled on its own is inlined more deeply than in a batch, and GCC 12
# then reports copies out of bounds, overlapping or too long, and unset values,
# inside libstdc++'s std::string (operator+, substr) that cannot happen. Those
# checks are left to the batched build, where they stay quiet and still catch
# real faults.
if(NOT ORVANE_UNITY)
  add_compile_options("$<$<CXX_COMPILER_ID:GNU>:-Wno-array-bounds;-Wno-restrict;-Wno-stringop-overflow;-Wno-stringop-overread;-Wno-maybe-uninitialized>")
endif()
set(ORVANE_SHUFFLE_SEED 1 CACHE STRING "Seed of the order in which each test program's whole, shuffled run takes its tests")

# Unity build: the sources of a target are compiled a batch at a time, each batch
# as one file, so the headers are read and their templates made once per batch.
# A target's sources are split into batches of about equal size, at most
# ORVANE_UNITY_MAX_BATCH each: a batch of 32 takes half the time of four batches
# of 8 (the same inline code and templates are compiled once instead of four
# times), one batch of a whole 113-source library still 15% less than four of 28,
# but a change to one source then recompiles the whole target.
# Two sources of one target then must not define the same name in an anonymous
# namespace (or as static); a source that does is kept out of the batches in its
# folder's CMakeLists.txt:
#   set_source_files_properties(X.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# Test programs are compiled for checking, not for speed: -Og in the optimised
# builds takes a third less time than -O2 and debugs better; the code under test
# keeps the build type's optimisation.
function(orvane_test_compile_options target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-Og>)
endfunction()

# GCC takes every source of a batch but the batch file for a header, and warns
# when a class there derives from one in an anonymous namespace (a test fixture
# and its TEST_F cases): a header's class is seen by several files, a source's
# is not, so the warning is off for batched targets.
function(orvane_unity target)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  set(batch ${ORVANE_UNITY_MAX_BATCH})
  if(batch GREATER 0 AND count GREATER batch)
    math(EXPR batches "(${count} + ${batch} - 1) / ${batch}")
    math(EXPR batch "(${count} + ${batches} - 1) / ${batches}")
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${ORVANE_UNITY}
    UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${batch})
  if(ORVANE_UNITY)
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# orvane_main_of(<program> <namespace> <library>...)
#   A program whose main is <namespace>::Main(argc, argv) in the libraries it
#   links. Programs of one or two sources each (benchmarks, fuzz replays) keep
#   their code in one library compiled in unity batches, which reads the headers
#   they share once a batch; each program then compiles a main of two lines
#   instead of its sources with every header they read.
function(orvane_main_of program namespace)
  set(main ${CMAKE_CURRENT_BINARY_DIR}/mains/${program}.cpp)
  file(CONFIGURE OUTPUT ${main} CONTENT
"// Made by cmake/OrvaneTargets.cmake (orvane_main_of): ${program} runs ${namespace}::Main.
namespace ${namespace} {
int Main(int argc, char** argv);
}

int main(int argc, char** argv)
{
    return ${namespace}::Main(argc, argv);
}
")
  add_executable(${program} ${main})
  target_link_libraries(${program} PRIVATE ${ARGN})
endfunction()

# Qt's code generators for a target of Qt code, each only where it has work:
# moc where a file declares Q_OBJECT, Q_GADGET or Q_NAMESPACE, rcc where there is
# a .qrc, uic where there is a .ui. A generator that runs scans every file of the
# target and adds a unit of its own to compile (mocs_compilation.cpp, with the
# precompiled header) even when it finds nothing. The files are read when CMake
# runs: the first Q_OBJECT of a target that had none needs CMake to run again
# (a new file does that; else touch the folder's CMakeLists.txt), or the link
# misses the class's "vtable".
#
# Each X.cpp whose X.h declares Q_OBJECT (Q_GADGET, Q_NAMESPACE) ends with
# #include "moc_X.cpp": the class's moc output is then compiled in the source's
# unity batch, where its headers are already read, and mocs_compilation.cpp stays
# empty; compiled on its own it read every header of the target again. A class
# whose source does not include its moc output still works (it goes into
# mocs_compilation.cpp).
#
# moc reads every header that a header includes, to know the macros; CMake hands
# it the compiler's own include folders and Qt's, so it reads the whole standard
# library and Qt's headers for each class. moc knows Qt's own macros (Q_OBJECT,
# Q_PROPERTY, signals, slots) without them; the project's headers are all it
# needs. Through a wrapper that leaves out those folders it runs in a third of
# the time (a header it cannot find it passes over) and writes the same code,
# but for Qt's hints to include a header (Q_MOC_INCLUDE, e.g. QTextCursor's
# for a QTextEdit) that only a class using that type in its own properties or
# signals needs; such a class includes the type's header itself.
function(orvane_moc_wrapper out)
  set(wrapper ${CMAKE_BINARY_DIR}/orvane-moc)
  set(${out} ${wrapper} PARENT_SCOPE)
  get_property(made GLOBAL PROPERTY ORVANE_MOC_WRAPPER)
  if(made)
    return()
  endif()
  set_property(GLOBAL PROPERTY ORVANE_MOC_WRAPPER ON)
  get_target_property(moc Qt6::moc LOCATION)
  set(patterns)
  foreach(dir ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    list(APPEND patterns "'-I${dir}'")
  endforeach()
  if(QT6_INSTALL_PREFIX AND QT6_INSTALL_HEADERS AND QT6_INSTALL_ARCHDATA)
    foreach(dir ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_HEADERS} ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_ARCHDATA}/mkspecs)
      list(APPEND patterns "'-I${dir}'" "'-I${dir}/'*")
    endforeach()
  endif()
  list(JOIN patterns "|" patterns)
  string(CONCAT content "#!/bin/sh\n"
    "# Made by cmake/OrvaneTargets.cmake: moc without the compiler's and Qt's include folders.\n"
    "for arg do\n"
    "  shift\n"
    "  case \"$arg\" in ${patterns}) continue ;; esac\n"
    "  set -- \"$@\" \"$arg\"\n"
    "done\n"
    "exec '${moc}' \"$@\"\n")
  set(old "")
  if(EXISTS ${wrapper})
    file(READ ${wrapper} old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE ${wrapper} "${content}")
  endif()
  file(CHMOD ${wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()

function(orvane_qt_generators target)
  set(moc OFF)
  set(rcc OFF)
  set(uic OFF)
  foreach(file ${ARGN})
    if(file MATCHES "\\.qrc$")
      set(rcc ON)
    elseif(file MATCHES "\\.ui$")
      set(uic ON)
    elseif(NOT moc AND file MATCHES "\\.(h|cpp)$")
      file(STRINGS ${file} declared REGEX "Q_(OBJECT|GADGET|NAMESPACE)" LIMIT_COUNT 1)
      if(declared)
        set(moc ON)
      endif()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC ${moc} AUTORCC ${rcc} AUTOUIC ${uic})
  if(moc)
    orvane_moc_wrapper(wrapper)
    set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
    # Empty while every class's source includes its moc output (see above); then
    # loading the precompiled header was all its compile did.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# Gives the target the precompiled header cmake/pch/<kind>.h (Std, Qt, Test or
# QtTest). The first target of a kind compiles it, later ones of the same kind
# (same compile options) reuse it. GCC takes a precompiled header when every
# macro defined for it is defined alike for the target, which may define more:
# the Qt libraries all link the same Qt modules, and the Qt test programs share
# one compiled by a target of their own with the fewest macros (the Qt modules
# every Qt test program links, and GoogleTest's). Clang refuses a macro set that
# differs at all, so there each Qt target compiles its own.
function(orvane_precompile target kind)
  if(NOT ORVANE_PCH)
    return()
  endif()
  if(kind STREQUAL "QtTest" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    if(NOT TARGET orvane_qt_test_pch)
      add_library(orvane_qt_test_pch STATIC ${ORVANE_CMAKE_DIR}/pch/QtTestDonor.cpp)
      target_link_libraries(orvane_qt_test_pch PRIVATE orvane_test_support
        Qt6::Widgets Qt6::PrintSupport Qt6::Test)
      orvane_test_compile_options(orvane_qt_test_pch)
      target_precompile_headers(orvane_qt_test_pch PRIVATE ${ORVANE_CMAKE_DIR}/pch/QtTest.h)
    endif()
    target_precompile_headers(${target} REUSE_FROM orvane_qt_test_pch)
    return()
  endif()
  get_property(donor GLOBAL PROPERTY ORVANE_PCH_${kind})
  if(donor AND (NOT kind MATCHES "Qt" OR CMAKE_CXX_COMPILER_ID STREQUAL "GNU"))
    target_precompile_headers(${target} REUSE_FROM ${donor})
  else()
    target_precompile_headers(${target} PRIVATE ${ORVANE_CMAKE_DIR}/pch/${kind}.h)
    set_property(GLOBAL PROPERTY ORVANE_PCH_${kind} ${target})
  endif()
endfunction()

# The roots that include names start from; a folder under none of them is
# included by its path from the top of the repository.
set(ORVANE_NAME_ROOTS ${CMAKE_SOURCE_DIR}/shared ${CMAKE_SOURCE_DIR}/Sysloom)

# Makes build/include/<name>/<include name of dir> a link to dir and gives the
# include folder in `out`.
function(orvane_include_folder name out)
  set(folder ${CMAKE_BINARY_DIR}/include/${name})
  file(REMOVE_RECURSE ${folder})
  foreach(dir ${ARGN})
    file(RELATIVE_PATH spelling ${CMAKE_SOURCE_DIR} ${dir})
    foreach(root ${ORVANE_NAME_ROOTS})
      string(FIND "${dir}/" "${root}/" at)
      if(at EQUAL 0)
        file(RELATIVE_PATH spelling ${root} ${dir})
      endif()
    endforeach()
    get_filename_component(parent ${folder}/${spelling} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${dir} ${folder}/${spelling} SYMBOLIC)
  endforeach()
  set(${out} ${folder} PARENT_SCOPE)
endfunction()

# Removes from the list named by `var` the files of the folders below `dir`
# that have a CMakeLists.txt of their own: each such folder is a target of its own.
function(orvane_drop_nested dir var)
  file(GLOB_RECURSE nested CONFIGURE_DEPENDS ${dir}/*/CMakeLists.txt)
  set(kept ${${var}})
  foreach(list_file ${nested})
    get_filename_component(nested_dir ${list_file} DIRECTORY)
    set(remaining)
    foreach(file ${kept})
      string(FIND "${file}" "${nested_dir}/" at)
      if(NOT at EQUAL 0)
        list(APPEND remaining ${file})
      endif()
    endforeach()
    set(kept ${remaining})
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()

function(orvane_library name)
  cmake_parse_arguments(ARG "QT" "DIR" "DIRS;LIBS" ${ARGN})
  set(sources)
  set(compiled)
  set(dirs)
  foreach(dir ${ARG_DIR} ${ARG_DIRS})
    get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND dirs ${dir})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc ${dir}/*.ui)
    file(GLOB_RECURSE found_cpp CONFIGURE_DEPENDS ${dir}/*.cpp)
    orvane_drop_nested(${dir} found)
    orvane_drop_nested(${dir} found_cpp)
    list(APPEND sources ${found})
    list(APPEND compiled ${found_cpp})
  endforeach()
  orvane_include_folder(${name} include_folder ${dirs})
  if(NOT compiled)
    # A folder that holds no code yet still gives a target others can link.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${include_folder})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${include_folder})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  if(ARG_QT)
    orvane_qt_generators(${name} ${sources})
    orvane_precompile(${name} Qt)
  else()
    orvane_precompile(${name} Std)
  endif()
  orvane_unity(${name})
endfunction()

function(orvane_test_suite name)
  cmake_parse_arguments(ARG "QT" "DIR;ISOLATED" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h ${ARG_DIR}/*.qrc)
  file(GLOB_RECURSE compiled CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  orvane_drop_nested(${ARG_DIR} sources)
  orvane_drop_nested(${ARG_DIR} compiled)
  if(NOT compiled)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE orvane_test_support ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(ARG_QT)
    orvane_qt_generators(${name} ${sources})
    orvane_precompile(${name} QtTest)
  else()
    orvane_precompile(${name} Test)
  endif()
  orvane_unity(${name})
  orvane_test_compile_options(${name})
  # The tests are listed once the program is linked; ctest reads the list it writes.
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${name}> -D PREFIX=${name}.
      -D OUT=${list_file} -D ISOLATED=${ARG_ISOLATED} -D WORKDIR=${CMAKE_CURRENT_BINARY_DIR}
      -D SEED=${ORVANE_SHUFFLE_SEED}
      -P ${ORVANE_CMAKE_DIR}/OrvaneTestSuites.cmake
    BYPRODUCTS ${list_file}
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS [==[${list_file}]==])\n"
    "  include([==[${list_file}]==])\n"
    "else()\n"
    "  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# A target that copies a folder of data into the build, again only when one of
# its files changed (a copy on every build costs each start of the program).
function(orvane_copy_folder name from to comment)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${from}/*)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.copied)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${from} ${to}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${files}
    COMMENT "${comment}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${stamp})
endfunction()
