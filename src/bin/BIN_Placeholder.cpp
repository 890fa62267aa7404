// Replaced by the binary record streams.
