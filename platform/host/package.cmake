# Installing the native program and its man page (cmake --install, with
# DESTDIR and the prefix), and its Debian package (cpack, `make package`).
include(GNUInstallDirs)

# Debian keeps man pages compressed.
set(FILTMEND_MAN_PAGE ${CMAKE_BINARY_DIR}/filtmend.1.gz)
add_custom_command(OUTPUT ${FILTMEND_MAN_PAGE}
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/docs/filtmend.1 > ${FILTMEND_MAN_PAGE}
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/filtmend.1
    VERBATIM)
# And the changelog, beside the copyright file (Debian's machine-readable
# format).
set(FILTMEND_CHANGELOG ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${FILTMEND_CHANGELOG}
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/docs/debian/changelog > ${FILTMEND_CHANGELOG}
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/debian/changelog
    VERBATIM)
add_custom_target(docs ALL DEPENDS ${FILTMEND_MAN_PAGE} ${FILTMEND_CHANGELOG})

install(TARGETS filtmend RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${FILTMEND_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/docs/debian/copyright ${FILTMEND_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME filtmend)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "change the file-name pattern inside QBASIC.EXE from *.TXT to *.*")
# After the summary line; CPack indents it as Debian wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "filtmend works on the QBASIC.EXE of the current folder in a terminal: it
warns that a copy should have been saved, asks whether to continue, and
only on Y, and when bytes 187,504 to 187,508 hold *.TXT, writes *.* and
two zero bytes there. Anything else leaves the file as it was.")
set(CPACK_PACKAGE_CONTACT "FILTMEND maintainers <filtmend@example.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # Depends from dpkg-shlibdeps
# and terminfo's package, which the program opens itself: Debian names a
# library's package for its soname (libtinfo.so.6: libtinfo6).
string(REGEX REPLACE "[.]so[.]" "" tinfo_package ${FILTMEND_TINFO_SONAME})
set(CPACK_DEBIAN_PACKAGE_DEPENDS ${tinfo_package})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # filtmend_VERSION_ARCH.deb
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
# Debian's checker told which of its hardening findings do not apply.
set(CPACK_FILTMEND_LINTIAN_OVERRIDES ${CMAKE_SOURCE_DIR}/docs/debian/lintian-overrides)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/package-extras.cmake)
include(CPack)
