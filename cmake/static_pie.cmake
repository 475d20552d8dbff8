# kt_link_static_pie(TARGET): links a program's runtimes in, as a
# position-independent executable that keeps address randomisation, for
# programs whose whole run takes milliseconds, of which loading and
# relocating the shared C++ runtime took a large part.
# Only where the compiler makes position-independent code by default (the
# probe takes an address in code) and without sanitizers, which need their
# shared runtimes.
include(CheckCXXSourceCompiles)

function(kt_link_static_pie target)
  if(KT_SANITIZE)
    return()
  endif()
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  check_cxx_source_compiles("int v; int main() { int* volatile p = &v; return *p; }" KT_HAS_STATIC_PIE)
  if(KT_HAS_STATIC_PIE)
    target_link_options(${target} PRIVATE -static-pie)
  endif()
endfunction()
