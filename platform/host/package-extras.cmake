# Run by CPack on its staged tree (DESTDIR) before it builds the package:
# what the package holds and an install does not.
file(INSTALL ${CPACK_FILTMEND_LINTIAN_OVERRIDES} DESTINATION ${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides
     RENAME filtmend PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
