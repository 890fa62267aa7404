#ifndef REGTOOL_REGTEXT_H
#define REGTOOL_REGTEXT_H
// RegText.h - the readable text form of a registry hive: parse it into operations, apply them
// in one transaction, and export a key with everything below it. The form is described in main.cpp.

#include "pal/PAL_Registry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace regtool {

struct Op_t {
    enum Kind_t { kKey, kDeleteKey, kValue, kDeleteValue };
    Kind_t kind = kKey;
    int line = 0;
    std::vector<std::string> path;   // key components below the hive root (kKey, kDeleteKey)
    std::string name;                // value name (kValue, kDeleteValue)
    std::uint32_t type = 0;
    std::string data;
};

struct ParseError_t {
    int line;
    std::string message;
};

// At most this many errors are listed; the rest are only counted.
constexpr std::size_t kMaxListedErrors = 100;

// Parses the whole text. Errors carry their line number; when there is any, no ops are returned.
// Past kMaxListedErrors errors, unlisted counts the rest.
std::vector<Op_t> Parse(const std::string& text, std::vector<ParseError_t>& errors, std::size_t& unlisted);
std::vector<Op_t> Parse(const std::string& text, std::vector<ParseError_t>& errors);

// Applies the operations in one batch: all of them, or (on failure) none. Throws
// std::runtime_error naming the line whose operation failed.
void Apply(pal::Registry_t& store, const std::vector<Op_t>& ops);

// Called after each key line with its values is written (tests stop an export half-way there).
using KeyWritten_t = std::function<void(const std::vector<std::string>& path)>;

// The text form of the key at path (empty: the whole hive) with everything below it, read from
// one snapshot of the store. Throws std::runtime_error when the key is missing or a key name
// cannot be written.
std::string Export(pal::Registry_t& store, const std::vector<std::string>& path, const std::string& header,
                   const KeyWritten_t& keyWritten = {});

// A key path written with backslashes ("Software\Velmor"); empty components, control characters
// and paths deeper than pal::kMaxKeyDepth are errors.
bool SplitKeyPath(const std::string& text, std::vector<std::string>& path, std::string& error);

// A quoted string with \\, \", \n, \r, \t and \xHH escapes; bytes that are not printable
// ASCII or valid UTF-8 are escaped.
std::string Quote(const std::string& bytes);

} // namespace regtool

#endif
