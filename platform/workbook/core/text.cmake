# Day serials, typed-entry parsing and number formats.
