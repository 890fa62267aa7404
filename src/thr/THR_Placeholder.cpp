// Replaced by the thread wrappers.
