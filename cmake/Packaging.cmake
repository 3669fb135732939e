# The Debian package: `cpack -G DEB` in the build folder (or
# `cpack --config <build>/CPackConfig.cmake -G DEB`) makes
# kestrelix_<version>_<arch>.deb of everything `cmake --install` puts in place,
# under /usr whatever prefix the build was configured with: the programs find
# their data relative to their own folder.

set(CPACK_PACKAGE_NAME "kestrelix")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Kestrelix developers")
set(CPACK_PACKAGE_CONTACT "Kestrelix developers <maintainers@kestrelix.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "development environment for Sharp pocket computers")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB")
# Tests, benchmarks and fuzz targets install nothing; only the program's
# files end up in the package.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION "devel")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The summary above is the first line of the package's description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Kestrelix writes, assembles and transfers programs for Sharp pocket
computers such as the PC-1360, PC-1403 and PC-E500: an editor for SC61860
assembler and BASIC with the command tables of each model, assembler and
disassembler, Shuttlebox images, transfer over the serial cable and as
cassette recordings, a simulator with debugger, a macro library and
converters.
.
The package holds the desktop program kestrelix, the command-line tools
kestrelix-cli (assembler, disassembler, BASIC images, renumbering and more,
for scripts and builds) and kestrelix-link (the serial transfer).")

# The libraries the programs link come from dpkg-shlibdeps. Qt loads more at
# run time, which no linker sees: the platform plugins. The SVG icon engine
# ships in libqt6svg6 and the multimedia backends in libqt6multimedia6, which
# the linked libraries already bring.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(KX_BUILD_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  # Wayland sessions run without it through XWayland; the Qt translations
  # only translate Qt's own dialog buttons.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
endif()

include(CPack)
