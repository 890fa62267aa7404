// Names of map object types, from Tarvik_LANG.res.

#include "mpl/MPL_LabelUtils.h"

#include "win/WIN_Resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Checks the type-name lookups of two table revisions against texts loaded from the string
// resources by id. Name and MoravelName turn a kind, type and subtype into a call of the matching
// library function, so the tests can run all three kinds from one table. The table tests compare
// text, while the later ones also compare pointers, because a repeated lookup must return the very
// same address. The test of concurrent first use stands before the sweep over the whole key range,
// which would otherwise have asked for its key already.
std::string TypeNamesText(std::uint32_t id)
{
    return win::LoadResourceString(id, __FILE__, __LINE__).GetText();
}

enum class Kind_t { kArea, kLine, kPoint };

const char* Name(Kind_t kind, std::uint16_t type, std::uint8_t subtype)
{
    // A non-null start value, so the check below proves that the point lookup itself sets the
    // prefix to null.
    const char* prefix = "untouched";
    switch (kind) {
    case Kind_t::kArea: return mpl::AreaTypeName(type, subtype);
    case Kind_t::kLine: return mpl::LineTypeName(type, subtype);
    case Kind_t::kPoint: {
        const char* name = mpl::PointTypeName(type, subtype, &prefix);
        // Not fatal, so the name is still returned and the caller's own checks go on.
        EXPECT_EQ(prefix, nullptr);
        return name;
    }
    }
    // Reached only with a value outside the enumeration; the callers that check for null then
    // report it.
    return nullptr;
}

TEST(MplTypeNames, TableLookups)
{
    struct Case_t {
        Kind_t kind;
        std::uint16_t type;
        std::uint8_t subtype;
        std::uint32_t id;  // 0: the empty text
    };
    const Case_t cases[] = {
        {Kind_t::kArea, 0x04, 200, 6301},  // only a subtype-0 entry: every subtype
        {Kind_t::kArea, 0x0E, 0, 6311},    {Kind_t::kArea, 0x84, 13, 6345},  {Kind_t::kArea, 0x84, 12, 6357},
        {Kind_t::kArea, 0x87, 5, 6342},    {Kind_t::kArea, 0x87, 0, 6342},   {Kind_t::kArea, 0x00, 0, 6342},
        {Kind_t::kArea, 0x86, 18, 6368},   {Kind_t::kArea, 0x86, 1, 6368},   {Kind_t::kArea, 0x86, 6, 6332},
        {Kind_t::kArea, 0x89, 14, 6316},   {Kind_t::kArea, 0x89, 15, 6780},  {Kind_t::kArea, 0x8B, 16, 6322},
        {Kind_t::kArea, 0x4C, 0, 6322},    {Kind_t::kArea, 0x53, 9, 6329},
        {Kind_t::kLine, 0x46, 18, 6385},   {Kind_t::kLine, 0x47, 0, 6334},   {Kind_t::kLine, 0x47, 6, 6504},
        {Kind_t::kLine, 0x48, 10, 6485},   {Kind_t::kLine, 0x48, 9, 6662},   {Kind_t::kLine, 0x16, 3, 6491},
        {Kind_t::kLine, 0x4C, 5, 6781},    {Kind_t::kLine, 0x4B, 0, 6334},   {Kind_t::kLine, 0x1B, 0, 6494},
        {Kind_t::kLine, 0x20, 0, 0},       {Kind_t::kLine, 0x25, 77, 0},     {Kind_t::kLine, 0x49, 3, 0},
        {Kind_t::kLine, 0x100, 0, 6334},
        {Kind_t::kPoint, 0x16, 0, 6392},   {Kind_t::kPoint, 0x16, 23, 6392}, {Kind_t::kPoint, 0x18, 9, 6390},
        {Kind_t::kPoint, 0x18, 200, 6392}, {Kind_t::kPoint, 0x1A, 15, 6391}, {Kind_t::kPoint, 0x1A, 22, 6391},
        {Kind_t::kPoint, 0x1A, 14, 6390},  {Kind_t::kPoint, 0x1B, 1, 6386},  {Kind_t::kPoint, 0x1B, 6, 6389},
        {Kind_t::kPoint, 0x2F, 11, 6409},  {Kind_t::kPoint, 0x2F, 0, 6334},  {Kind_t::kPoint, 0x101, 1, 6414},
        {Kind_t::kPoint, 0x102, 24, 6447}, {Kind_t::kPoint, 0x104, 14, 6665}, {Kind_t::kPoint, 0x107, 12, 6304},
        {Kind_t::kPoint, 0x66, 20, 6407},  {Kind_t::kPoint, 0x66, 19, 6408}, {Kind_t::kPoint, 0x110, 12, 6410},
        {Kind_t::kPoint, 0x15, 0, 6334},
    };
    for (const Case_t& c : cases) {
        const char* name = Name(c.kind, c.type, c.subtype);
        // Fatal, because building a std::string from a null pointer is undefined.
        ASSERT_NE(name, nullptr);
        // Id 0 is never looked up in the resources; it stands for the empty text.
        EXPECT_EQ(std::string(name), c.id ? TypeNamesText(c.id) : "")
            << int(c.kind) << " " << std::hex << c.type << "/" << std::dec << int(c.subtype) << " want " << c.id;
    }
}

// The counterpart of Name for the other revision, with the same arguments, so one key can be put
// to both and the answers set side by side.
const char* MoravelName(Kind_t kind, std::uint16_t type, std::uint8_t subtype)
{
    const char* prefix = "untouched";
    switch (kind) {
    case Kind_t::kArea: return mpl::MoravelAreaTypeName(type, subtype);
    case Kind_t::kLine: return mpl::MoravelLineTypeName(type, subtype);
    case Kind_t::kPoint: {
        const char* name = mpl::MoravelPointTypeName(type, subtype, &prefix);
        EXPECT_EQ(prefix, nullptr);
        return name;
    }
    }
    return nullptr;
}

TEST(MplTypeNames, TransferToolRevision)
{
    // Each key with what the program's tables and the transfer tool's give (0: the empty text).
    struct Case_t {
        Kind_t kind;
        std::uint16_t type;
        std::uint8_t subtype;
        std::uint32_t tarvik, moravel;
    };
    // The fallback is where the revisions differ most. For area 0x84, subtype 13, the first takes
    // the subtype-0 name 6345 and the second the generic 6342, though both give 6345 for subtype 0
    // itself. Area 0x04 has only a subtype-0 entry, and there both give 6301 even for subtype 200.
    const Case_t cases[] = {
        // the newer types: the generic name
        {Kind_t::kArea, 0x88, 0, 6300, 6342},   {Kind_t::kArea, 0x89, 15, 6780, 6342},
        {Kind_t::kArea, 0x8C, 3, 6326, 6342},   {Kind_t::kLine, 0x47, 1, 6505, 6334},
        {Kind_t::kLine, 0x4C, 5, 6781, 6334},   {Kind_t::kPoint, 0x2F, 11, 6409, 6334},
        {Kind_t::kPoint, 0x109, 2, 6412, 6334}, {Kind_t::kPoint, 0x110, 12, 6410, 6334},
        // line types without a name of their own in the program take the generic one there
        {Kind_t::kLine, 0x20, 0, 0, 6334},      {Kind_t::kLine, 0x25, 9, 0, 6334},
        {Kind_t::kLine, 0x49, 0, 0, 6334},
        // point type 0x66: one name for every subtype
        {Kind_t::kPoint, 0x66, 0, 6408, 6407},  {Kind_t::kPoint, 0x66, 20, 6407, 6407},
        {Kind_t::kPoint, 0x66, 7, 6408, 6407},
        // a subtype without an entry of a type that lists single subtypes: the generic name
        {Kind_t::kArea, 0x84, 13, 6345, 6342},  {Kind_t::kArea, 0x85, 7, 6331, 6342},
        {Kind_t::kLine, 0x41, 10, 6507, 6334},  {Kind_t::kLine, 0x43, 1, 6513, 6334},
        {Kind_t::kPoint, 0x101, 1, 6414, 6334}, {Kind_t::kPoint, 0x1C, 12, 6393, 6334},
        // the same in both: listed subtypes, types with only a subtype-0 entry, the bands
        {Kind_t::kArea, 0x84, 0, 6345, 6345},   {Kind_t::kArea, 0x84, 12, 6357, 6357},
        {Kind_t::kArea, 0x04, 200, 6301, 6301}, {Kind_t::kArea, 0x87, 2, 6331, 6331},
        {Kind_t::kLine, 0x46, 18, 6385, 6385},  {Kind_t::kLine, 0x07, 3, 6486, 6486},
        {Kind_t::kPoint, 0x18, 9, 6390, 6390},  {Kind_t::kPoint, 0x1A, 200, 6392, 6392},
        {Kind_t::kPoint, 0x1D, 6, 6404, 6404},  {Kind_t::kPoint, 0x15, 0, 6334, 6334},
    };
    for (const Case_t& c : cases) {
        // Keeps id 0 away from the resource loader, as in the test above.
        const auto text = [](std::uint32_t id) { return id ? TypeNamesText(id) : std::string(); };
        EXPECT_EQ(std::string(Name(c.kind, c.type, c.subtype)), text(c.tarvik))
            << int(c.kind) << " " << std::hex << c.type << "/" << std::dec << int(c.subtype);
        const char* moravel = MoravelName(c.kind, c.type, c.subtype);
        ASSERT_NE(moravel, nullptr);
        EXPECT_EQ(std::string(moravel), text(c.moravel))
            << int(c.kind) << " " << std::hex << c.type << "/" << std::dec << int(c.subtype) << " want " << c.moravel;
        // Both sides are const char*, so this compares addresses: the second call must return the
        // same stored text, not an equal copy.
        EXPECT_EQ(moravel, MoravelName(c.kind, c.type, c.subtype));
    }
}

// The key must stay out of the tests above, or its first use would no longer happen on these
// threads.
TEST(MplTypeNames, ConcurrentFirstUseGivesOneText)
{
    // An entry no test before this one asked for, from several threads at once.
    std::vector<const char*> seen(8);
    std::vector<std::thread> threads;
    // The vector has its full size beforehand and each thread writes only its own element, so the
    // writes need no lock. The index is captured by value because the loop changes it while
    // threads run.
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = mpl::PointTypeName(0x103, 11, nullptr); });
    // Joining makes the threads' writes visible here before the pointers are compared.
    for (std::thread& t : threads) t.join();
    for (const char* s : seen) EXPECT_EQ(s, seen[0]);
    EXPECT_EQ(std::string(seen[0]), TypeNamesText(6458));
}

TEST(MplTypeNames, EveryKeyHasATextAndKeepsItsPointer)
{
    // Every string the tables of both revisions name is in the string table (a missing one
    // would throw), and a second call hands out the very same text.
    for (Kind_t kind : {Kind_t::kArea, Kind_t::kLine, Kind_t::kPoint}) {
        // The counters are wider than the values passed on: an eight-bit subtype could never
        // exceed 255 and the inner loop would not end. The range runs past 0x110, the highest type
        // in the tables above.
        for (unsigned type = 0; type <= 0x120; ++type) {
            // Takes 0 to 30 one by one, then 75, 120, 165, 210 and 255: 36 subtypes for each type,
            // close together where the listed subtypes lie.
            for (unsigned subtype = 0; subtype <= 255; subtype += (subtype < 30 ? 1 : 45)) {
                const auto t = static_cast<std::uint16_t>(type);
                const auto s = static_cast<std::uint8_t>(subtype);
                const char* first = nullptr;
                // The assignment stands inside the macro so that a throwing lookup ends the test
                // with its key in the message, and the pointer is still at hand for the checks
                // below.
                ASSERT_NO_THROW(first = Name(kind, t, s)) << int(kind) << " " << type << "/" << subtype;
                ASSERT_NE(first, nullptr);
                EXPECT_EQ(first, Name(kind, t, s));
                const char* moravel = nullptr;
                ASSERT_NO_THROW(moravel = MoravelName(kind, t, s)) << int(kind) << " " << type << "/" << subtype;
                ASSERT_NE(moravel, nullptr);
                EXPECT_EQ(moravel, MoravelName(kind, t, s));
            }
        }
    }
}

} // namespace
