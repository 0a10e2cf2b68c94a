# The native program as installed and packaged is built with Debian's
# hardening flags, as dpkg-buildflags gives them with every hardening
# feature on: stack protector, fortify, relro and bindnow (PIE is the
# compiler's default). -g is left out: the program is installed stripped, and the debug
# information would carry the build folder's path into the build id, so
# that two build folders would give two packages.
find_program(DPKG_BUILDFLAGS_PROGRAM dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS_PROGRAM)
    message(WARNING "dpkg-buildflags is missing (tools/install-deps build installs dpkg-dev): the release build is not hardened")
    return()
endif()
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${DPKG_BUILDFLAGS_PROGRAM} --get ${kind}
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(REMOVE_ITEM flags -g)
    set(FILTMEND_DEBIAN_${kind} ${flags})
endforeach()
add_compile_options(${FILTMEND_DEBIAN_CPPFLAGS} ${FILTMEND_DEBIAN_CXXFLAGS})
add_link_options(${FILTMEND_DEBIAN_LDFLAGS})
