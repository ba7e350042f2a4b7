# How vantorel-cli is linked, in one place: the program and its benchmark
# floor (bench/cli_floor) both use it, so that the two differ in their own
# code and not in how they are linked.
#
# The C library stays shared, as Debian packages want. libstdc++ and libgcc
# are linked in statically because build scripts start the program once per
# file, so start-up is most of what it costs. Measured with GCC 12 on 2 cores
# (bench/process_bench, 205 alternating runs; callgrind): with the shared
# libstdc++ and libgcc_s, "vantorel-cli 11059200" took 1.64 times as long as
# linked this way (1.75 million user-space instructions against 0.16
# million, most of the difference resolving libstdc++'s symbols); with only
# libgcc_s shared, 1.05 times. scripts/sanitize.sh turns this off.
option(VANTOREL_STATIC_CLI
    "Link libstdc++ and libgcc into vantorel-cli statically (the C library stays shared)" ON)

# Links `target` the way vantorel-cli is linked.
function(vantorel_link_like_cli target)
    if(VANTOREL_STATIC_CLI AND CMAKE_SYSTEM_NAME STREQUAL "Linux"
       AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
    endif()
endfunction()
