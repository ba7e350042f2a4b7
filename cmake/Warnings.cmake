# Warnings are set per target so that third-party code (Qt's generated
# sources, GoogleTest macros) is not forced through our flags by a global
# setting. VANTOREL_WERROR turns them into errors; CI builds set it.
option(VANTOREL_WERROR "Treat compiler warnings as errors" OFF)

function(vantorel_set_warnings target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE
            -Wall -Wextra -Wpedantic -Wconversion -Wshadow)
        if(VANTOREL_WERROR)
            target_compile_options(${target} PRIVATE -Werror)
        endif()
    elseif(MSVC)
        target_compile_options(${target} PRIVATE /W4 /utf-8)
        if(VANTOREL_WERROR)
            target_compile_options(${target} PRIVATE /WX)
        endif()
    endif()
endfunction()
