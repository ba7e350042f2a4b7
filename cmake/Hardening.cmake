# The distribution's hardening flags, for the builds that users run (the run,
# test and bench presets; the Debian package is made from such a build). The
# sanitizer and fuzz builds keep their own flags: _FORTIFY_SOURCE needs an
# optimised build, and the sanitizers do that checking themselves.
#
# The flags are what dpkg-buildflags adds for hardening=+all over
# hardening=-all, so that its -O2, -g and build-path options do not replace
# the build type's, and they are added to every target's own.
option(VANTOREL_HARDENING "Add the hardening flags of dpkg-buildflags" OFF)

# vantorel_hardening_flags(OUT KIND): the KIND flags (CPPFLAGS, CXXFLAGS,
# LDFLAGS) that hardening=+all adds, as a list.
function(vantorel_hardening_flags out kind)
    foreach(setting on off)
        if(setting STREQUAL "on")
            set(maint hardening=+all)
        else()
            set(maint hardening=-all)
        endif()
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=${maint}
                    ${VANTOREL_DPKG_BUILDFLAGS} --get ${kind}
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
            COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(flags_${setting} UNIX_COMMAND "${flags}")
    endforeach()
    if(flags_off)
        list(REMOVE_ITEM flags_on ${flags_off})
    endif()
    set(${out} ${flags_on} PARENT_SCOPE)
endfunction()

if(VANTOREL_HARDENING AND NOT WIN32 AND NOT EMSCRIPTEN)
    find_program(VANTOREL_DPKG_BUILDFLAGS dpkg-buildflags)
    if(NOT VANTOREL_DPKG_BUILDFLAGS)
        message(WARNING "dpkg-buildflags (Debian's dpkg-dev) not found: no hardening flags")
    else()
        vantorel_hardening_flags(hardening_cppflags CPPFLAGS)
        vantorel_hardening_flags(hardening_cxxflags CXXFLAGS)
        vantorel_hardening_flags(hardening_ldflags LDFLAGS)
        message(STATUS "Hardening: ${hardening_cppflags} ${hardening_cxxflags} ${hardening_ldflags}")
        add_compile_options(${hardening_cppflags} ${hardening_cxxflags})
        add_link_options(${hardening_ldflags})
    endif()
endif()
