# Helpers shared by every directory of the project.

set(PLAZA_WARNINGS -Wall -Wextra)
if(PLAZA_WERROR)
  list(APPEND PLAZA_WARNINGS -Werror)
endif()

# Code of the static libraries that make libplaza.so: hidden symbols unless marked for export
# (JNIEXPORT, PLAZA_EXPORT), and no interposition, so calls between functions of the core
# bind directly and inline across translation units as in a static build.
set(PLAZA_LIBRARY_CODEGEN -fvisibility=hidden -fvisibility-inlines-hidden -fno-semantic-interposition)

# plaza_library(<name> DIRS <dir>... [DEPS <target>...] [PUBLIC_DEPS <target>...])
# A static library of every .cpp directly inside the given directories.
function(plaza_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;PUBLIC_DEPS" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/Classes ${PROJECT_SOURCE_DIR}/platform)
    target_compile_options(${name} PRIVATE ${PLAZA_WARNINGS} ${PLAZA_LIBRARY_CODEGEN})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} ${ARG_DEPS} Threads::Threads)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/Classes ${PROJECT_SOURCE_DIR}/platform)
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_DEPS} ${ARG_DEPS} Threads::Threads)
  endif()
endfunction()

# plaza_test(<name> DIRS <dir>... [DEPS <target>...] [LABELS <label>...])
# One GoogleTest binary of every .cpp directly inside the given test directories.
# Labels: "unit" (default), "threaded" (also run under TSan), "integration", "jni".
function(plaza_test name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;LABELS" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${PLAZA_WARNINGS})
  target_compile_definitions(${name} PRIVATE
    PLAZA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PLAZA_ART_DIR="${PLAZA_ART_DIR}"
    PLAZA_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  add_dependencies(${name} plaza_resources)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  if(PLAZA_SANITIZE MATCHES "undefined")
    # Test assertions take their arguments by reference, also fields of packed wire records;
    # the alignment check stays on for the code under test.
    target_compile_options(${name} PRIVATE -fno-sanitize=alignment)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 600
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp"
    ENVIRONMENT_MODIFICATION "TSAN_OPTIONS=string_append: suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp")
  set_property(GLOBAL APPEND PROPERTY PLAZA_TEST_TARGETS ${name})
  if("threaded" IN_LIST ARG_LABELS)
    set_property(GLOBAL APPEND PROPERTY PLAZA_THREADED_TEST_TARGETS ${name})
  endif()
endfunction()

# plaza_fuzz(<name> SOURCES <file>... DEPS <target>...): a libFuzzer target, built only with PLAZA_FUZZ.
function(plaza_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT PLAZA_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${PLAZA_WARNINGS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY PLAZA_FUZZ_TARGETS ${name})
endfunction()

# plaza_bench(<name> SOURCES <file>... DEPS <target>...): a Google Benchmark binary.
function(plaza_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${PLAZA_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY PLAZA_BENCH_TARGETS ${name})
endfunction()
