# Fails unless the library's dynamic symbol table defines exactly the two C functions.
# Run as: cmake -DLIBRARY=<path to libTresslin.so> -P checkexports.cmake
find_program(NM nm REQUIRED)
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
    OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm could not read ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(exported)
foreach(line IN LISTS lines)
    # "<address> <type> <name>"; only the name matters.
    string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
    list(APPEND exported ${name})
endforeach()
list(SORT exported)
if(NOT exported STREQUAL "Browse;BrowseFromDesktop")
    message(FATAL_ERROR "libTresslin.so exports: ${exported}\nexpected: Browse;BrowseFromDesktop")
endif()
message(STATUS "exports: ${exported}")
