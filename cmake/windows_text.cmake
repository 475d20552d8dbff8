# cmake -DSOURCE=... -DTEXT=... -DGROFF=... -P windows_text.cmake
# A text file for Windows: a manual page (.1, its version filled in) laid out
# by groff as plain UTF-8 text, any other file as it is, each line ended by
# CR LF.
if(SOURCE MATCHES "\\.1$")
  execute_process(COMMAND ${GROFF} -man -Tutf8 -P-cbou ${SOURCE}
    OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "groff could not lay out ${SOURCE}")
  endif()
else()
  file(READ ${SOURCE} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
