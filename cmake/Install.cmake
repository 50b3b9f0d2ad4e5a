# What an install puts where (PREFIX/bin, PREFIX/lib/nura, PREFIX/share/nura with the demo
# catalogue in demo/, the desktop entry, icons and metainfo), and the Debian package of it.
include(GNUInstallDirs)

install(TARGETS nura nura-service nura-pack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The page tracker is the app's own shared library: kept out of the system's library folder,
# found through the executables' run path, relative so that the tree can move.
install(TARGETS pvAugmentedVision LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/nura)
set_target_properties(nura nura-pack PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}/nura")

install(DIRECTORY ${NURA_ASSETS_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/nura PATTERN "*.stamp" EXCLUDE)
install(DIRECTORY ${CMAKE_BINARY_DIR}/demo-root/ DESTINATION ${CMAKE_INSTALL_DATADIR}/nura/demo)

install(FILES ${CMAKE_SOURCE_DIR}/desktop/kr.nura.science.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_SOURCE_DIR}/desktop/kr.nura.science.metainfo.xml ${CMAKE_BINARY_DIR}/desktop/kr.nura.science.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/desktop/kr.nura.science.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${CMAKE_BINARY_DIR}/desktop/icons/${size}x${size}/kr.nura.science.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The package: build/nura_VERSION_amd64.deb, its dependencies those of the libraries the
# binaries link (dpkg-shlibdeps), and the Korean font, which no link names.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nura)
set(CPACK_PACKAGE_VERSION ${NURA_VERSION_NAME})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "companion app of the NURA science picture books")
set(CPACK_PACKAGE_CONTACT "NURA app developers <app@nura.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The debugging symbols stay in the build tree: the package carries stripped programs.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-nanum")
include(CPack)
