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

# vl_test(<target> SOURCES ... DEPS ... [DATABASE] [ENVIRONMENT var=value ...])
#   A GoogleTest executable (with the Qt-aware main of testsupport) whose cases are
#   registered one by one with CTest. DATABASE: the cases need the run's private
#   PostgreSQL cluster, started once per run by the vl_cluster fixture. ENVIRONMENT: set
#   for every case (a screen of another size, say).
function(vl_test target)
  cmake_parse_arguments(A "DATABASE" "" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_DEPS} vl_testmain GTest::gtest Qt6::Test)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  set(props)
  if(A_DATABASE)
    list(APPEND props FIXTURES_REQUIRED vl_cluster)
  endif()
  if(A_ENVIRONMENT)
    list(APPEND props ENVIRONMENT "${A_ENVIRONMENT}")
  endif()
  if(props)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30 PROPERTIES ${props})
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30)
  endif()
endfunction()

# vl_xvfb_test(<name> <target> <gtest filter>)
#   Runs the cases of the filter once more under Xvfb with the xcb platform, so that their
#   screenshots show the real window system; nothing when xvfb-run is not installed.
function(vl_xvfb_test name target filter)
  find_program(VL_XVFB_RUN xvfb-run)
  if(VL_XVFB_RUN)
    add_test(NAME ${name}
      COMMAND ${VL_XVFB_RUN} -a env QT_QPA_PLATFORM=xcb $<TARGET_FILE:${target}> --gtest_filter=${filter})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED vl_cluster RESOURCE_LOCK xvfb)
  endif()
endfunction()
