# The Windows kit: the four programs in the build tree's top folder, the
# DOS programs mkdisks ships in floppy/ beside them, and
# korval-kit-VERSION-win64.zip made of them by CPack:
#
#   korval-kit-VERSION-win64/
#     korval-install.exe  korval-diskcheck.exe  korpack.exe  mkdisks.exe
#     floppy/INSTALL.EXE  floppy/DISKCHEK.EXE
#     README.txt  WINDOWS.txt  LICENSE.txt  manual/*.txt
set(kt_windows_programs install_program diskcheck korpack mkdisks)
set_target_properties(${kt_windows_programs} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
set_target_properties(diskcheck PROPERTIES OUTPUT_NAME korval-diskcheck)
target_compile_definitions(mkdisks PRIVATE KT_INSTALLED_PROGRAMS_DIR="floppy")

# The DOS programs of the host build, byte for byte.
set(kt_floppy ${PROJECT_BINARY_DIR}/floppy)
add_custom_command(OUTPUT ${kt_floppy}/INSTALL.EXE ${kt_floppy}/DISKCHEK.EXE
  COMMAND ${CMAKE_COMMAND} -E make_directory ${kt_floppy}
  COMMAND ${CMAKE_COMMAND} -E copy ${KT_DOS_INSTALL_EXE} ${kt_floppy}/INSTALL.EXE
  COMMAND ${CMAKE_COMMAND} -E copy ${KT_DOS_DISKCHECK_EXE} ${kt_floppy}/DISKCHEK.EXE
  DEPENDS ${KT_DOS_INSTALL_EXE} ${KT_DOS_DISKCHECK_EXE}
  COMMENT "Taking INSTALL.EXE and DISKCHEK.EXE from the host build"
  VERBATIM)
add_custom_target(floppy_programs ALL DEPENDS ${kt_floppy}/INSTALL.EXE ${kt_floppy}/DISKCHEK.EXE)

# Texts with Windows' line ends; the manual pages as groff lays them out
# for a terminal, without bold or underline.
find_program(KT_GROFF groff REQUIRED)
set(kt_texts)
function(kt_windows_text source text)
  add_custom_command(OUTPUT ${text}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DTEXT=${text} -DGROFF=${KT_GROFF}
      -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
    VERBATIM)
  set(kt_texts ${kt_texts} ${text} PARENT_SCOPE)
endfunction()
set(kt_text_dir ${PROJECT_BINARY_DIR}/texts)
kt_windows_text(${PROJECT_SOURCE_DIR}/README.md ${kt_text_dir}/README.txt)
kt_windows_text(${PROJECT_SOURCE_DIR}/docs/windows.md ${kt_text_dir}/WINDOWS.txt)
kt_windows_text(${PROJECT_SOURCE_DIR}/LICENSE ${kt_text_dir}/LICENSE.txt)
file(GLOB kt_manual_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.1)
set(kt_manual_texts)
foreach(page ${kt_manual_pages})
  cmake_path(GET page STEM name)
  cmake_path(GET page FILENAME file)
  # The pages carry the kit's version, filled in as for the host's pages.
  configure_file(${page} ${kt_text_dir}/pages/${file} @ONLY)
  kt_windows_text(${kt_text_dir}/pages/${file} ${kt_text_dir}/manual/${name}.txt)
  list(APPEND kt_manual_texts ${kt_text_dir}/manual/${name}.txt)
endforeach()
add_custom_target(windows_texts ALL DEPENDS ${kt_texts})

foreach(program ${kt_windows_programs})
  install(PROGRAMS $<TARGET_FILE:${program}> DESTINATION .)
endforeach()
install(FILES ${kt_floppy}/INSTALL.EXE ${kt_floppy}/DISKCHEK.EXE DESTINATION floppy)
install(FILES ${kt_text_dir}/README.txt ${kt_text_dir}/WINDOWS.txt ${kt_text_dir}/LICENSE.txt DESTINATION .)
install(FILES ${kt_manual_texts} DESTINATION manual)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME korval-kit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME korval-kit-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# The checker's table sits at a position stamped after linking: nothing
# is stripped.
set(CPACK_STRIP_FILES OFF)
include(CPack)
