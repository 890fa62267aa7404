// The trimmer's frame and shared machinery, over small indexes: worked vectors of the widths,
// descriptor words, group lengths and progress; the map list and per-map lists checked against
// the description the index was written from; the type lists, sparse name index and postal
// codes written and read back byte by byte.
#include "mdr/MDR_Trimmer.h"

#include "mapengine/queries/MDB_MdrSearch.h"
#include "support/SUP_MapSearch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using support::Bytes_t;
using support::MemImage_t;

namespace {

// An index opened by the engine over bytes held in memory.
struct OpenIndex_t {
    std::shared_ptr<MemImage_t> image = std::make_shared<MemImage_t>();
    MDB_mdr_type mdr;
    // If the open fails the constructor throws, so the destructor does not run and no close is
    // attempted on an index that did not open. On success the destructor body closes the handle
    // while the image member still holds the bytes.
    explicit OpenIndex_t(const Bytes_t& bytes)
    {
        image->Put("INDEX.MDR", bytes);
        if (MDB_mdr_open(&mdr, "INDEX", nullptr, MemImage_t::Location(image)) != MDB_OK)
            throw std::runtime_error("index does not open");
    }
    ~OpenIndex_t() { MDB_mdr_close(&mdr); }
};

// A file of the test's own, removed at the end.
struct TempPath_t {
    std::string path;
    TempPath_t()
    {
        // mkstemp replaces the X's in place, so the name has to be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/mdr-trim-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) throw std::runtime_error("mkstemp");
        // The path alone is needed: the trimmer opens the file by name, and the empty file keeps
        // that name taken until the destructor removes it.
        close(fd);
        path = name;
    }
    ~TempPath_t() { std::remove(path.c_str()); }
    // Reads what is on disk through a stream of its own, so the tests call it after CloseOutput,
    // when the trimmer's writes have reached the file.
    Bytes_t Read() const
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes_t(std::istreambuf_iterator<char>(in), {});
    }
};

// Appends the low w bytes of v, lowest first, and drops higher bits: Put(b, 0xAB11, 2) adds 0x11,
// 0xAB. w may be at most 8, as a shift by 64 or more is undefined.
void Put(Bytes_t& b, std::uint64_t v, unsigned w)
{
    for (unsigned i = 0; i < w; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A hand-made index of the given sections whose map list has a block per map (ids 1..n), the
// blocks' lists as given (per map: list number -> elements of 1 byte), appended to the file.
Bytes_t IndexWithBlocks(std::map<int, support::SxRawSection_t> sections, const std::vector<std::map<unsigned, std::vector<std::uint8_t>>>& lists)
{
    support::SxRawSection_t& s1 = sections[1];
    s1.bytes.clear();
    // An 8-byte record is the map id in the low four bytes and the offset of the map's block in
    // the high four. The offset stays zero here, because it is known only once the file has been
    // built, and is patched in below.
    for (std::size_t m = 0; m < lists.size(); ++m) Put(s1.bytes, m + 1, 8);
    s1.recSize = 8;
    s1.flags = 1;
    Bytes_t file = support::BuildRawSearchIndex(sections);
    // Section 1's descriptor starts at byte 29 with the section's offset, lowest byte first. The
    // top byte is made unsigned before the shift, since a promoted int could overflow into its
    // sign bit.
    const std::uint32_t sec1 = file[29] | file[30] << 8 | file[31] << 16 | std::uint32_t(file[32]) << 24;
    // For each list number, where the block holds the list's offset and its element count. Lists 0
    // and 1 share the count at 6, so a caller giving both must give them equal lengths.
    constexpr unsigned fieldAt[8][2] = {{2, 6}, {10, 6}, {14, 18}, {22, 26}, {30, 34}, {38, 42}, {46, 50}, {54, 58}};
    for (std::size_t m = 0; m < lists.size(); ++m) {
        // Taken before anything is appended for this map: the block will begin exactly at the
        // present end of the file.
        const auto at = static_cast<std::uint32_t>(file.size());
        for (unsigned i = 0; i < 4; ++i) file[sec1 + m * 8 + 4 + i] = static_cast<std::uint8_t>(at >> (8 * i));
        Bytes_t block(62, 0), data;
        block[0] = 62;
        for (const auto& [list, elems] : lists[m]) {
            // Offsets count from the start of the block, whose 62 bytes come before the data. With
            // a first list of 3 elements the offsets are 62 and then 65. A list not given keeps
            // offset 0 and count 0.
            for (unsigned i = 0; i < 4; ++i) block[fieldAt[list][0] + i] = static_cast<std::uint8_t>((62 + data.size()) >> (8 * i));
            for (unsigned i = 0; i < 4; ++i) block[fieldAt[list][1] + i] = static_cast<std::uint8_t>(elems.size() >> (8 * i));
            data.insert(data.end(), elems.begin(), elems.end());
        }
        file.insert(file.end(), block.begin(), block.end());
        file.insert(file.end(), data.begin(), data.end());
    }
    return file;
}

template <typename F>
void ExpectAssert(F f)
{
    EXPECT_THROW(f(), mdr::Assert_t);
}

} // namespace

// The two widths differ at zero: ByteWidth needs no byte for it, while EngineWidth still yields 1.
// EngineWidth also refuses a value that needs a fifth byte, 0x100000000 being the first.
TEST(MdrTrimWidths, WorkedVectors)
{
    const struct {
        std::uint64_t n;
        unsigned bytes, engine;
    } cases[] = {{0, 0, 1}, {1, 1, 1}, {255, 1, 1}, {256, 2, 2}, {65535, 2, 2}, {65536, 3, 3}, {0xFFFFFF, 3, 3}, {0x1000000, 4, 4}, {0xFFFFFFFF, 4, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(mdr::ByteWidth(c.n), c.bytes) << c.n;
        EXPECT_EQ(mdr::EngineWidth(c.n, "t", 1), c.engine) << c.n;
    }
    EXPECT_THROW(mdr::EngineWidth(0x100000000ull, "t", 1), mdr::Exception_t);
}

TEST(MdrTrimHeader, DescriptorsBeginWhereTheHeaderTableSays)
{
    // Entry 0 is a filler so that the index is the section number. Descriptors take 14 bytes
    // except those of sections 10 and 17, with 12, and section 15, with 9 (223 to 232). The last
    // begins at 412, which makes the header 426 bytes.
    const unsigned at[30] = {0, 29, 43, 57, 71, 85, 99, 113, 127, 141, 155, 167, 181, 195, 209, 223,
                             232, 246, 258, 272, 286, 300, 314, 328, 342, 356, 370, 384, 398, 412};
    for (int s = 1; s <= 29; ++s) EXPECT_EQ(mdr::Header_t::DescriptorAt(s), at[s]) << s;
    // The last descriptor ends where the header does.
    EXPECT_EQ(mdr::Header_t::DescriptorAt(29) + 14, mdr::HEADER_LENGTH);
    mdr::Header_t h;
    h.SetPlace(15, 0x1234, 0x1000000);
    h.SetFlags(15, 1);
    // All four bytes of the flags differ, so a narrower or reordered store would show when they
    // are read back.
    h.SetFlags(10, 0xA0B0C0D0);
    EXPECT_EQ(h.Flags(15), 1u);
    EXPECT_EQ(h.Flags(10), 0xA0B0C0D0u);
    EXPECT_EQ(h.RecSize(10), 0);
    EXPECT_EQ(h.Offset(16), 0u);  // section 15's short form ends before 16 begins
}

TEST(MdrTrimPrefix, DescriptorWordsAndGroupLengths)
{
    // The words fit this layout: the low byte is (record size - 2) << 3 | (value width - 1) << 1 |
    // 1, the high byte is prefix bytes - 1, with 0x20 added where 2 characters are spread over 4
    // bytes. For {70000, 2, 2} the record is 2 + 3 = 5 bytes, giving 3 << 3 | 2 << 1 | 1 = 0x1D
    // and a high byte of 0x01.
    const struct {
        std::uint32_t largest;
        unsigned bytes, chars;
        std::uint16_t word;
    } words[] = {
        {200, 4, 4, 0x0319},    // 1-byte values, 5-byte records, 4 prefix bytes
        {70000, 2, 2, 0x011D},  // 3-byte values, 5-byte records, 2 prefix bytes
        {10, 4, 2, 0x2319},     // 2 characters over 4 prefix bytes
        {0, 1, 1, 0x0001},
    };
    for (const auto& w : words) EXPECT_EQ(mdr::PrefixGroupWord(w.largest, w.bytes, w.chars), w.word) << w.largest;
    // Refused in turn: 16 prefix bytes, no characters at all, and more characters than the prefix
    // has bytes.
    ExpectAssert([] { mdr::PrefixGroupWord(1, 16, 16); });
    ExpectAssert([] { mdr::PrefixGroupWord(1, 4, 0); });
    ExpectAssert([] { mdr::PrefixGroupWord(1, 4, 8); });

    // The low bits of the first byte tell how many bytes follow: 1 for one byte (7 bits of
    // length), 10 for two (14 bits), 100 for three (21 bits) and 000 for four. So 128 becomes 128
    // << 2 | 2 = 0x0202, and 0x4000 becomes 0x4000 << 3 | 4 = 0x020004, stored lowest byte first.
    // The cases sit on both sides of each change of size.
    const struct {
        std::uint32_t length;
        Bytes_t bytes;
    } lengths[] = {
        {127, {0xFF}},
        {128, {0x02, 0x02}},
        {0x3FFF, {0xFE, 0xFF}},
        {0x4000, {0x04, 0x00, 0x02}},
        {0x1FFFFF, {0xFC, 0xFF, 0xFF}},
        {0x200000, {0x00, 0x00, 0x00, 0x01}},
    };
    for (const auto& l : lengths) {
        EXPECT_EQ(mdr::EncodeGroupLength(l.length), l.bytes) << l.length;
        // The engine's reader of the prefix index reads each back.
        auto image = std::make_shared<MemImage_t>();
        image->Put("LENGTH.BIN", l.bytes);
        MDB_file_ptr file;
        ASSERT_EQ(MDB_file_open(MemImage_t::Location(image), &file, "LENGTH.BIN"), MDB_OK);
        MDB_section_type cur;
        // The section is exactly as long as the encoding, so the reader has to finish within the
        // bytes written.
        ASSERT_EQ(MDB_section_open(&cur, file, 0, l.bytes.size(), "length"), MDB_OK);
        std::uint32_t v = 0;
        ASSERT_EQ(MDB_mdr_read_vlen(&cur, &v), MDB_OK) << l.length;
        EXPECT_EQ(v, l.length);
    }
}

TEST(MdrTrimProgress, PercentOfTheEstimate)
{
    OpenIndex_t ix(IndexWithBlocks({}, {{}}));
    mdr::Trimmer_t t(ix.mdr);
    ExpectAssert([&] { t.Percent(0); });  // no total yet
    // Percentages round down (426 of 1000 is 42) and stop at 100 for positions past the total.
    // Position -1 yields 100. A total as small as 5 yields 0 at position 3, not 60.
    const struct {
        std::uint32_t total;
        std::int64_t position;
        std::uint32_t percent;
    } cases[] = {
        {1000, 0, 0}, {1000, 426, 42}, {1000, 999, 99}, {1000, 1000, 100}, {1000, 5000, 100}, {1000, -1, 100},
        // Past 429 MB the product no longer fits 32 bits.
        {4000000000u, 3000000000, 75}, {4000000000u, 430000000, 10},
        {5, 3, 0}, {5, -1, 100},
    };
    for (const auto& c : cases) {
        t.SetProgress(nullptr, nullptr, c.total);
        EXPECT_EQ(t.Percent(c.position), c.percent) << c.total << " " << c.position;
    }
    // Static, so that the callback can count without capturing anything.
    static int calls = 0;
    // The callback's result decides whether work goes on: at 10 of 100 it returns true, at 60 it
    // returns false and ReportProgress throws Abort_t. Both calls are counted, the refused one
    // too.
    t.SetProgress([](std::uint32_t p, void*) { ++calls; return p < 50; }, nullptr, 100);
    t.ReportProgress(10);
    EXPECT_THROW(t.ReportProgress(60), mdr::Abort_t);
    EXPECT_EQ(calls, 2);
}

// --- the sample index of three maps, with blocks per map

namespace {

// The sample's description, the index built from it and the record numbers the builder assigned.
// Tests derive their expectations from content and info, and compare them with what the trimmer
// reads from ix.
struct Sample_t {
    support::SearchIndexContent_t content = support::SampleSearchContent();
    support::SearchIndexInfo_t info;
    std::unique_ptr<OpenIndex_t> ix;
    explicit Sample_t(bool blocks = true)
    {
        // Must be set before the build below, which reads it from content; that is also why ix is
        // a pointer filled in the body.
        content.perMapBlocks = blocks;
        ix = std::make_unique<OpenIndex_t>(support::BuildSearchIndex(content, &info));
    }
};

// The records of the description's items in the maps kept, ascending.
template <typename Items>
std::vector<std::uint32_t> KeptRecords(const Items& items, const std::vector<std::uint32_t>& recs, const std::set<std::uint32_t>& maps)
{
    // items and recs run in parallel: recs[i] is the record number of items[i]. maps holds map
    // numbers from 1, not map ids. Duplicates are not removed, so a record collected twice makes a
    // comparison fail.
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (maps.count(items[i].map)) out.push_back(recs[i]);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(MdrTrimMapList, KeepsTheRequestedMapsInSourceOrder)
{
    Sample_t s;
    // The order of the request does not matter: 103, 101 yields old numbers 1, 3.
    const struct {
        std::vector<std::uint32_t> ids;
        std::vector<std::uint32_t> oldNumbers;
    } cases[] = {{{103, 101}, {1, 3}}, {{102}, {2}}, {{101, 102, 103}, {1, 2, 3}}, {{103}, {3}}};
    for (const auto& c : cases) {
        mdr::Trimmer_t t(s.ix->mdr);
        t.ReadSourceHeader();
        TempPath_t out;
        t.OpenOutput(out.path);
        const std::uint32_t n = t.WriteMapList(c.ids, 0, false);
        t.CloseOutput();
        EXPECT_EQ(n, 4 * c.ids.size());
        std::vector<std::uint32_t> old, ids;
        for (const auto& m : t.KeptMaps()) old.push_back(m.oldNumber);
        EXPECT_EQ(old, c.oldNumbers);
        // New numbers run from 1 without gaps in source order, so when maps 1 and 3 are kept, old
        // map 3 becomes 2.
        for (std::size_t k = 0; k < old.size(); ++k) EXPECT_EQ(t.NewMapNumber(old[k]), k + 1);
        const Bytes_t b = out.Read();
        ASSERT_EQ(b.size(), 4 * c.ids.size());
        for (std::size_t k = 0; k < old.size(); ++k) EXPECT_EQ(mdr::GetUint(b.data() + 4 * k, 4), s.content.mapIds[old[k] - 1]);
        // The new map list holds bare 4-byte ids with flags 0; the block offsets are not carried
        // over.
        EXPECT_EQ(t.NewHeader().RecSize(1), 4);
        EXPECT_EQ(t.NewHeader().Flags(1), 0u);
    }
}

TEST(MdrTrimMapList, RefusesWhatCannotBeTrimmed)
{
    Sample_t s;
    // A map asked for twice, an unknown map, and an unknown map beside a known one, which must not
    // be dropped silently.
    for (const std::vector<std::uint32_t>& ids : {std::vector<std::uint32_t>{101, 101}, {104}, {101, 999}}) {
        mdr::Trimmer_t t(s.ix->mdr);
        ExpectAssert([&] { t.TrimmedSize(ids); });
    }
    Sample_t plain(false);  // a map list without per-map blocks
    mdr::Trimmer_t t(plain.ix->mdr);
    ExpectAssert([&] { t.TrimmedSize({101}); });
}

TEST(MdrTrimMapList, PerMapListsHoldTheKeptMapsRecords)
{
    Sample_t s;
    for (const std::set<std::uint32_t>& maps : {std::set<std::uint32_t>{1}, {2}, {3}, {1, 3}, {1, 2, 3}}) {
        std::vector<std::uint32_t> ids;
        for (std::uint32_t m : maps) ids.push_back(s.content.mapIds[m - 1]);
        mdr::Trimmer_t t(s.ix->mdr);
        t.ReadSourceHeader();
        // With true as the last argument the maps are chosen and numbered without an output being
        // open. The lists below depend on that choice.
        t.WriteMapList(ids, 0, true);
        EXPECT_EQ(t.CollectPerMapList(0, 0), KeptRecords(s.content.pois, s.info.poiRec, maps));
        EXPECT_EQ(t.CollectPerMapList(2, 0), KeptRecords(s.content.streets, s.info.streetRec, maps));
        EXPECT_EQ(t.CollectPerMapList(3, 0), KeptRecords(s.content.cities, s.info.cityRec, maps));
        EXPECT_EQ(t.CollectPerMapList(4, 0), KeptRecords(s.content.postals, s.info.postalRec, maps));
        // One kept map at a time: the lists of all are their union.
        std::vector<std::uint32_t> joined;
        // The second argument picks one kept map by its new number, from 1; 0 stands for all of
        // them. The joined lists are sorted but not made unique, so equality also shows that no
        // city record is listed under two maps.
        for (std::uint32_t k = 1; k <= maps.size(); ++k) {
            const auto one = t.CollectPerMapList(3, k);
            joined.insert(joined.end(), one.begin(), one.end());
        }
        std::sort(joined.begin(), joined.end());
        EXPECT_EQ(joined, t.CollectPerMapList(3, 0));
        ExpectAssert([&] { t.CollectPerMapList(8, 0); });
        ExpectAssert([&] { t.CollectPerMapList(0, static_cast<std::uint32_t>(maps.size() + 1)); });
    }
}

TEST(MdrTrimMapList, DamagedListsAreErrors)
{
    support::SxRawSection_t cities;  // five 4-byte city records
    for (int i = 0; i < 5; ++i) Put(cities.bytes, 1, 4);
    cities.recSize = 4;
    // Elements are 1-byte record numbers, valid from 1 to 5 here. The first case has valid numbers
    // but six of them for five records, so it is the count that must be caught.
    const struct {
        std::vector<std::uint8_t> elems;
    } cases[] = {
        {{1, 2, 3, 4, 5, 1}},  // more elements than the section has records
        {{0}},                 // record 0
        {{6}},                 // past the last record
    };
    for (const auto& c : cases) {
        OpenIndex_t ix(IndexWithBlocks({{5, cities}}, {{{3, c.elems}}}));
        mdr::Trimmer_t t(ix.mdr);
        t.ReadSourceHeader();
        t.WriteMapList({1}, 0, true);
        EXPECT_THROW(t.CollectPerMapList(3, 0), mdr::Exception_t);
    }
}

TEST(MdrTrimTypeLists, KeepTheTypesSeenInTheKeptData)
{
    support::SxRawSection_t s3, s4;
    // Stored as the type followed by 0xAB, a byte that must pass through unchanged and take no
    // part in the match.
    for (std::uint8_t type : {0x10, 0x11, 0x12}) Put(s3.bytes, type | 0xAB00u, 2);
    s3.recSize = 2;
    s3.flags = 7;
    const std::uint8_t s4recs[][3] = {{0x2A, 9, 1}, {0x2A, 9, 2}, {0x2B, 9, 1}};
    for (const auto& r : s4recs) s4.bytes.insert(s4.bytes.end(), r, r + 3);
    s4.recSize = 3;
    OpenIndex_t ix(IndexWithBlocks({{3, s3}, {4, s4}}, {{}}));
    mdr::Trimmer_t t(ix.mdr);
    t.ReadSourceHeader();
    // The first number of a key matches the second argument of FilterTypeList, followed by type
    // and subtype. In section 4 {0x2A, 2} is found; {0x2B, 7} matches nothing, because the record
    // for 0x2B has subtype 1.
    t.SeenKeys() = {{4, 0x11, 0}, {2, 0x2A, 2}, {2, 0x2B, 7}};
    TempPath_t out;
    t.OpenOutput(out.path);
    EXPECT_EQ(t.FilterTypeList(0, 4), 2u);  // section 3: the type alone
    // The first argument is the position in the output, here the 2 bytes already written; the
    // result is the number of bytes added.
    EXPECT_EQ(t.FilterTypeList(2, 2), 3u);  // section 4: type and last byte as subtype
    EXPECT_EQ(t.FilterTypeList(5, 0), 0u);  // section 2: empty
    ExpectAssert([&] { t.FilterTypeList(5, 1); });
    t.CloseOutput();
    EXPECT_EQ(out.Read(), (Bytes_t{0x11, 0xAB, 0x2A, 9, 2}));
}

TEST(MdrTrimPrefix, IndexOfTheCollectedGroups)
{
    OpenIndex_t ix(IndexWithBlocks({}, {{}}));
    mdr::Trimmer_t t(ix.mdr);
    t.ReadSourceHeader();
    mdr::PrefixGroup_t streets{mdr::PrefixGroupWord(3, 4, 4), {}};
    for (const auto& [p, v] : std::vector<std::pair<std::string, std::uint32_t>>{{"Abbe", 1}, {"Main", 2}, {"Mi", 3}}) {
        mdr::PrefixEntry_t e;
        // A shorter prefix leaves the rest of the array zero, so "Mi" is written as 'M', 'i', 0,
        // 0.
        std::copy(p.begin(), p.end(), e.prefix.begin());
        e.value = v;
        streets.entries.push_back(e);
    }
    // The value width comes from the group's word, not from its entries: 300 asks for two bytes,
    // so the value 2 is written as 2, 0. "Main" is cut to its two characters and padded with
    // zeros.
    mdr::PrefixGroup_t cities{mdr::PrefixGroupWord(300, 4, 2), {streets.entries[1]}};
    t.PrefixGroups() = {streets, cities};
    TempPath_t out;
    t.OpenOutput(out.path);
    // For each group, one length byte, the 2-byte word and the records: three of 5 bytes, then one
    // of 6. The length counts word and records, hence 17 and 8 in the expected bytes.
    EXPECT_EQ(t.WritePrefixIndex(0), 1u + 2 + 15 + 1 + 2 + 6);
    t.CloseOutput();
    const Bytes_t expected = {
        17 * 2 + 1, 0x19, 0x03, 'A', 'b', 'b', 'e', 1, 'M', 'a', 'i', 'n', 2, 'M', 'i', 0, 0, 3,
        // two characters kept of four bytes, 2-byte values
        8 * 2 + 1, 0x23, 0x23, 'M', 'a', 0, 0, 2, 0,
    };
    EXPECT_EQ(out.Read(), expected);
}

TEST(MdrTrimSparse, EntriesEveryNinetyPercentOfTheSpacing)
{
    // Ten records of 2-byte prefixes over every 500th point, a spacing of 1024.
    support::SxRawSection_t s12;
    // Prefixes "ax" to "jx" at points 1, 501, up to 4501.
    for (std::uint32_t i = 0; i < 10; ++i) {
        s12.bytes.push_back(static_cast<std::uint8_t>('a' + i));
        s12.bytes.push_back('x');
        Put(s12.bytes, 1 + 500 * i, 2);
    }
    s12.recSize = 4;
    s12.flags = 2 << 8 | 1;
    OpenIndex_t ix(IndexWithBlocks({{12, s12}}, {{}}));
    // Values in the new index are positions among the kept points, from 1. With the odd points
    // kept, "ex" at 2001 has 1000 kept before it and becomes 1001 = 0x03E9. "dx" is passed over,
    // as it lies just 750 past the first entry and 0.9 * 1024 is 921.6. "ix" follows at 2001 =
    // 0x07D1.
    const struct {
        std::vector<std::uint32_t> kept;
        Bytes_t bytes;
    } cases[] = {
        // Every odd point: 250 kept per record, past 921 at the fifth and ninth.
        {[] { std::vector<std::uint32_t> k; for (std::uint32_t i = 1; i < 5000; i += 2) k.push_back(i); return k; }(),
         {'a', 'x', 1, 0, 'e', 'x', 0xE9, 0x03, 'i', 'x', 0xD1, 0x07}},
        // Fewer kept than 0.9 of the spacing: no entry at all.
        {[] { std::vector<std::uint32_t> k; for (std::uint32_t i = 1; i <= 900; ++i) k.push_back(i); return k; }(), {}},
    };
    for (const auto& c : cases) {
        mdr::Trimmer_t t(ix.mdr);
        t.ReadSourceHeader();
        TempPath_t out;
        t.OpenOutput(out.path);
        EXPECT_EQ(t.WriteSparseIndex(0, 12, c.kept), c.bytes.size());
        t.CloseOutput();
        EXPECT_EQ(out.Read(), c.bytes);
        EXPECT_EQ(t.NewHeader().RecSize(12), 4);
    }
}

TEST(MdrTrimPostal, KeptCodesWithNewMapNumbers)
{
    Sample_t s;
    for (const std::set<std::uint32_t>& maps : {std::set<std::uint32_t>{2}, {1, 3}, {1, 2, 3}}) {
        std::vector<std::uint32_t> ids;
        for (std::uint32_t m : maps) ids.push_back(s.content.mapIds[m - 1]);
        mdr::Trimmer_t t(s.ix->mdr);
        t.ReadSourceHeader();
        // Run before the output is opened, so that the file holds the postal codes alone.
        t.WriteMapList(ids, 0, true);
        TempPath_t out;
        t.OpenOutput(out.path);
        const std::uint32_t n = t.WritePostalCodes(0);
        t.CloseOutput();
        // Expected: the description's codes of the kept maps in index order, each as its new
        // map number (1 byte for up to 255 maps) and its 2-byte id.
        std::map<std::uint32_t, const support::SxPostal_t*> byRecord;
        // Keyed by record number, so that walking the map gives index order whatever the order of
        // the description.
        for (std::size_t i = 0; i < s.content.postals.size(); ++i)
            if (maps.count(s.content.postals[i].map)) byRecord[s.info.postalRec[i]] = &s.content.postals[i];
        Bytes_t expected;
        for (const auto& [rec, p] : byRecord) {
            // The place of the map in the ordered set, from 1, is its new number: with maps 1 and
            // 3 kept, map 3 is written as 2.
            Put(expected, static_cast<std::uint32_t>(std::distance(maps.begin(), maps.find(p->map)) + 1), 1);
            Put(expected, p->id, 2);
        }
        EXPECT_EQ(out.Read(), expected);
        EXPECT_EQ(n, expected.size());
        EXPECT_EQ(t.NewHeader().RecSize(6), 3);
    }
}

TEST(MdrTrimSize, EstimateGrowsWithTheKeptMaps)
{
    Sample_t s;
    std::uint32_t last = 0;
    // Each set contains the one before it, so the estimate must rise strictly; starting from 0, a
    // single map must already need some space. TrimmedSize is called on a fresh trimmer, with no
    // ReadSourceHeader before it.
    for (const std::vector<std::uint32_t>& ids : {std::vector<std::uint32_t>{103}, {101, 103}, {101, 102, 103}}) {
        mdr::Trimmer_t t(s.ix->mdr);
        const std::uint32_t size = t.TrimmedSize(ids);
        EXPECT_GT(size, last);
        last = size;
    }
}
