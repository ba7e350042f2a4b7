# The project's repeated target blocks, one helper each.

# vantorel_add_library(NAME SOURCE...): the static library vantorel_NAME,
# known to the rest of the build as vantorel::NAME, with its folder as its
# public include directory, C++20 and the project's warnings.
function(vantorel_add_library name)
    add_library(vantorel_${name} STATIC ${ARGN})
    add_library(vantorel::${name} ALIAS vantorel_${name})
    target_include_directories(vantorel_${name} PUBLIC
        $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>)
    target_compile_features(vantorel_${name} PUBLIC cxx_std_20)
    vantorel_set_warnings(vantorel_${name})
endfunction()

# vantorel_add_gtest(NAME SOURCES source... LIBRARIES library...): a
# GoogleTest program whose tests CTest discovers one by one, labelled with
# the program's name so that a run can select one program's tests.
function(vantorel_add_gtest name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gtest_main)
    vantorel_set_warnings(${name})
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS ${name})
endfunction()

# vantorel_add_fuzzer(NAME SOURCES source... LIBRARIES library...): a
# libFuzzer target; the sanitizers come from VANTOREL_SANITIZERS
# (cmake/Sanitizers.cmake), which instruments the libraries it links too.
function(vantorel_add_fuzzer name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    vantorel_set_warnings(${name})
endfunction()
