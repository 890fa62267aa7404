/*
 * Checks the product file reader from single header fields up to the signature over the whole
 * file. A builder assembles the records in memory, and most tests parse them through a stream
 * without touching the disk. A file on disk is used where the product's path matters: for the date
 * of legacy products and for the integrity check. The last tests feed the reader through a
 * counting stream buffer, to see how much of a padded file is taken before it is refused or
 * accepted.
 */
#include "tdb/TDB_Product.h"
#include "tdb/TDB_ProductDir.h"

#include "support/SUP_ProductFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <streambuf>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using namespace std::string_literals;
using support::ProductFile_t;
using support::ProductHeader_t;

// Parses the bytes with the one-argument Read, which does not insist on a signature. The path
// matters for legacy headers, whose family version can depend on the date of that file.
tdb::Product_t ReadProduct(const std::string& bytes, const std::string& path = {})
{
    tdb::Product_t product("maps", "base.img", path, {}, {}, {}, false);
    bin::basic_stringstream in(bytes, std::ios_base::in);
    product.Read(in);
    return product;
}

// The optional groups of a header follow one another, so a count of n means that groups 1 to n are
// present and the rest are absent.
ProductHeader_t HeaderWithGroups(int groups, std::uint32_t code = 0x00020003)
{
    ProductHeader_t header;
    header.optionalGroups = groups;
    header.code = code;
    return header;
}

TEST(ProductCrc, MatchesTheStandardCheckValue)
{
    // 0xCBF43926 is the well-known CRC-32 result for these nine digits. The bitwise helper must
    // reach it too before it can serve as the yardstick for a whole file below.
    EXPECT_EQ(tdb::Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(support::Crc32Bitwise("123456789"), 0xCBF43926u);
    const std::string bytes = ProductFile_t().Copyrights({"a", "b"}).Unsigned();
    EXPECT_EQ(tdb::Crc32(bytes.data(), bytes.size()), support::Crc32Bitwise(bytes));
}

TEST(ProductHeader, AbsentGroupsLeaveTheirDefaults)
{
    // The upper 16 bits of a code are the family: 0x00080005 is family 8. With no optional group
    // in the header, the values checked below that belong to such groups are the reader's own
    // defaults.
    const tdb::Product_t product = ReadProduct(ProductFile_t(HeaderWithGroups(0, 0x00080005)).Unsigned());
    EXPECT_EQ(product.GetCode(), 0x00080005u);
    EXPECT_EQ(product.GetFormatVersion(), 400);
    EXPECT_EQ(product.GetName(), "Test Roads");
    EXPECT_EQ(product.GetFamilyName(), "Test Family");
    EXPECT_EQ(product.GetFamilyVersion(), 300);
    EXPECT_EQ(product.GetIntegrityFlag(), 0);
    EXPECT_EQ(product.GetDetailThreshold(), 32);
    EXPECT_EQ(product.GetBaseMapFlag1(), 1);
    EXPECT_EQ(product.GetBaseMapFlag3(), 1);
    EXPECT_EQ(product.GetCodePage(), 1252u);
    EXPECT_EQ(product.GetParameter10000(), 10000u);
    // Without its group the box is empty, not a box of zero coordinates that would lie at 0, 0.
    EXPECT_TRUE(product.GetBox().IsEmpty());
    EXPECT_FALSE(product.GetFirstRestrictionPair().a.IsSet());
    EXPECT_EQ(product.GetRoutingFlag(), 0);  // family 8 is not meant for routing
    EXPECT_EQ(product.GetRegions().GetProductKey(), 0x00080005u);

    // The routing defaults hang on the product code.
    struct Case_t {
        std::uint32_t code;
        int groups;
        std::uint8_t routingFlag, exponent;
    };
    // The exponent belongs to group 2: code 0x00020001 with one group gets the default of 24, and
    // with two groups the 0 in the header takes precedence. Family 9 shows the usual defaults,
    // routing flag 1 and exponent 0.
    const Case_t cases[] = {
        {0x00090001, 0, 1, 0},
        {0x003C0001, 5, 0, 0},   // family 60
        {0x00020001, 1, 1, 24},  // the one product with its own routing exponent
        {0x00020001, 2, 1, 0},   // ... unless the header gives one
    };
    for (const Case_t& c : cases) {
        const tdb::Product_t p = ReadProduct(ProductFile_t(HeaderWithGroups(c.groups, c.code)).Unsigned());
        EXPECT_EQ(p.GetRoutingFlag(), c.routingFlag) << std::hex << c.code;
        EXPECT_EQ(p.GetRoutingSizeExponent(), c.exponent) << std::hex << c.code;
    }
}

TEST(ProductHeader, ReadsEveryGroup)
{
    ProductHeader_t h;
    h.integrityFlag = 1;
    h.detailThreshold = 20;
    h.baseMapFlag2 = 0;
    h.windowFlag = 3;
    h.routingSizeExponent = 18;
    h.displayFlag1 = 4;
    h.displayFlag3 = 6;
    // With 2^31 units to 180 degrees, north and south are 45 degrees, west is 90 E and east is
    // about 0.09 W. West is greater than east, so the box spans the 180 degree meridian and must
    // still not count as empty.
    h.north = 1 << 29;
    h.east = -(1 << 20);
    h.south = -(1 << 29);
    h.west = 1 << 30;
    h.codePage = 1250;
    h.parameter10000 = 7;
    h.routingFlag = 0;
    h.profileFlag = 1;
    h.profileFlag2 = 1;
    // The first pair is incomplete and the flag below is 0, so the full pair (11, 12) alone makes
    // the product restricted.
    h.firstA = 0;
    h.firstB = 7;
    h.restrictionFlag = 0;
    h.secondA = 11;
    h.secondB = 12;
    const tdb::Product_t product = ReadProduct(ProductFile_t(h).Unsigned());
    EXPECT_EQ(product.GetDetailThreshold(), 20);
    EXPECT_EQ(product.GetBaseMapFlag2(), 0);
    EXPECT_EQ(product.GetWindowFlag(), 3);
    EXPECT_EQ(product.GetRoutingSizeExponent(), 18);
    EXPECT_EQ(product.GetDisplayFlag1(), 4);
    EXPECT_EQ(product.GetDisplayFlag3(), 6);
    ASSERT_FALSE(product.GetBox().IsEmpty());
    EXPECT_EQ(product.GetBox().North(), 1 << 29);
    EXPECT_EQ(product.GetBox().East(), -(1 << 20));
    EXPECT_EQ(product.GetBox().South(), -(1 << 29));
    EXPECT_EQ(product.GetBox().West(), 1 << 30);
    EXPECT_EQ(product.GetCodePage(), 1250u);
    EXPECT_EQ(product.GetParameter10000(), 7u);
    EXPECT_EQ(product.GetRoutingFlag(), 0);
    EXPECT_EQ(product.GetProfileFlag2(), 1);
    // A pair value of 0 is absent: (0, 7) keeps only 7 and is no restriction.
    EXPECT_FALSE(product.GetFirstRestrictionPair().a.IsSet());
    EXPECT_EQ(product.GetFirstRestrictionPair().b.Get(), 7u);
    EXPECT_EQ(product.GetSecondRestrictionPair().a.Get(), 11u);
    EXPECT_TRUE(product.HasRestrictions());

    // Now neither pair is complete and the flag is 0, which leaves no restriction. Setting the
    // flag to 2 is then enough by itself.
    h.secondA = 0;
    EXPECT_FALSE(ReadProduct(ProductFile_t(h).Unsigned()).HasRestrictions());
    h.restrictionFlag = 2;
    EXPECT_TRUE(ReadProduct(ProductFile_t(h).Unsigned()).HasRestrictions());
}

TEST(ProductHeader, ProfileDataByCodeFamilyOrFlag)
{
    struct Case_t {
        std::uint32_t code;
        std::uint8_t flag2;
        bool expected;
    };
    // Codes 6 and 9 qualify as whole codes, 0x001E0002 and 0x00340001 through their families 30
    // and 52. Family 51 does not, unless the header's flag says so.
    const Case_t cases[] = {{6, 0, true}, {9, 0, true}, {10, 0, false}, {0x001E0002, 0, true},
                            {0x00340001, 0, true}, {0x00330001, 0, false}, {0x00330001, 1, true}};
    for (const Case_t& c : cases) {
        // Nine groups are written so that the header really contains the second profile flag.
        ProductHeader_t h = HeaderWithGroups(9, c.code);
        h.profileFlag2 = c.flag2;
        EXPECT_EQ(ReadProduct(ProductFile_t(h).Unsigned()).HasProfileData(), c.expected) << std::hex << c.code;
    }
}

TEST(ProductHeader, BadHeadersAreRefused)
{
    // 499 is the last format version accepted and 500 the first refused.
    ProductHeader_t v499;
    v499.formatVersion = 499;
    EXPECT_EQ(ReadProduct(ProductFile_t(v499).Unsigned()).GetFormatVersion(), 499);
    ProductHeader_t v500;
    v500.formatVersion = 500;
    EXPECT_THROW(ReadProduct(ProductFile_t(v500).Unsigned()), tdb::Product_t::UnsupportedFormatVersion_t);

    ProductHeader_t badBox;
    // 2^30 units are 90 degrees, so this latitude lies one unit beyond the pole.
    badBox.north = (1 << 30) + 1;
    EXPECT_THROW(ReadProduct(ProductFile_t(badBox).Unsigned()), glo::OutOfRange_t);

    // Code, format version and the start of a name, without the zero that would end it.
    std::string noNameEnd;
    support::PutU32(noNameEnd, 1);
    support::PutU16(noNameEnd, 400);
    noNameEnd += "Name";
    // Each group that begins must be complete: cut the header inside groups 1, 3 and 9.
    const std::string full = support::HeaderPayload(ProductHeader_t());
    // Without optional groups the payload ends with the zero after the family name, so dropping
    // the last byte leaves that name open.
    const std::string shortFamily = support::HeaderPayload(HeaderWithGroups(0));
    struct Case_t {
        const char* label;
        std::string bytes;
    };
    // In the group 3 row, eleven zero bytes complete groups 1 and 2, and the five after them are
    // too few for group 3. The s suffix keeps the zero bytes of such literals, which a plain C
    // string would end at.
    const Case_t cases[] = {
        {"empty file", ""},
        {"first record is not the header", std::string(ProductFile_t().Unsigned()).replace(0, 1, "C")},
        {"name without its end", support::OldRecord('P', noNameEnd)},
        {"family name without its end", support::OldRecord('P', shortFamily.substr(0, shortFamily.size() - 1))},
        {"group 1 cut short", support::OldRecord('P', shortFamily + "\x01\x20\x01")},
        {"group 3 cut short", support::OldRecord('P', shortFamily + std::string(11, '\0') + "\x00\x00\x00\x00\x00"s)},
        {"group 9 cut short", support::OldRecord('P', full.substr(0, full.size() - 2))},
        {"header longer than the file", ProductFile_t().Unsigned().substr(0, 12)},
        {"legacy name the table does not know", ProductFile_t([] {
                                                    ProductHeader_t h;
                                                    h.legacy = true;
                                                    h.name = "Unknown Atlas";
                                                    return h;
                                                }()).Unsigned()},
    };
    for (const Case_t& c : cases) EXPECT_THROW(ReadProduct(c.bytes), glo::Exception_t) << c.label;
}

TEST(ProductHeader, LegacyHeadersTakeTheFamilyFromTheTable)
{
    support::TempDir_t dir;
    ProductHeader_t h;
    h.legacy = true;
    // The family is recognised from the start of the product name. This one has a fixed version in
    // the table, so the read succeeds without a path.
    h.name = "Harbour Charts East";
    const tdb::Product_t fixed = ReadProduct(ProductFile_t(h).Unsigned());
    EXPECT_EQ(fixed.GetFamilyName(), "Harbour Charts");
    EXPECT_EQ(fixed.GetFamilyVersion(), 100);

    // A family without a version of its own takes it from the year of the file's last change.
    h.name = "Roadway Atlas";
    const std::string bytes = ProductFile_t(h).Unsigned();
    const std::string path = dir / "old.tdb";
    support::WriteFile(path, bytes);
    struct Case_t {
        int year;
        int version;  // -1: refused
    };
    // The year decides: a file changed in 1998 gives version 200 and one from 1999 gives 201,
    // while 2003 has no version and is refused.
    for (const Case_t& c : {Case_t{1998, 200}, Case_t{1999, 201}, Case_t{2003, -1}}) {
        std::tm fields{};
        fields.tm_year = c.year - 1900;
        // Months count from 0, so this is 15 June. In the middle of the year no time zone can move
        // the date into another year.
        fields.tm_mon = 5;
        fields.tm_mday = 15;
        // Sets the access and the modification time alike. The product's bytes are the same in
        // each round, so the date alone changes the outcome.
        const timespec when[2] = {{::timegm(&fields), 0}, {::timegm(&fields), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), when, 0), 0);
        if (c.version < 0) {
            EXPECT_THROW(ReadProduct(bytes, path), glo::Exception_t) << c.year;
        } else {
            const tdb::Product_t p = ReadProduct(bytes, path);
            EXPECT_EQ(p.GetFamilyName(), "Roadway Atlas");
            EXPECT_EQ(p.GetFamilyVersion(), c.version) << c.year;
        }
    }
}

TEST(ProductRecords, CopyrightsNamesAndUnknownRecords)
{
    ProductFile_t file;
    // Region names are a number byte followed by a zero-ended text. The literal is split before
    // "Again" because A is a hexadecimal digit and would otherwise become part of the escape.
    file.Add('R', "\x01One\0\x02Two\0"s)
        .FlaggedCopyrights({{0x0A000206u, "Data B"}, {0x00000101u, "Data A"}, {0, "Data A"}})
        .Add('X', "skip me")
        .Add('R', "\x03Three\0\x03" "Again\0"s)
        .SubRegionNames({{{1, 2}, "North"}, {{1, 1}, "South"}, {{1, 2}, "Later"}});
    const tdb::Product_t product = ReadProduct(file.Signed());

    // A later 'R' replaces the first; the first name of a key wins.
    EXPECT_EQ(product.GetRegionNames().GetNames(), (tdb::RegionNames_t::Map_t{{3, "Three"}}));
    const auto& sub = product.GetSubRegionNames().GetNames();
    // Three entries were given for two keys: "Later" repeats the key {1, 2} and is dropped. The
    // map sorts by key, so {1, 1} comes first although it was written second.
    ASSERT_EQ(sub.size(), 2u);
    EXPECT_EQ(sub.begin()->second, "South");
    EXPECT_EQ(sub.at({1, 2}), "North");
    EXPECT_EQ(product.GetSignature().GetBytes().size(), 20u);

    // Ordered by text without duplicates; the flags word decoded bit by bit.
    ASSERT_EQ(product.GetCopyright().Count(), 2u);
    // The file lists "Data B" before "Data A", and "Data A" a second time with flags 0; the entry
    // that remains shows the flags of 0x00000101.
    const tdb::CopyrightEntry_t& a = *product.GetCopyright().begin();
    const tdb::CopyrightEntry_t& b = *std::next(product.GetCopyright().begin());
    EXPECT_EQ(a.text, "Data A");
    EXPECT_TRUE(a.flag5 && a.flag6);
    EXPECT_FALSE(a.flag1 || a.flag2 || a.flag3 || a.flag4);
    EXPECT_EQ(b.text, "Data B");
    EXPECT_TRUE(b.flag1 && b.flag2);  // bits 1, 2 and 9
    EXPECT_FALSE(b.flag6);
    // The top byte holds the scale in tenths: 0x0A is 10 and gives 1.0.
    EXPECT_FLOAT_EQ(b.scale, 1.0f);   // top byte 10

    tdb::Copyright_t merged;
    merged.Merge(product.GetCopyright());
    EXPECT_EQ(merged.Count(), 0u);  // A is hidden, B is not shown
    // A line added as plain text has the flags a merge looks for, unlike the two lines from the
    // file.
    merged.Add("Velmor maps");
    EXPECT_TRUE(merged.begin()->flag1 && merged.begin()->flag2 && merged.begin()->flag6);
}

TEST(ProductRecords, OldCopyrightRecordsAndTheDefault)
{
    const tdb::Product_t old =
        ReadProduct(ProductFile_t().Copyrights({"COPYRIGHT 1995-1999 VELMOR LTD.", "Map data"}).Unsigned());
    ASSERT_EQ(old.GetCopyright().Count(), 2u);
    // Old records have no flags word. The capitals of the stored line come out in mixed case, and
    // the line gets its first flag set.
    EXPECT_EQ(old.GetCopyright().begin()->text, "Copyright 1995-1999 Velmor Ltd.");
    EXPECT_TRUE(old.GetCopyright().begin()->flag1);

    const tdb::Product_t none = ReadProduct(ProductFile_t().Unsigned());
    ASSERT_EQ(none.GetCopyright().Count(), 1u);
    EXPECT_EQ(none.GetCopyright().begin()->text, tdb::Copyright_t::kDefaultLine);
}

TEST(ProductRecords, InconsistentRecordsAreErrors)
{
    support::LeafRecord_t leaf;
    leaf.sizes = {100};
    struct Case_t {
        const char* label;
        std::string bytes;
    };
    // Several rows hold one good entry followed by the start of another, so a reader that stops
    // after the first would miss the error. "flags word cut short" leaves two of four bytes, and
    // the signature row announces 0x14, that is 20 bytes, and supplies three.
    const Case_t cases[] = {
        {"two copyright records", ProductFile_t().Copyrights({"a"}).FlaggedCopyrights({{0, "b"}}).Unsigned()},
        {"a second run of regions", ProductFile_t().Leaf(leaf).Copyrights({"a"}).Leaf(leaf).Unsigned()},
        {"flags word cut short", ProductFile_t().Add('D', "\x01\x00\x00\x00text\0\x01\x02"s).Unsigned()},
        {"flagged text without its end", ProductFile_t().Add('D', "\x01\x00\x00\x00text"s).Unsigned()},
        {"old copyright text without its end", ProductFile_t().Add('C', "one\0two"s).Unsigned()},
        {"region name without its end", ProductFile_t().Add('R', "\x01Name"s).Unsigned()},
        {"sub-region entry cut short", ProductFile_t().Add('S', "\x01\x02Name\0\x01"s).Unsigned()},
        {"unknown record longer than the file", ProductFile_t().Raw("X\x10\x00" "abc"s).Unsigned()},
        {"signature longer than the file", ProductFile_t().Raw("T\x14\x00" "abc"s).Unsigned()},
        {"a stray byte at the end", ProductFile_t().Raw("Q").Unsigned()},
    };
    for (const Case_t& c : cases) EXPECT_THROW(ReadProduct(c.bytes), glo::Exception_t) << c.label;
}

class ProductIntegrity : public ::testing::Test {
protected:
    // Writes the bytes as a product file and checks it as the catalogue does.
    void Check(const std::string& bytes)
    {
        // The same bytes go to the stream and to the file that the product's path names, so the
        // parsed product and the file on disk agree when the integrity check runs.
        const std::string path = dir_ / "product.tdb";
        support::WriteFile(path, bytes);
        bin::basic_stringstream in(bytes, std::ios_base::in);
        tdb::Product_t product("maps", "base.img", path, {}, {}, {}, false);
        product.Read(in);
        tdb::ProductDir_t::CheckIntegrity(product);
    }

    support::TempDir_t dir_;
};

TEST_F(ProductIntegrity, SignatureCoversEverythingBeforeIt)
{
    ProductFile_t file;
    file.Composite(1, 0, {}).Copyrights({"Data"});
    // The argument fills the signature bytes that do not belong to the checksum. Two different
    // fillers must both pass.
    EXPECT_NO_THROW(Check(file.Signed(0x00)));
    EXPECT_NO_THROW(Check(file.Signed(0xEE)));  // the filler is not examined

    std::string damaged = file.Signed();
    // Index 5 lies in the product code, after the type byte and the two-byte length, so the file
    // still parses and fails on its checksum.
    damaged[5] ^= 0x01;
    EXPECT_THROW(Check(damaged), tdb::ProductDir_t::TdbFileError_t);

    std::string wrongCrc = file.Signed();
    // The signature is the last 20 bytes of the file, and the offsets say where the checksum bytes
    // sit in it. This flips one bit of the third.
    wrongCrc[wrongCrc.size() - 20 + support::kSignatureCrcOffsets[2]] ^= 0x40;
    EXPECT_THROW(Check(wrongCrc), tdb::ProductDir_t::TdbFileError_t);
}

TEST_F(ProductIntegrity, WhenTheCheckIsDue)
{
    // Format 300 asks for a signature when the header's integrity flag is set. With the flag at 0
    // an unsigned file passes, and so does a signed one.
    ProductHeader_t old;
    old.formatVersion = 300;
    old.integrityFlag = 0;
    EXPECT_NO_THROW(Check(ProductFile_t(old).Unsigned()));  // nothing asks for a check
    EXPECT_NO_THROW(Check(ProductFile_t(old).Signed()));
    old.integrityFlag = 1;
    EXPECT_THROW(Check(ProductFile_t(old).Unsigned()), tdb::ProductDir_t::TdbFileError_t);

    // The default format, 400, needs a signature even when the flag is 0.
    ProductHeader_t current;
    current.integrityFlag = 0;
    EXPECT_THROW(Check(ProductFile_t(current).Unsigned()), tdb::ProductDir_t::TdbFileError_t);

    // A signature of another length, and one that is not the file's last record.
    EXPECT_THROW(Check(ProductFile_t().Add('T', std::string(19, 'x')).Unsigned()), tdb::ProductDir_t::TdbFileError_t);
    // The signature itself is valid here; the empty record behind it, three bytes long, is what
    // makes the file fail.
    const std::string signedFile = ProductFile_t().Signed();
    EXPECT_THROW(Check(signedFile + support::OldRecord('X', "")), tdb::ProductDir_t::TdbFileError_t);
}

// Serves bytes 4 KiB at a time and counts what a reader took, to see how much of a file it read.
class CountingBuffer_t : public std::streambuf {
public:
    explicit CountingBuffer_t(std::string bytes) : bytes_(std::move(bytes)) {}
    std::size_t Served() const { return served_; }

protected:
    // Exposes the next chunk as a window straight into the string, without copying. next_ then
    // marks the end of that window, not the reading position, and a chunk counts as served in full
    // even if the reader takes one byte of it.
    int_type underflow() override
    {
        if (next_ >= bytes_.size()) return traits_type::eof();
        const std::size_t n = std::min<std::size_t>(4096, bytes_.size() - next_);
        char* start = bytes_.data() + next_;
        setg(start, start, start + n);
        next_ += n;
        served_ += n;
        // to_int_type keeps a byte of 0xFF from looking like the end of the stream.
        return traits_type::to_int_type(*start);
    }
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override
    {
        // The reading position is the window's end less what is still unread. With 100 bytes taken
        // from the first chunk, 4096 - 3996 gives 100.
        const off_type here = static_cast<off_type>(next_) - (egptr() - gptr());
        const off_type base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? here : static_cast<off_type>(bytes_.size());
        return seekpos(pos_type(base + off), std::ios_base::in);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode) override
    {
        // A position equal to the size is allowed, so a reader can seek to the end to learn the
        // length.
        if (pos < 0 || static_cast<std::size_t>(pos) > bytes_.size()) return pos_type(off_type(-1));
        next_ = static_cast<std::size_t>(pos);
        // Drops the window, so the next read goes through underflow at the new place. Bytes
        // fetched again after a seek are counted again, and asking for the position also passes
        // through here.
        setg(nullptr, nullptr, nullptr);
        return pos;
    }

private:
    std::string bytes_;
    std::size_t next_ = 0;
    std::size_t served_ = 0;
};

// A product file padded with zeros after its signature: as the catalogue reads it, it is refused
// by its last bytes before the padding (a run of empty records of type 0) is read.
TEST(ProductPadding, ACataloguedFileThatDoesNotEndWithItsSignatureIsRefusedFirst)
{
    // Adds 1 MiB of zeros, which would parse as some 350000 empty records of three bytes each.
    const std::string padded = ProductFile_t().Composite(1, 0, {}).Copyrights({"Data"}).Signed() + std::string(1 << 20, '\0');
    CountingBuffer_t buffer(padded);
    bin::basic_istream in(&buffer);
    tdb::Product_t product("maps", "base.img", "padded.tdb", {}, {}, {}, false);
    try {
        // The second argument asks for the signature at the end of the file, so the refusal comes
        // from Read itself and not from a later integrity check. The path names no real file; the
        // stream is what counts.
        product.Read(in, true);
        ADD_FAILURE() << "a padded product file was read";
    } catch (const tdb::ProductDir_t::TdbFileError_t& e) {
        // The same exception class also reports other faults, such as a wrong checksum, so the
        // text must tell which one it was.
        EXPECT_NE(std::string(e.what()).find("does not end with its signature"), std::string::npos) << e.what();
    }
    // The limit is far below the padded size and leaves room for a few chunks at the start and the
    // end of the file.
    EXPECT_LT(buffer.Served(), 64u * 1024) << "of " << padded.size() << " bytes";

    // The same file unpadded reads as before, also through the counting buffer.
    CountingBuffer_t whole(ProductFile_t().Composite(1, 0, {}).Copyrights({"Data"}).Signed());
    bin::basic_istream wholeIn(&whole);
    tdb::Product_t read("maps", "base.img", "whole.tdb", {}, {}, {}, false);
    read.Read(wholeIn, true);
    EXPECT_EQ(read.GetSignature().GetBytes().size(), tdb::Signature_t::kSize);
    EXPECT_EQ(read.GetCopyright().Count(), 1u);
}

// An old product that needs no signature may carry unknown records, zero padding among them:
// they are stepped over and the rest reads as without them.
TEST(ProductPadding, UnknownRecordsAndZeroPaddingAreSkipped)
{
    ProductHeader_t old;
    old.formatVersion = 300;
    old.integrityFlag = 0;
    const std::string plain = ProductFile_t(old).Copyrights({"Data"}).Unsigned();
    // 3000 zeros make 1000 complete empty records and 30000 make 10000: a record needs three
    // bytes, a type and a two-byte length. The unknown record between them has contents to step
    // over as well.
    const std::string padded = ProductFile_t(old).Raw(std::string(3000, '\0')).Add('X', std::string(5000, 'x'))
                                   .Copyrights({"Data"}).Raw(std::string(30000, '\0')).Unsigned();
    for (const std::string* bytes : {&plain, &padded}) {
        CountingBuffer_t buffer(*bytes);
        bin::basic_istream in(&buffer);
        tdb::Product_t product("maps", "base.img", "old.tdb", {}, {}, {}, false);
        product.Read(in, true);
        ASSERT_EQ(product.GetCopyright().Count(), 1u);
        EXPECT_EQ(product.GetCopyright().begin()->text, "Data");
        // Holds when the file is read straight through to its end; a seek back would count bytes
        // twice, and stopping early in a file of several chunks would count too few.
        EXPECT_EQ(buffer.Served(), bytes->size());
    }
    // Padding cut inside a record is still an error.
    EXPECT_THROW(ReadProduct(ProductFile_t(old).Raw(std::string(3001, '\0')).Unsigned()), glo::Exception_t);
    // The length says 0x10, that is 16 bytes, and 15 follow.
    EXPECT_THROW(ReadProduct(ProductFile_t(old).Raw("X\x10\x00"s + std::string(15, 'x')).Unsigned()), glo::Exception_t);
}

} // namespace
