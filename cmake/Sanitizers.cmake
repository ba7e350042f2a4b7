# Sanitizers for the builds that look for undefined behaviour and memory
# errors (the sanitize and fuzz presets). They are added to every target's
# own flags, so that a user's CMAKE_CXX_FLAGS stay theirs; the fuzz build
# instruments the code the fuzzers reach as well, and vantorel_add_fuzzer
# links libFuzzer's driver into the fuzzers alone.
set(VANTOREL_SANITIZERS "" CACHE STRING
    "Sanitizers for every target, comma-separated (address,undefined); empty for none")

if(VANTOREL_SANITIZERS)
    add_compile_options(-fsanitize=${VANTOREL_SANITIZERS} -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${VANTOREL_SANITIZERS})
endif()
if(VANTOREL_BUILD_FUZZERS)
    if(NOT VANTOREL_SANITIZERS)
        message(FATAL_ERROR "VANTOREL_BUILD_FUZZERS needs VANTOREL_SANITIZERS (the fuzz preset sets them)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# The standard library's own checks of every index and iterator (an
# out-of-range operator[] on a std::array or a string_view aborts): in the
# builds that run the tests, where a read past an array's end may otherwise
# give the right text by chance and pass.
option(VANTOREL_CHECKED_STL "Check indices and iterators in the standard library" OFF)
if(VANTOREL_CHECKED_STL)
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()
