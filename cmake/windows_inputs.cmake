# What the Windows build takes from a host build of the kit (make windows
# makes one in build/): INSTALL.EXE and DISKCHEK.EXE, which a cross build
# cannot make, and the tool that stamps the checker's table position.
set(KT_LINUX_BUILD "" CACHE PATH "A host (Linux) build tree of the kit, with its DOS programs built")
if(NOT KT_LINUX_BUILD)
  message(FATAL_ERROR "The Windows build needs KT_LINUX_BUILD, a host build tree with INSTALL.EXE and "
                      "DISKCHEK.EXE built: 'make windows' makes both")
endif()
set(KT_DOS_INSTALL_EXE ${KT_LINUX_BUILD}/install/INSTALL.EXE)
set(KT_DOS_DISKCHECK_EXE ${KT_LINUX_BUILD}/diskcheck/DISKCHEK.EXE)
set(KT_STAMP_TOOL ${KT_LINUX_BUILD}/diskcheck/diskcheck_stamp)
foreach(input ${KT_DOS_INSTALL_EXE} ${KT_DOS_DISKCHECK_EXE} ${KT_STAMP_TOOL})
  if(NOT EXISTS ${input})
    message(FATAL_ERROR "${input} is missing: build the host tree first ('make windows' does)")
  endif()
endforeach()
