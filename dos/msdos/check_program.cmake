# Checks a linked DOS program (run by kt_dos_program after each link):
# the MZ file is exactly the load image its header declares, its code runs
# in virtual-8086 mode as in real mode, and the stack it reserves holds the
# deepest call chain. dos.ld's asserts have already
# checked the near segment; ld has refused any symbol left undefined.
# Writes REPORT: the sizes, the runtime routines used and the stack chain.
foreach(var NM OBJDUMP STACK_TOOL ELF EXE STACK REPORT OBJECTS RUNTIME ENTRY FRAMES RECURSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_program.cmake: ${var} not set")
  endif()
endforeach()

# Lists arrive joined by "|": the link command expands ";" lists itself.
foreach(var OBJECTS FRAMES RECURSION)
  string(REPLACE "|" ";" ${var} "${${var}}")
endforeach()

execute_process(COMMAND ${NM} -S --defined-only ${ELF} OUTPUT_FILE ${REPORT}.symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm failed on ${ELF}")
endif()
file(STRINGS ${REPORT}.symbols lines)
foreach(line ${lines})
  if(line MATCHES "^([0-9a-f]+) ([0-9a-f]+ )?[A-Za-z?] (__exe_len|__stack_top|__far_end)$")
    set(${CMAKE_MATCH_3} ${CMAKE_MATCH_1})
  endif()
endforeach()
foreach(symbol __exe_len __stack_top __far_end)
  if(NOT DEFINED ${symbol})
    message(FATAL_ERROR "${ELF} has no ${symbol}")
  endif()
  math(EXPR ${symbol} "0x${${symbol}}")
endforeach()
file(SIZE ${EXE} exe_size)
if(NOT exe_size EQUAL __exe_len)
  message(FATAL_ERROR "${EXE} is ${exe_size} bytes, its header declares a load image of ${__exe_len}")
endif()

# Nothing that only real mode allows: no descriptor tables, control or
# debug registers, machine status word loads or the like. A memory manager runs
# DOS programs in virtual-8086 mode, where those fault; flat real mode needs
# them.
execute_process(COMMAND ${OBJDUMP} -d -M i8086 -j .text ${ELF} OUTPUT_VARIABLE code RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objdump failed on ${ELF}")
endif()
string(REGEX MATCHALL "[^\n]*\t(lgdt|lidt|lldt|ltr|lmsw|clts|hlt|invd|wbinvd|rdmsr|wrmsr)[lw]? [^\n]*|[^\n]*%(cr|dr|tr)[0-7][^\n]*"
  privileged "${code}")
if(privileged)
  string(REPLACE ";" "\n" privileged "${privileged}")
  message(FATAL_ERROR "${EXE} uses instructions a program under a memory manager may not:\n${privileged}")
endif()

# What the kit's code takes from the runtime.
set(needed)
foreach(object ${OBJECTS})
  execute_process(COMMAND ${NM} -u ${object} OUTPUT_VARIABLE undefined)
  string(REGEX MATCHALL "U [^\n]+" names "${undefined}")
  foreach(name ${names})
    string(SUBSTRING "${name}" 2 -1 name)
    list(APPEND needed ${name})
  endforeach()
endforeach()
execute_process(COMMAND ${NM} --defined-only ${RUNTIME} OUTPUT_VARIABLE runtime_defined)
set(from_runtime)
foreach(name ${needed})
  if(runtime_defined MATCHES " T ${name}\n")
    list(APPEND from_runtime ${name})
  endif()
endforeach()
list(REMOVE_DUPLICATES from_runtime)
list(SORT from_runtime)

# The stack, over the call graph of every object linked.
execute_process(COMMAND ${OBJDUMP} -s -j .rodata ${ELF} OUTPUT_FILE ${REPORT}.rodata RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objdump failed on ${ELF}")
endif()
set(graphs)
foreach(object ${OBJECTS} ${RUNTIME})
  string(REGEX REPLACE "\\.o$" ".ci" graph ${object})
  list(APPEND graphs ${graph})
endforeach()
set(frame_args)
foreach(frame ${FRAMES})
  list(APPEND frame_args --frame ${frame})
endforeach()
foreach(bound ${RECURSION})
  list(APPEND frame_args --recursion ${bound})
endforeach()
execute_process(COMMAND ${STACK_TOOL} --limit ${STACK} --entry ${ENTRY} --symbols ${REPORT}.symbols
    --rodata ${REPORT}.rodata ${frame_args} ${graphs}
  OUTPUT_VARIABLE chain ERROR_VARIABLE problem RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${EXE}: ${problem}${chain}")
endif()

math(EXPR near_bytes "${__stack_top}")
math(EXPR far_bytes "${__far_end} - ${__stack_top}")
string(REPLACE ";" ", " from_runtime "${from_runtime}")
file(WRITE ${REPORT}
  "file: ${exe_size} bytes (the load image)\n"
  "near segment: ${near_bytes} bytes of 65,536 (PSP, code, constants, data, variables, ${STACK}-byte stack)\n"
  "far buffers: ${far_bytes} bytes\n"
  "from the runtime: ${from_runtime}\n"
  "${chain}")
file(REMOVE ${REPORT}.symbols ${REPORT}.rodata)
