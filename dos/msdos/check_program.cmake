message(STATUS "check")
