# Day serials, typed-entry parsing and number formats.
list(APPEND WBCORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/src/dateserial.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/decimaltext.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/entry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/numberformat.cpp)
