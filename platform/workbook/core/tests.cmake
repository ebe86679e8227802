# Tests of wbcore, one dnmc_add_test per topic group; each group's owner adds its lines here
# under its own heading.

# --- text ---
dnmc_add_test(wbcore_text_tests LABELS engine
    SOURCES tests/text_dateserial_test.cpp tests/text_entry_test.cpp
        tests/text_numberformat_test.cpp
    LIBS wbcore)
dnmc_add_fuzzer(entry SOURCES tests/fuzz_entry.cpp LIBS wbcore)

# --- engine ---

# --- model ---
dnmc_add_test(wbcore_model_tests LABELS workbook
    SOURCES tests/model_cellformat_test.cpp
            tests/model_sheetview_test.cpp
            tests/model_drawingobject_test.cpp
            tests/model_workbookfile_test.cpp
    LIBS wbcore nlohmann_json::nlohmann_json)
dnmc_add_fuzzer(workbookfile SOURCES tests/model_fuzz_workbookfile.cpp LIBS wbcore)
