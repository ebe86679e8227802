# Tests of wbcore, one dnmc_add_test per topic group; each group's owner adds its lines here
# under its own heading.

# --- text ---

# --- engine ---

# --- model ---
dnmc_add_test(wbcore_model_tests LABELS workbook
    SOURCES tests/model_cellformat_test.cpp
            tests/model_sheetview_test.cpp
            tests/model_drawingobject_test.cpp
            tests/model_workbookfile_test.cpp
    LIBS wbcore nlohmann_json::nlohmann_json)
dnmc_add_fuzzer(workbookfile SOURCES tests/model_fuzz_workbookfile.cpp LIBS wbcore)
