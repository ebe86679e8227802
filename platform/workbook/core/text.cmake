# Day serials, typed-entry parsing and number formats.
list(APPEND WBCORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/src/dateserial.cpp)
