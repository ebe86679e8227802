# Tests of wbcore, one dnmc_add_test per topic group; each group's owner adds its lines here
# under its own heading.

# --- text ---

# --- engine ---

# --- model ---
