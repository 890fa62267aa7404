#ifndef TDB_COPYRIGHT_H
#define TDB_COPYRIGHT_H
// TDB_Copyright.h - the copyright texts of a product, from its 'C' record (texts) or its 'D'
// record (a flags word before each text), ordered by text without duplicates.

#include "bin/BIN_Stream.h"

#include <cstdint>
#include <set>
#include <string>

namespace tdb {

struct CopyrightEntry_t {
    bool flag1 = false;
    bool flag2 = false;
    bool flag3 = false;
    bool flag4 = false;
    bool flag5 = false;
    bool flag6 = false;
    std::string text;
    float scale = 0.0f;

    // The entry of a 'D' record.
    static CopyrightEntry_t FromFlags(std::uint32_t flags, std::string text);
    // The entry of a 'C' record or of an added text.
    static CopyrightEntry_t FromText(std::string text);

    // Byte-wise by text; a prefix comes first.
    bool operator<(const CopyrightEntry_t& other) const { return text < other.text; }
};

class Copyright_t {
public:
    using Set_t = std::set<CopyrightEntry_t>;

    virtual ~Copyright_t() = default;

    // Reads one 'C' or 'D' record, replacing the entries. Nothing happens on a failed stream.
    // A record of another type, or one whose last entry is cut short by its length, throws
    // glo::Exception_t; so does a record cut short by the end of the file.
    virtual void Read(bin::basic_istream& stream);

    // Inserts the text's entry; a text present already changes nothing.
    void Add(const std::string& text);
    // Adds the text of every entry of other that is shown (flag 6) and not hidden (flag 5).
    void Merge(const Copyright_t& other);

    bool IsEmpty() const noexcept { return entries_.empty(); }
    std::size_t Count() const noexcept { return entries_.size(); }
    Set_t::const_iterator begin() const noexcept { return entries_.begin(); }
    Set_t::const_iterator end() const noexcept { return entries_.end(); }

    // The line of a product file that names no copyright.
    static const char* const kDefaultLine;

private:
    Set_t entries_;
};

} // namespace tdb

#endif
