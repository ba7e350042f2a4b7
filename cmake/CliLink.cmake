# How vantorel-cli is linked, in one place: the program and its benchmark
# floor (bench/cli_floor) both use it, so that the two differ in their own
# code and not in how they are linked.
#
# The C library stays shared, as Debian packages want. libstdc++ and libgcc
# are linked in statically because build scripts start the program once per
# file, so start-up is most of what it costs. Measured with GCC 12 on 2 cores
# (callgrind; bench/process_bench, 205 alternating runs, floor linked alike):
# a "vantorel-cli 11059200" run took 2.0 million user-space instructions and
# 1.89 to 1.95 times the floor's wall time with the shared libstdc++, against
# 0.36 million and 1.49 to 1.59 times with the runtime linked in; a C++
# program that only builds a std::string and prints it, 1.61 times shared
# against 1.04 times linked in. scripts/sanitize.sh turns this off.
option(VANTOREL_STATIC_CLI
    "Link libstdc++ and libgcc into vantorel-cli statically (the C library stays shared)" ON)

# Links `target` the way vantorel-cli is linked.
function(vantorel_link_like_cli target)
    if(VANTOREL_STATIC_CLI AND CMAKE_SYSTEM_NAME STREQUAL "Linux"
       AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
    endif()
endfunction()
