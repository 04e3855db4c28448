# ordelin_library(NAME DEPS ...)
#   The static library of one subsystem, built from every .cc file in the
#   calling folder (and its subfolders) except the *_test.cc files. Headers are included as
#   "NAME/header.h" from src/. The *_test.cc files make one GoogleTest executable,
#   NAME_tests, linked against the library; ctest runs each of its tests as a process of its
#   own. One program per library rather than per file: under the sanitizers each link takes
#   seconds, and over a hundred of them were a quarter of the test build.
function(ordelin_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cc)
  set(lib_sources ${all_sources})
  if(test_sources)
    list(REMOVE_ITEM lib_sources ${test_sources})
  endif()
  add_library(ordelin_${name} STATIC ${lib_sources})
  add_library(ordelin::${name} ALIAS ordelin_${name})
  target_include_directories(ordelin_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(ordelin_${name} PUBLIC ${ARG_DEPS})
  if(ORDELIN_TESTS AND test_sources)
    set(test_target ${name}_tests)
    add_executable(${test_target} ${test_sources})
    # Most of a test file's build is code the compiler makes again in every file (the assertion
    # templates, the standard types); compiled eight files at a time it is made once per batch.
    set_target_properties(${test_target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_link_libraries(${test_target} PRIVATE ordelin::${name} ${ARG_TEST_DEPS}
                          GTest::gtest GTest::gtest_main GTest::gmock)
    gtest_discover_tests(${test_target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 900)
  endif()
endfunction()
