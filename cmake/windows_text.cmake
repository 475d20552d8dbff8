# cmake -DSOURCE=... -DTEXT=... -DGROFF=... -DVERSION=... -P windows_text.cmake
# A text file for Windows: a manual page (.1) laid out by groff as plain UTF-8
# text, any other file as it is, each line ended by CR LF.
if(SOURCE MATCHES "\\.1$")
  # The pages carry the kit's version as @PROJECT_VERSION@.
  file(READ ${SOURCE} page)
  string(REPLACE "@PROJECT_VERSION@" "${VERSION}" page "${page}")
  get_filename_component(name ${SOURCE} NAME)
  set(configured ${TEXT}.${name})
  file(WRITE ${configured} "${page}")
  execute_process(COMMAND ${GROFF} -man -Tutf8 -P-cbou ${configured}
    OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  file(REMOVE ${configured})
  if(failed)
    message(FATAL_ERROR "groff could not lay out ${SOURCE}")
  endif()
else()
  file(READ ${SOURCE} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
