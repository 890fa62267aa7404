// System errors; filled in with the structured-exception translation.
