# Cell formats, sheet view settings, page setup, drawing objects and the file format.
