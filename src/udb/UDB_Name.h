#ifndef UDB_NAME_H
#define UDB_NAME_H
// UDB_Name.h - the name of a user-data item and its order: the collation of the program's global
// locale, so that names the collation treats as equal are one table key.

#include <string>

#include "udb/UDB_Stream.h"

namespace udb {

class Name_t {
public:
    Name_t() = default;
    // Keeps the text up to its last character that is not a blank (32); other white space stays.
    Name_t(const std::string& text);  // NOLINT: names are made from strings everywhere
    Name_t(const char* text) : Name_t(std::string(text)) {}  // NOLINT
    virtual ~Name_t() = default;
    Name_t(const Name_t&) = default;
    Name_t& operator=(const Name_t&) = default;

    const std::string& GetText() const noexcept { return text_; }
    bool IsEmpty() const noexcept { return text_.empty(); }

    virtual void Write(basic_ostream& out) const;
    // Nothing on a failed stream; the text is replaced (trimmed) only when the stream stays good.
    virtual void Read(basic_istream& in);

    bool operator<(const Name_t& other) const;
    static bool IsEquivalent(const Name_t& a, const Name_t& b) { return !(a < b) && !(b < a); }
    static bool IsDifferent(const Name_t& a, const Name_t& b) { return !IsEquivalent(a, b); }

private:
    std::string text_;
};

// The text without its trailing blanks.
std::string TrimTrailingBlanks(const std::string& text);

// Collation order of the program's global locale (std::locale()).
bool CollateLess(const std::string& a, const std::string& b);

// While one is alive, CollateLess on this thread keeps the collation of the global locale as it
// was when the first was made, instead of looking the global locale up on every comparison: for
// a run of many comparisons (a bulk insert) during which nobody changes the global locale.
class CollationHold_t {
public:
    CollationHold_t();
    ~CollationHold_t();
    CollationHold_t(const CollationHold_t&) = delete;
    CollationHold_t& operator=(const CollationHold_t&) = delete;
};

} // namespace udb

#endif
