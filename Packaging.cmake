# SPDX-License-Identifier: MIT
# cpack -G DEB builds the Debian package from the install rules.
set(CPACK_PACKAGE_NAME "wrennet")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Corvanet")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for the articles that come with it")
set(CPACK_PACKAGE_DESCRIPTION "Wrennet lists the titles of a collection of plain-text articles
that ships beside the program and shows the selected one. It reads UTF-8
and UTF-16 with a byte-order mark, and files without one in the Windows
code page of the user's language.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Corvanet <wrennet@${WRENNET_PUBLISHER_HOST}>")
set(CPACK_DEBIAN_PACKAGE_SECTION "text")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-wayland, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://${WRENNET_PUBLISHER_HOST}/")
set(CPACK_STRIP_FILES ON)
include(CPack)
