# Small helpers so that a folder's CMakeLists.txt stays a few lines long.
#
# orvane_library(NAME DIR <folder> | DIRS <folder>... [QT] [LIBS ...])
#   A static library from every .cpp under <folder> (recursively); DIRS makes one
#   library of several folders whose code depends on each other. QT turns on
#   automoc/autorcc/autouic for it. The repository's shared/ and Sysloom/ folders
#   are include roots, so headers are included as "foundation/String.h",
#   "platform/Folders.h", "model/items/Item.h".
#
# orvane_test_suite(NAME DIR <folder> [QT] [LIBS ...])
#   One GoogleTest executable from every .cpp under <folder>, with the shared test
#   main (which gives every test process its own sandbox folder); each test case
#   is registered with ctest separately.

set(ORVANE_INCLUDE_ROOTS
  ${CMAKE_SOURCE_DIR}/shared
  ${CMAKE_SOURCE_DIR}/Sysloom
  ${CMAKE_SOURCE_DIR}
)

function(orvane_library name)
  cmake_parse_arguments(ARG "QT" "DIR" "DIRS;LIBS" ${ARGN})
  set(sources)
  set(compiled)
  foreach(dir ${ARG_DIR} ${ARG_DIRS})
    get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc ${dir}/*.ui)
    file(GLOB_RECURSE found_cpp CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${found})
    list(APPEND compiled ${found_cpp})
  endforeach()
  if(NOT compiled)
    # A folder that holds no code yet still gives a target others can link.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${ORVANE_INCLUDE_ROOTS})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${ORVANE_INCLUDE_ROOTS})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON AUTOUIC ON)
  endif()
endfunction()

include(GoogleTest)

function(orvane_test_suite name)
  cmake_parse_arguments(ARG "QT" "DIR" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h ${ARG_DIR}/*.qrc)
  file(GLOB_RECURSE compiled CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT compiled)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE orvane_test_support ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON AUTOUIC ON)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TEST_PREFIX "${name}.")
endfunction()
