include(GoogleTest)
set(VL_TEST_CLUSTER_FILE ${PROJECT_BINARY_DIR}/testcluster.env)

# vl_library(<target> SOURCES ... DEPS ...)
#   One library per folder; headers are included by their path from the tree root.
function(vl_library target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${target} STATIC ${A_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_link_libraries(${target} PUBLIC ${A_DEPS})
endfunction()

# vl_test(<target> SOURCES ... DEPS ... [DATABASE])
#   A GoogleTest executable (with the Qt-aware main of testsupport) whose cases are
#   registered one by one with CTest. DATABASE: the cases need the run's private
#   PostgreSQL cluster, started once per run by the vl_cluster fixture.
function(vl_test target)
  cmake_parse_arguments(A "DATABASE" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_DEPS} vl_testmain GTest::gtest Qt6::Test)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(A_DATABASE)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30
      PROPERTIES FIXTURES_REQUIRED vl_cluster)
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30)
  endif()
endfunction()
