# CMake generated Testfile for 
# Source directory: /work/main/tests
# Build directory: /work/main/build/tests
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
add_test(test_engine_base "/work/main/build/tests/test_engine_base" "--gtest_brief=1")
set_tests_properties(test_engine_base PROPERTIES  LABELS "unit" TIMEOUT "600" _BACKTRACE_TRIPLES "/work/main/cmake/Plaza.cmake;51;add_test;/work/main/tests/CMakeLists.txt;2;plaza_test;/work/main/tests/CMakeLists.txt;0;")
subdirs("fuzz")
