# `cpack --config build/release/CPackConfig.cmake -G DEB`: a Debian package of the installed game
# (tests/packaging/install_and_package.sh builds it, installs it in a scratch root and runs lintian).
# Build it from a tree configured for Debian's layout:
#   cmake -S . -B build/deb -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr
#         -DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_DATADIR=share/games
set(CPACK_PACKAGE_NAME timberyard)
set(CPACK_PACKAGE_VENDOR "the Timberyard developers")
set(CPACK_PACKAGE_CONTACT "Timberyard developers <timberyard@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual 3D game of logs, gates and a tower")
set(CPACK_PACKAGE_DESCRIPTION
    "Timberyard is a single-player casual game for a portrait screen and one\nfinger: a truck shoots logs down a track through multiplier gates and past\nfire blocks and walls, a second truck builds an item from the gathered logs,\nand the rest fly up into a tower whose height is the score.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries linked in are found by dpkg-shlibdeps; SDL and OpenGL's loader are opened at run time
# (a headless run never loads them), so they and the font are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0 (>= 2.0.14), libepoxy0, libgl1, libgl1-mesa-dri | libgl1-amber-dri, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# A native package: its changelog and copyright where Debian keeps them.
set(timberyard_pkgdoc ${CMAKE_BINARY_DIR}/package-doc)
file(MAKE_DIRECTORY ${timberyard_pkgdoc})
add_custom_command(OUTPUT ${timberyard_pkgdoc}/changelog.gz
                   COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_SOURCE_DIR}/desktop/debian-changelog > ${timberyard_pkgdoc}/changelog.gz
                   DEPENDS ${CMAKE_SOURCE_DIR}/desktop/debian-changelog VERBATIM)
add_custom_target(timberyard_package_changelog ALL DEPENDS ${timberyard_pkgdoc}/changelog.gz)
install(FILES ${timberyard_pkgdoc}/changelog.gz ${CMAKE_SOURCE_DIR}/desktop/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
include(CPack)
