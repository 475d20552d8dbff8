# `cpack -G DEB` in the build tree makes a Debian package of what
# install_rules.cmake installs, under /usr.
set(CPACK_PACKAGE_NAME korval-kit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KT_DEBIAN_RELEASE})
set(CPACK_PACKAGE_VENDOR "Korval Thrane distribution team")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Korval Thrane installation kit: installer, disk checker and disk-set tools")
# Debian shows the description as it is, lines of at most 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "The installation kit of the MS-DOS game Korval Thrane, running on this
system through its own DOS layer: korval-install installs the game from its
two floppies, korval-diskcheck checks a disk against its checksum table,
korpack packs and unpacks KORVAL.DAT and mkdisks makes a distribution set.
The DOS programs that go on the floppies and a demo disk set are included.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Korval Thrane kit maintainers <kit@korval.invalid>")
# Tools for another system's disks and files, as mtools and dosfstools.
set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The programs need only the C and C++ runtimes; dpkg-shlibdeps, where it
# is installed (dpkg-dev), gives their exact versions.
find_program(KT_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KT_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()

include(CPack)
