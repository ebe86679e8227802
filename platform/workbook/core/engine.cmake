# Cells, formulas, names, dependency tracking and recalculation.
list(APPEND WBCORE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/src/cellvalue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/reftext.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/value.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/lexer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/parser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/formula.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/interpreter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/functions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/functions_math.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/functions_logic.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/functions_lookup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/functions_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/functions_date.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/names.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/refadjust.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/dependencytracker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/workbook.cpp)
