# What `cmake --install` puts where. On PATH the host programs get names
# that collide with nothing on a Debian system (a plain `install` would
# shadow install(1), which build scripts everywhere call); in the build
# tree and in the tests they keep their own names.
#
#   bin/korval-install, bin/korval-diskcheck, bin/korpack, bin/mkdisks
#   share/korval-kit/floppy/   INSTALL.EXE and DISKCHEK.EXE, what mkdisks ships
#   share/korval-kit/demo/     the demo disk set and the game it installs
#   share/doc/korval-kit/      README.md, docs/, LICENSE, copyright, changelog.Debian.gz
#   share/man/man1/            a page for each program, gzipped
#   share/lintian/overrides/   the package's reasoned lintian overrides
include(GNUInstallDirs)

set(KT_KIT_DATADIR ${CMAKE_INSTALL_DATADIR}/korval-kit)
set(KT_KIT_FLOPPYDIR ${KT_KIT_DATADIR}/floppy)

# A program installed under another name, stripped by `--strip` as
# install(TARGETS) would strip it.
function(kt_install_renamed target new_name)
  install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ${new_name})
  if(IS_ABSOLUTE ${CMAKE_INSTALL_BINDIR})
    set(installed "\$ENV{DESTDIR}${CMAKE_INSTALL_BINDIR}/${new_name}")
  else()
    set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${new_name}")
  endif()
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP AND NOT \"${CMAKE_STRIP}\" STREQUAL \"\")
      execute_process(COMMAND \"${CMAKE_STRIP}\" \"${installed}\")
    endif()")
endfunction()

kt_install_renamed(install_program korval-install)

# The checker's table sits at a position stamped into it after linking:
# stripping would move the table away from it, so the checker is installed
# as a plain file, which `--strip` and CPack leave alone.
install(PROGRAMS $<TARGET_FILE:diskcheck> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME korval-diskcheck)

install(TARGETS korpack mkdisks RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The programs a set ships are the ones mkdisks names as its defaults, so
# the installed mkdisks ships exactly what the built one does. They are DOS
# programs, files for a floppy rather than for this system to run; mkdisks
# names them only where the DOS programs are built (KT_DOS_PROGRAMS).
get_target_property(mkdisks_definitions mkdisks COMPILE_DEFINITIONS)
foreach(pair "KT_DEFAULT_INSTALL;INSTALL.EXE" "KT_DEFAULT_DISKCHECK;DISKCHEK.EXE")
  list(GET pair 0 macro)
  list(GET pair 1 shipped_name)
  foreach(definition ${mkdisks_definitions})
    if(definition MATCHES "^${macro}=\"(.+)\"$")
      install(FILES "${CMAKE_MATCH_1}" DESTINATION ${KT_KIT_FLOPPYDIR} RENAME ${shipped_name})
    endif()
  endforeach()
endforeach()
# Where the installed mkdisks looks for them, from its own folder.
cmake_path(ABSOLUTE_PATH KT_KIT_FLOPPYDIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} OUTPUT_VARIABLE floppy_full)
cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_BINDIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} OUTPUT_VARIABLE bin_full)
cmake_path(RELATIVE_PATH floppy_full BASE_DIRECTORY ${bin_full} OUTPUT_VARIABLE floppy_from_bin)
target_compile_definitions(mkdisks PRIVATE KT_INSTALLED_PROGRAMS_DIR="${floppy_from_bin}")

# The demo set as the build made it, where it is made (KT_DOS_PROGRAMS).
if(KT_DOS_PROGRAMS)
  install(DIRECTORY ${PROJECT_BINARY_DIR}/demo/ DESTINATION ${KT_KIT_DATADIR}/demo)
endif()

# The manual pages and the changelog carry the kit's version and are
# installed compressed as Debian has them: gzip -9n, no name or time in
# the header, so the same sources give the same bytes.
find_program(KT_GZIP gzip REQUIRED)
set(kt_compressed)
function(kt_compressed_copy source copy)
  configure_file(${source} ${copy} @ONLY)
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${KT_GZIP} -9nkf ${copy}
    DEPENDS ${copy}
    VERBATIM)
  set(kt_compressed ${kt_compressed} ${copy}.gz PARENT_SCOPE)
endfunction()

set(kt_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/korval-kit)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
  DESTINATION ${kt_doc_dir})
# Beside the README, so that its links to docs/ lead somewhere.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${kt_doc_dir}/docs FILES_MATCHING PATTERN "*.md")
# The package's revision of this version of the kit: the changelog's entry
# and the package are PROJECT_VERSION-KT_DEBIAN_RELEASE (1.0.0-1).
set(KT_DEBIAN_RELEASE 1)
kt_compressed_copy(${PROJECT_SOURCE_DIR}/cmake/debian/changelog ${PROJECT_BINARY_DIR}/debian/changelog.Debian)
install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz DESTINATION ${kt_doc_dir})
# Each override says why, on the comment line above it.
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME korval-kit)

file(GLOB kt_manual_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.1)
foreach(page ${kt_manual_pages})
  cmake_path(GET page FILENAME name)
  kt_compressed_copy(${page} ${PROJECT_BINARY_DIR}/man/${name})
  install(FILES ${PROJECT_BINARY_DIR}/man/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${kt_compressed})
