// The names of map object types for objects without a label: three tables from (type, subtype)
// to a string of the string table, each text loaded once and kept for the process.

#include "mpl/MPL_LabelUtils.h"

#include "win/WIN_Resource.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace mpl {

namespace {

// Error texts name the file the label texts belong to.
constexpr const char* kTypeNamesSource = "MPL_LabelUtils.cpp";
constexpr std::uint32_t kTypeNamesEmpty = 0;  // the empty text, nothing loaded

// One line of a table: a range of types or of subtypes with the ids of its texts. The area row
// 0x04 to 0x0E with ids 6301 to 6311 gives type 0x06 the id 6301 + 2 = 6303; the row for 0x81 with
// subtypes 1 to 5 and ids from 6337 gives subtype 3 the id 6339.
struct TypeNamesRow_t {
    std::uint16_t typeLo, typeHi;
    std::uint8_t subLo, subHi;
    std::uint32_t idLo, idHi;  // equal: the whole range has one id; else in step with the range
    unsigned line;
};

// One text, loaded at the first request and then handed out by pointer. The atomic member makes an
// entry neither copyable nor movable, so containers must build it in place and leave it where it
// is.
class TypeNamesEntry_t {
public:
    TypeNamesEntry_t(std::uint32_t id, unsigned line) : id_(id), line_(line) {}
    const char* Text()
    {
        if (id_ == kTypeNamesEmpty) return "";
        // The acquire load pairs with the release store below: a thread that sees the pointer also
        // sees the finished string behind it, and takes no lock.
        if (const char* t = text_.load(std::memory_order_acquire)) return t;
        // Two threads may ask first; one loads. A failed load leaves the entry empty.
        static std::mutex mutex;
        // The mutex is a static of the member function and so is shared by all entries; it is held
        // through the load, so first requests for different texts also wait for each other. The
        // second look at the pointer catches a load that finished during the wait.
        std::lock_guard<std::mutex> lock(mutex);
        if (const char* t = text_.load(std::memory_order_relaxed)) return t;
        storage_ = win::LoadResourceString(id_, kTypeNamesSource, line_).GetText();
        text_.store(storage_.c_str(), std::memory_order_release);
        return storage_.c_str();
    }

private:
    std::uint32_t id_;
    unsigned line_;
    std::string storage_;
    std::atomic<const char*> text_{nullptr};
};

// Which rows a revision keeps, and how it falls back: the transfer tool's revision gives a
// subtype without an entry of its own the generic name whenever its type lists single subtypes.
struct TypeNamesRevision_t {
    bool (*keep)(const TypeNamesRow_t& row);
    bool strictSubtypes;
};

bool TypeNamesKeepAll(const TypeNamesRow_t&) { return true; }

// keys_ points into entries_, and Lookup turns a type and subtype into the most specific entry
// there is. After construction the containers no longer change; only the entries fill in their
// texts, under their own locking, so lookups may run in several threads.
class TypeNamesTable_t {
public:
    template <std::size_t N>
    TypeNamesTable_t(const TypeNamesRow_t (&rows)[N], std::uint32_t genericId, unsigned genericLine,
                     TypeNamesRevision_t revision = {&TypeNamesKeepAll, false})
        : generic_(genericId, genericLine), strictSubtypes_(revision.strictSubtypes)
    {
        for (const TypeNamesRow_t& r : rows) {
            if (!revision.keep(r)) continue;
            if (r.subHi != 0) for (unsigned t = r.typeLo; t <= r.typeHi; ++t) withSubtypes_.insert(t);
            for (unsigned t = r.typeLo; t <= r.typeHi; ++t) {
                for (unsigned s = r.subLo; s <= r.subHi; ++s) {
                    // Equal ids give step 0 for the whole range. Otherwise the step counts types
                    // when the row spans several, else subtypes; a row that spanned both would
                    // give all subtypes of a type the same id.
                    const unsigned step = r.idLo == r.idHi ? 0 : (r.typeLo != r.typeHi ? t - r.typeLo : s - r.subLo);
                    // A deque keeps the addresses of its elements when it grows at the end, which
                    // the pointers in keys_ rely on; a vector would have to move them.
                    entries_.emplace_back(r.idLo + step, r.line);
                    // emplace does not replace a key that is already there, so of two rows for the
                    // same pair the earlier one counts.
                    keys_.emplace(Key(static_cast<std::uint16_t>(t), static_cast<std::uint8_t>(s)), &entries_.back());
                }
            }
        }
    }

    // The type sits above the low 16 bits and the subtype in the lowest 8, so no two pairs share a
    // key: type 0x81 with subtype 3 gives 0x00810003.
    static std::uint32_t Key(std::uint16_t type, std::uint8_t subtype) { return std::uint32_t(type) << 16 | subtype; }
    TypeNamesEntry_t* Find(std::uint16_t type, std::uint8_t subtype) const
    {
        auto it = keys_.find(Key(type, subtype));
        return it == keys_.end() ? nullptr : it->second;
    }
    // Tries the exact pair, then the type's subtype 0, then the generic text. Area 0x85 has no row
    // for subtype 7: the ordinary table answers with 6331 from subtype 0, the strict one with the
    // generic 6342. An entry with the empty id counts as found, so it yields an empty text and not
    // the generic name.
    const char* Lookup(std::uint16_t type, std::uint8_t subtype)
    {
        if (TypeNamesEntry_t* e = Find(type, subtype)) return e->Text();
        if (!(strictSubtypes_ && withSubtypes_.count(type) != 0))
            if (TypeNamesEntry_t* e = Find(type, 0)) return e->Text();
        return generic_.Text();
    }

private:
    std::deque<TypeNamesEntry_t> entries_;
    std::map<std::uint32_t, TypeNamesEntry_t*> keys_;
    std::set<unsigned> withSubtypes_;  // types with entries for single subtypes
    TypeNamesEntry_t generic_;
    bool strictSubtypes_;
};

// The transfer tool's revision of the tables lacks the newer area, line and point types, and its
// line types 0x20 to 0x25 take the generic name.
bool TypeNamesRowOutside(const TypeNamesRow_t& r, unsigned lo, unsigned hi) { return r.typeHi < lo || r.typeLo > hi; }
bool TypeNamesMoravelKeepsAreas(const TypeNamesRow_t& r) { return TypeNamesRowOutside(r, 0x88, 0x8C); }
bool TypeNamesMoravelKeepsLines(const TypeNamesRow_t& r)
{
    // Without its row, 0x20 to 0x25 falls through to the generic 6334; with it, the empty id would
    // be found and give an empty text.
    return TypeNamesRowOutside(r, 0x47, 0x4C) && TypeNamesRowOutside(r, 0x20, 0x25);
}
bool TypeNamesMoravelKeepsPoints(const TypeNamesRow_t& r)
{
    // Point type 0x66 has one name for every subtype there (TypeNamesMoravelPoint66).
    return TypeNamesRowOutside(r, 0x2F, 0x2F) && TypeNamesRowOutside(r, 0x109, 0x109) &&
           TypeNamesRowOutside(r, 0x110, 0x110) && TypeNamesRowOutside(r, 0x66, 0x66);
}

// Stores the line the row stands on, which later goes to LoadResourceString along with
// kTypeNamesSource.
#define MPL_TN(tl, th, sl, sh, il, ih) TypeNamesRow_t{tl, th, sl, sh, il, ih, __LINE__}

const TypeNamesRow_t kTypeNamesAreasRows[] = {
    MPL_TN(0x01, 0x03, 0, 0, 6300, 6300), MPL_TN(0x04, 0x0E, 0, 0, 6301, 6311),
    MPL_TN(0x14, 0x16, 0, 0, 6312, 6312), MPL_TN(0x17, 0x17, 0, 0, 6313, 6313),
    MPL_TN(0x18, 0x1A, 0, 0, 6314, 6316), MPL_TN(0x1E, 0x20, 0, 0, 6317, 6317),
    MPL_TN(0x28, 0x28, 0, 0, 6318, 6318), MPL_TN(0x32, 0x32, 0, 0, 6319, 6319),
    MPL_TN(0x3C, 0x44, 0, 0, 6320, 6320), MPL_TN(0x46, 0x49, 0, 0, 6321, 6321),
    MPL_TN(0x4C, 0x53, 0, 0, 6322, 6329), MPL_TN(0x80, 0x80, 0, 0, 6335, 6335),
    MPL_TN(0x81, 0x81, 0, 0, 6336, 6336), MPL_TN(0x81, 0x81, 1, 5, 6337, 6341),
    MPL_TN(0x83, 0x83, 0, 0, 6344, 6344), MPL_TN(0x83, 0x83, 1, 1, 6343, 6343),
    MPL_TN(0x84, 0x84, 0, 0, 6345, 6345), MPL_TN(0x84, 0x84, 1, 12, 6346, 6357),
    MPL_TN(0x85, 0x85, 0, 0, 6331, 6331), MPL_TN(0x85, 0x85, 1, 6, 6359, 6364),
    MPL_TN(0x85, 0x85, 8, 8, 6366, 6366), MPL_TN(0x86, 0x86, 0, 0, 6367, 6367),
    MPL_TN(0x86, 0x86, 1, 5, 6368, 6372), MPL_TN(0x86, 0x86, 6, 6, 6332, 6332),
    MPL_TN(0x86, 0x86, 7, 17, 6374, 6384), MPL_TN(0x86, 0x86, 18, 18, 6368, 6368),
    MPL_TN(0x87, 0x87, 1, 4, 6330, 6333), MPL_TN(0x88, 0x88, 0, 0, 6300, 6300),
    MPL_TN(0x89, 0x89, 1, 11, 6301, 6311), MPL_TN(0x89, 0x89, 12, 14, 6314, 6316),
    MPL_TN(0x89, 0x89, 15, 15, 6780, 6780), MPL_TN(0x8A, 0x8A, 1, 3, 6312, 6312),
    MPL_TN(0x8A, 0x8A, 4, 4, 6313, 6313), MPL_TN(0x8A, 0x8A, 5, 7, 6317, 6317),
    MPL_TN(0x8B, 0x8B, 1, 1, 6318, 6318), MPL_TN(0x8B, 0x8B, 2, 2, 6319, 6319),
    MPL_TN(0x8B, 0x8B, 3, 11, 6320, 6320), MPL_TN(0x8B, 0x8B, 12, 15, 6321, 6321),
    MPL_TN(0x8B, 0x8B, 16, 16, 6322, 6322), MPL_TN(0x8C, 0x8C, 0, 0, 6323, 6323),
    MPL_TN(0x8C, 0x8C, 1, 6, 6324, 6329),
};

TypeNamesTable_t& TypeNamesAreas()
{
    static TypeNamesTable_t table(kTypeNamesAreasRows, 6342, __LINE__);
    return table;
}

TypeNamesTable_t& TypeNamesMoravelAreas()
{
    static TypeNamesTable_t table(kTypeNamesAreasRows, 6342, __LINE__,
                                  {&TypeNamesMoravelKeepsAreas, true});
    return table;
}

// In the ordinary table 0x47 has no row for subtype 0, so its subtypes other than 1, 2 and 6 end
// at the generic name, while 0x49 has the empty id and every subtype of it yields an empty text.
const TypeNamesRow_t kTypeNamesLinesRows[] = {
    MPL_TN(0x00, 0x06, 0, 0, 6485, 6485), MPL_TN(0x07, 0x07, 0, 0, 6486, 6486),
    MPL_TN(0x08, 0x09, 0, 0, 6487, 6487), MPL_TN(0x0A, 0x0A, 0, 0, 6662, 6662),
    MPL_TN(0x0B, 0x0B, 0, 0, 6485, 6485), MPL_TN(0x0C, 0x0C, 0, 0, 6488, 6488),
    MPL_TN(0x14, 0x16, 0, 0, 6489, 6491), MPL_TN(0x18, 0x19, 0, 0, 6492, 6493),
    MPL_TN(0x1A, 0x1B, 0, 0, 6494, 6494), MPL_TN(0x1C, 0x1E, 0, 0, 6495, 6497),
    MPL_TN(0x1F, 0x1F, 0, 0, 6321, 6321), MPL_TN(0x20, 0x25, 0, 0, kTypeNamesEmpty, kTypeNamesEmpty),
    MPL_TN(0x26, 0x26, 0, 0, 6498, 6498), MPL_TN(0x27, 0x27, 0, 0, 6311, 6311),
    MPL_TN(0x28, 0x2B, 0, 0, 6499, 6502), MPL_TN(0x40, 0x40, 0, 0, 6506, 6506),
    MPL_TN(0x41, 0x41, 0, 0, 6507, 6507), MPL_TN(0x41, 0x41, 1, 1, 6490, 6490),
    MPL_TN(0x41, 0x41, 2, 2, 6508, 6508), MPL_TN(0x41, 0x41, 3, 3, 6485, 6485),
    MPL_TN(0x41, 0x41, 4, 4, 6509, 6509), MPL_TN(0x41, 0x41, 5, 5, 6510, 6510),
    MPL_TN(0x41, 0x41, 6, 6, 6355, 6355), MPL_TN(0x41, 0x41, 7, 7, 6341, 6341),
    MPL_TN(0x41, 0x41, 8, 8, 6511, 6511), MPL_TN(0x41, 0x41, 9, 9, 6512, 6512),
    MPL_TN(0x43, 0x43, 0, 0, 6513, 6513), MPL_TN(0x43, 0x43, 2, 6, 6514, 6514),
    MPL_TN(0x43, 0x43, 7, 7, 6515, 6515), MPL_TN(0x44, 0x44, 0, 0, 6516, 6516),
    MPL_TN(0x44, 0x44, 1, 8, 6346, 6353), MPL_TN(0x44, 0x44, 9, 9, 6517, 6517),
    MPL_TN(0x44, 0x44, 10, 12, 6355, 6357), MPL_TN(0x45, 0x45, 0, 0, 6518, 6518),
    MPL_TN(0x45, 0x45, 1, 5, 6359, 6363), MPL_TN(0x45, 0x45, 6, 6, 6519, 6519),
    MPL_TN(0x45, 0x45, 7, 7, 6331, 6331), MPL_TN(0x45, 0x45, 8, 8, 6366, 6366),
    MPL_TN(0x46, 0x46, 0, 0, 6507, 6507), MPL_TN(0x46, 0x46, 1, 1, 6508, 6508),
    MPL_TN(0x46, 0x46, 2, 2, 6520, 6520), MPL_TN(0x46, 0x46, 3, 5, 6370, 6372),
    MPL_TN(0x46, 0x46, 6, 6, 6332, 6332), MPL_TN(0x46, 0x46, 7, 18, 6374, 6385),
    MPL_TN(0x47, 0x47, 1, 1, 6505, 6505), MPL_TN(0x47, 0x47, 2, 2, 6503, 6503),
    MPL_TN(0x47, 0x47, 6, 6, 6504, 6504), MPL_TN(0x48, 0x48, 0, 0, 6485, 6485),
    MPL_TN(0x48, 0x48, 6, 6, 6486, 6486), MPL_TN(0x48, 0x48, 7, 8, 6487, 6487),
    MPL_TN(0x48, 0x48, 9, 9, 6662, 6662), MPL_TN(0x48, 0x48, 11, 11, 6488, 6488),
    MPL_TN(0x48, 0x48, 12, 12, 6491, 6491), MPL_TN(0x48, 0x48, 13, 13, 6494, 6494),
    MPL_TN(0x49, 0x49, 0, 0, kTypeNamesEmpty, kTypeNamesEmpty), MPL_TN(0x4A, 0x4A, 0, 0, 6492, 6492),
    MPL_TN(0x4A, 0x4A, 1, 1, 6321, 6321), MPL_TN(0x4A, 0x4A, 2, 2, 6498, 6498),
    MPL_TN(0x4A, 0x4A, 3, 3, 6490, 6490), MPL_TN(0x4B, 0x4B, 1, 1, 6493, 6493),
    MPL_TN(0x4B, 0x4B, 2, 2, 6496, 6496), MPL_TN(0x4B, 0x4B, 3, 3, 6495, 6495),
    MPL_TN(0x4B, 0x4B, 4, 4, 6497, 6497), MPL_TN(0x4C, 0x4C, 0, 0, 6489, 6489),
    MPL_TN(0x4C, 0x4C, 1, 1, 6494, 6494), MPL_TN(0x4C, 0x4C, 2, 2, 6311, 6311),
    MPL_TN(0x4C, 0x4C, 3, 3, 6499, 6499), MPL_TN(0x4C, 0x4C, 4, 4, 6500, 6500),
    MPL_TN(0x4C, 0x4C, 5, 5, 6781, 6781),
};

TypeNamesTable_t& TypeNamesLines()
{
    static TypeNamesTable_t table(kTypeNamesLinesRows, 6334, __LINE__);
    return table;
}

TypeNamesTable_t& TypeNamesMoravelLines()
{
    static TypeNamesTable_t table(kTypeNamesLinesRows, 6334, __LINE__,
                                  {&TypeNamesMoravelKeepsLines, true});
    return table;
}

// 0x102 with subtype 5 takes 6425 + 3 = 6428, its row starting at subtype 2; subtype 1 has no row
// and takes 6424 from subtype 0, or the generic 6334 in the strict table.
const TypeNamesRow_t kTypeNamesPointsRows[] = {
    MPL_TN(0x1C, 0x1C, 0, 0, 6393, 6393), MPL_TN(0x1C, 0x1C, 1, 9, 6394, 6402),
    MPL_TN(0x1C, 0x1C, 10, 10, 6484, 6484), MPL_TN(0x1C, 0x1C, 11, 11, 6403, 6403),
    MPL_TN(0x1D, 0x1D, 0, 0, 6404, 6404), MPL_TN(0x2F, 0x2F, 11, 11, 6409, 6409),
    MPL_TN(0x2F, 0x2F, 12, 12, 6410, 6410), MPL_TN(0x64, 0x64, 0, 0, 6405, 6405),
    MPL_TN(0x65, 0x65, 0, 0, 6406, 6406), MPL_TN(0x66, 0x66, 0, 0, 6408, 6408),
    MPL_TN(0x66, 0x66, 20, 20, 6407, 6407), MPL_TN(0x101, 0x101, 0, 0, 6414, 6414),
    MPL_TN(0x101, 0x101, 2, 10, 6415, 6423), MPL_TN(0x102, 0x102, 0, 0, 6424, 6424),
    MPL_TN(0x102, 0x102, 2, 24, 6425, 6447), MPL_TN(0x103, 0x103, 0, 0, 6448, 6448),
    MPL_TN(0x103, 0x103, 1, 8, 6449, 6456), MPL_TN(0x103, 0x103, 9, 9, 6407, 6407),
    MPL_TN(0x103, 0x103, 10, 11, 6457, 6458), MPL_TN(0x104, 0x104, 0, 0, 6459, 6459),
    MPL_TN(0x104, 0x104, 1, 1, 6345, 6345), MPL_TN(0x104, 0x104, 2, 13, 6460, 6471),
    MPL_TN(0x104, 0x104, 14, 14, 6665, 6665), MPL_TN(0x104, 0x104, 15, 15, 6472, 6472),
    MPL_TN(0x107, 0x107, 0, 0, 6473, 6473), MPL_TN(0x107, 0x107, 1, 4, 6474, 6477),
    MPL_TN(0x107, 0x107, 5, 6, 6359, 6360), MPL_TN(0x107, 0x107, 7, 11, 6478, 6482),
    MPL_TN(0x107, 0x107, 12, 12, 6304, 6304), MPL_TN(0x108, 0x108, 0, 0, 6483, 6483),
    MPL_TN(0x109, 0x109, 1, 3, 6411, 6413), MPL_TN(0x110, 0x110, 11, 11, 6409, 6409),
    MPL_TN(0x110, 0x110, 12, 12, 6410, 6410),
};

TypeNamesTable_t& TypeNamesPoints()
{
    static TypeNamesTable_t table(kTypeNamesPointsRows, 6334, __LINE__);
    return table;
}

TypeNamesTable_t& TypeNamesMoravelPoints()
{
    static TypeNamesTable_t table(kTypeNamesPointsRows, 6334, __LINE__,
                                  {&TypeNamesMoravelKeepsPoints, true});
    return table;
}

// Point types 0x16 to 0x1B share one table by subtype band.
const char* TypeNamesBand(std::uint8_t subtype)
{
    static std::deque<TypeNamesEntry_t> bands = [] {
        std::deque<TypeNamesEntry_t> b;
        for (std::uint32_t id = 6386; id <= 6392; ++id) b.emplace_back(id, __LINE__);
        return b;
    }();
    // Subtypes 1 to 3 have a text each, the higher bands share one: 3 gives band 2 and id 6388, 10
    // gives band 4 and 6390, 0 gives band 6 and 6392.
    unsigned band = 6;  // 0 and 23-255
    if (subtype >= 1 && subtype <= 3)
        band = subtype - 1u;
    else if (subtype >= 4 && subtype <= 6)
        band = 3;
    else if (subtype >= 7 && subtype <= 14)
        band = 4;
    else if (subtype >= 15 && subtype <= 22)
        band = 5;
    return bands[band].Text();
}

const char* TypeNamesMoravelPoint66()
{
    // The ordinary table has 6407 for subtype 20 alone and 6408 for the other subtypes of 0x66;
    // here all get 6407.
    static TypeNamesEntry_t entry(6407, __LINE__);
    return entry.Text();
}

#undef MPL_TN

} // namespace

const char* AreaTypeName(std::uint16_t type, std::uint8_t subtype)
{
    return TypeNamesAreas().Lookup(type, subtype);
}

const char* LineTypeName(std::uint16_t type, std::uint8_t subtype)
{
    return TypeNamesLines().Lookup(type, subtype);
}

const char* PointTypeName(std::uint16_t type, std::uint8_t subtype, const char** prefix)
{
    // The caller may pass null when it wants no prefix. Otherwise the pointer is cleared before
    // any return, so it never keeps an old value.
    if (prefix != nullptr) *prefix = nullptr;
    // These types have no rows in the point table and would all get the generic name from it.
    if (type >= 0x16 && type <= 0x1B) return TypeNamesBand(subtype);
    return TypeNamesPoints().Lookup(type, subtype);
}

} // namespace mpl

namespace mpl {

const char* MoravelAreaTypeName(std::uint16_t type, std::uint8_t subtype)
{
    return TypeNamesMoravelAreas().Lookup(type, subtype);
}

const char* MoravelLineTypeName(std::uint16_t type, std::uint8_t subtype)
{
    return TypeNamesMoravelLines().Lookup(type, subtype);
}

const char* MoravelPointTypeName(std::uint16_t type, std::uint8_t subtype, const char** prefix)
{
    if (prefix != nullptr) *prefix = nullptr;
    if (type >= 0x16 && type <= 0x1B) return TypeNamesBand(subtype);
    // Must come before the lookup: the rows for 0x66 are refused in this table, which would answer
    // with the generic 6334.
    if (type == 0x66) return TypeNamesMoravelPoint66();
    return TypeNamesMoravelPoints().Lookup(type, subtype);
}

} // namespace mpl
