# Cells, formulas, names, dependency tracking and recalculation.
