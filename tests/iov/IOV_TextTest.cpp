// The unit's text fields in single- and multi-byte code pages, unset floats, the unit clock and
// the code tables.

#include "transfertool/iov/IOV_Codes.h"
#include "transfertool/iov/IOV_Text.h"

#include "glo/GLO_Exception.h"
#include "glo/GLO_Locale.h"
#include "glo/GLO_StrictMBString.h"
#include "pal/PAL_CodePage.h"
#include "pal/PAL_Thread.h"
#include "win/WIN_Exception.h"

#include <gtest/gtest.h>

#include <chrono>
#include <new>
#include <set>
#include <thread>

namespace {

std::string Bytes(const iol::FrameStream_t& stream)
{
    return stream.str();
}

std::string WriteFixedBytes(const std::string& text, std::size_t width)
{
    iol::FrameStream_t out;
    iov::WriteFixed(out, text, width);
    return Bytes(out);
}

std::string ReadFixedText(const std::string& bytes, std::size_t width)
{
    iol::FrameStream_t in;
    in.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    in.seekg(0);
    const std::string text = iov::ReadFixed(in, width);
    EXPECT_FALSE(in.fail());
    return text;
}

TEST(IovText, FixedFieldsInASingleByteCodePage)
{
    const iov::UnitCodePage_t cp(1252);
    struct Row_t {
        const char* text;
        std::size_t width;
        std::string bytes;
    } rows[] = {
        {"Home", 8, "HOME    "},
        {"Brücke", 6, "BR\xDC" "CKE"},           // upper case through the code page
        {"abcdefgh", 4, "ABCD"},                  // cut to the width
        {"", 3, "   "},
    };
    for (const Row_t& row : rows) EXPECT_EQ(WriteFixedBytes(row.text, row.width), row.bytes) << row.text;
    // ß keeps its byte (0xDF) when upper-cased, as the code page has no capital of it.
    EXPECT_EQ(WriteFixedBytes("straße", 6), "STRA\xDF" "E");
}

TEST(IovText, ReceivedFixedFieldsAreFilteredAndTrimmed)
{
    const iov::UnitCodePage_t cp(1252);
    struct Row_t {
        std::string bytes;
        const char* text;
    } rows[] = {
        {"ABCD__  ", "ABCD"},          // two underscores and two blanks all go
        {"ABC _", "ABC "},             // a blank before the underscore stays
        {std::string("A\0B\tC\xDC ", 7), "ABC"},  // zeros, controls and bytes above 0x7E dropped
        {"        ", ""},
    };
    for (const Row_t& row : rows) EXPECT_EQ(ReadFixedText(row.bytes, row.bytes.size()), row.text) << row.text;
}

TEST(IovText, MultiByteCodePageKeepsCharactersAndDoesNotUpperCase)
{
    const iov::UnitCodePage_t cp(932);
    // "東京" in CP932 is 93 8C 8B 9E; "tokyo" stays lower case in a multi-byte code page.
    EXPECT_EQ(WriteFixedBytes("東京tokyo", 10), "\x93\x8C\x8B\x9Etokyo ");
    // A character is never split: 5 bytes of room hold 東京 and one letter.
    EXPECT_EQ(WriteFixedBytes("東京tokyo", 5), "\x93\x8C\x8B\x9Et");
    EXPECT_EQ(WriteFixedBytes("東京", 3), "\x93\x8C ");
    // Trailing blanks are kept in a multi-byte code page; zeros are dropped.
    EXPECT_EQ(ReadFixedText(std::string("\x93\x8C\x8B\x9E\0 ", 6), 6), "東京 ");
}

TEST(IovText, BoundedAndFreeStrings)
{
    const iov::UnitCodePage_t cp(1252);
    iol::FrameStream_t out;
    iov::WriteBounded(out, std::string(70, 'x'), 64);
    iov::WriteFree(out, "Zürich am See");
    const std::string bytes = Bytes(out);
    ASSERT_EQ(bytes.size(), 64u + 14u);
    EXPECT_EQ(bytes.substr(0, 63), std::string(63, 'X'));
    EXPECT_EQ(bytes[63], '\0');
    EXPECT_EQ(bytes.substr(64), std::string("Z\xFCrich am See", 13) + '\0');  // neither cut nor upper-cased

    iol::FrameStream_t in;
    in.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    in.seekg(0);
    EXPECT_EQ(iov::ReadBounded(in, 64), std::string(63, 'X'));
    EXPECT_EQ(iov::ReadFree(in), "Zürich am See");
    EXPECT_FALSE(in.fail());

    // A bounded field that never ends stops at its limit; a free string without its zero fails.
    iol::FrameStream_t open;
    open.write("ABCDEFGH", 8);
    open.seekg(0);
    EXPECT_EQ(iov::ReadBounded(open, 4), "ABCD");
    EXPECT_EQ(iov::ReadFree(open), "");
    EXPECT_TRUE(open.fail());
}

// Database texts cut to a number of characters before they go to the unit: whole characters are
// counted (UTF-8 here), an undecodable byte among them is refused with the bytes named, and
// nothing past the cut is looked at.
TEST(IovText, TextsAreCutToWholeCharactersAndUndecodableBytesAreRefused)
{
    struct Case_t {
        const char* what;
        std::string text;
        std::size_t count;
        std::string cut;  // empty with throws
        bool throws;
    };
    const Case_t cases[] = {
        {"shorter than the cut", "Vaduz", 10, "Vaduz", false},
        {"two-byte letters count once", "M\xC3\xBChle S\xC3\xBC" "d", 6, "M\xC3\xBChle ", false},
        {"a three-byte character whole", "\xE6\x9D\xB1\xE4\xBA\xAC", 1, "\xE6\x9D\xB1", false},
        {"a broken byte past the cut is not decoded", "Schaan\xFF", 6, "Schaan", false},
        {"a broken byte inside the cut", "Sch\xFF" "aan", 6, "", true},
        {"a letter cut short inside the cut", "Triesen\xC3", 10, "", true},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.throws) {
            EXPECT_EQ(iov::CutText(c.text, c.count), c.cut);
            continue;
        }
        try {
            iov::CutText(c.text, c.count);
            ADD_FAILURE() << "no error";
        } catch (const glo::InvalidMBCharacter_t& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind("Invalid MultiByte String\nFailed substring:\n", 0), 0u) << message;
            EXPECT_NE(message.find("Entire String:\n0000: "), std::string::npos) << message;
        }
    }
    // The dump names the bytes from the failing one on, then the whole text.
    try {
        iov::CutText("ab\xFF" "c", 4);
        ADD_FAILURE() << "no error";
    } catch (const glo::InvalidMBCharacter_t& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Invalid MultiByte String\nFailed substring:\n0000: ff 63 \nEntire String:\n0000: 61 62 ff 63 \n");
    }
}

// Plain ASCII skips the conversion where the code page keeps it; every known code page must
// still give what a conversion through the code page's tables gives, ASCII or not.
TEST(IovText, FreeStringsMatchTheCodePageTablesInEveryCodePage)
{
    ASSERT_EQ(glo::GetRuntimeCodePage(), pal::kUtf8CodePage);
    std::string printable;
    for (char c = 0x20; c < 0x7F; ++c) printable += c;
    const std::string texts[] = {printable, "WPT 17", "Zürich am See", "\x01\x7F"};
    for (const std::uint32_t codePage : pal::KnownCodePages()) {
        if (codePage == pal::kUtf8CodePage) continue;
        const iov::UnitCodePage_t cp(codePage);
        for (const std::string& text : texts) {
            iol::FrameStream_t out;
            iov::WriteFree(out, text);
            const std::string bytes = Bytes(out);
            EXPECT_EQ(bytes, pal::FromUtf8(codePage, text) + '\0') << codePage << " " << text;
            iol::FrameStream_t in;
            in.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            in.seekg(0);
            EXPECT_EQ(iov::ReadFree(in), pal::ToUtf8(codePage, bytes.substr(0, bytes.size() - 1))) << codePage << " " << text;
        }
    }
}

TEST(IovText, UnsetFloatsAndTheUnitClock)
{
    EXPECT_TRUE(iov::IsUnset(iov::UnsetFloat()));
    EXPECT_FALSE(iov::IsUnset(1.0e25f * 1.0000001f));
    EXPECT_FALSE(iov::FromUnitFloat(iov::UnsetFloat()).IsSet());
    EXPECT_EQ(iov::FromUnitFloat(12.5f).Get(), 12.5);
    EXPECT_TRUE(iov::IsUnset(iov::ToUnitFloat({})));

    // 2000-01-01 00:00:00 UTC is 315,619,200 s after the unit's epoch.
    const glo::Time_t y2k = glo::Time_t::FromSeconds(946684800);
    EXPECT_EQ(iov::ToUnitTime(y2k), 315619200u);
    EXPECT_EQ(iov::FromUnitTime(315619200u).Get(), y2k);
    for (const std::uint32_t none : {0u, 0x7FFFFFFFu, 0xFFFFFFFFu}) EXPECT_FALSE(iov::FromUnitTime(none).IsSet()) << none;
    EXPECT_FALSE(iov::FromUnitTime(0x7FFFFFF0u).IsSet());  // after 2038: beyond our clock
    EXPECT_THROW(iov::ToUnitTime(glo::Time_t::FromSeconds(100)), glo::Assert_t);  // before the epoch
}

TEST(IovCodes, SymbolTableHoldsEveryDatabaseSymbolOnce)
{
    const iov::CodeTable_t& table = iov::Smbl102Table();
    ASSERT_EQ(table.size(), 221u);
    std::set<std::int32_t> values;
    std::set<std::uint32_t> codes;
    for (const auto& pair : table) {
        values.insert(pair.second);
        codes.insert(pair.first);
    }
    EXPECT_EQ(values.size(), 221u);
    EXPECT_EQ(*values.begin(), 0);
    EXPECT_EQ(*values.rbegin(), 220);
    EXPECT_EQ(codes.size(), 221u);
    struct Row_t {
        std::uint32_t code;
        std::int32_t symbol;
    } rows[] = {{0, 0}, {19, 19}, {21, 20}, {150, 37}, {8195, 66}, {16384, 107}, {181, 150}, {8353, 220}, {8310, 179}};
    for (const Row_t& row : rows) EXPECT_EQ(iov::Smbl102_t(row.code).Get(), row.symbol) << row.code;
    EXPECT_THROW(iov::Smbl102_t(20), glo::OutOfRange_t);
}

TEST(IovCodes, MissesFollowEachFieldsRule)
{
    EXPECT_EQ(iov::Smbl103_t::FromDatabase(200).GetCode(), 0u);  // no code: 0
    EXPECT_EQ(iov::Color108_t::FromDatabase(17).GetCode(), 255u);
    EXPECT_EQ(iov::Color108_t::FromDatabase(5).GetCode(), 4u);
    EXPECT_EQ(iov::Color110_t::FromDatabase(0).GetCode(), 0u);
    EXPECT_EQ(iov::Color110_t(0).Get(), 1);
    EXPECT_EQ(iov::DsplColor109_t::Color_t::FromDatabase(0).GetCode(), 31u);
    EXPECT_EQ(iov::Type150_t::FromDatabase(9).GetCode(), 4u);
    EXPECT_EQ(iov::Type108_t::FromDatabase(12).GetCode(), 0x84u);
    EXPECT_THROW(iov::Dspl104_t::FromDatabase(7), glo::Assert_t);
    EXPECT_THROW(iov::Dspl103_t(3), glo::Assert_t);
    EXPECT_THROW(iov::Smbl103_t(16), glo::OutOfRange_t);
    EXPECT_THROW(iov::Color108_t(16), glo::OutOfRange_t);
    EXPECT_NO_THROW(iov::Type151_t(3));  // the locked class passes
}

} // namespace

namespace {

// What one entry saw of the thread-local state that code pages and faults keep per thread.
struct ThreadDefaults_t {
    std::uint32_t runtimeCodePage = 0;
    std::uint32_t unitCodePage = 0;
    bool translatorInstalled = true;
};

// An entry that reads the state, then leaves the code page selection, the unit code page and
// the fault translator set as a worker that never restored them would (the selectors live on
// in static storage, never destroyed).
std::uint32_t ReadAndLeaveThreadState(ThreadDefaults_t& seen)
{
    alignas(glo::CLocaleSelector_t) static unsigned char selection[sizeof(glo::CLocaleSelector_t)];
    alignas(iov::UnitCodePage_t) static unsigned char unit[sizeof(iov::UnitCodePage_t)];
    seen.runtimeCodePage = glo::GetRuntimeCodePage();
    seen.unitCodePage = iov::GetUnitCodePage();
    seen.translatorInstalled = win::InstallStructuredExceptionTranslator() != nullptr;
    new (selection) glo::CLocaleSelector_t(glo::UsEnglishLocale());
    new (unit) iov::UnitCodePage_t(1250);
    return glo::GetRuntimeCodePage() == 1252 && iov::GetUnitCodePage() == 1250 ? 1u : 0u;
}

} // namespace

// A kept thread runs one entry after another (the route worker's): the second entry on it sees
// the defaults a new thread has, not what the first one left.
TEST(IovText, AKeptThreadsNextEntrySeesTheDefaultCodePagesAndTranslator)
{
    ThreadDefaults_t fresh;
    std::uint32_t firstId = 0;
    {
        pal::Thread_t first([&] { return ReadAndLeaveThreadState(fresh); }, false, true);
        ASSERT_TRUE(first.Join(5000));
        ASSERT_EQ(first.GetExitCode(), 1u);
        firstId = first.GetId();
    }
    EXPECT_EQ(fresh.runtimeCodePage, glo::GetRuntimeCodePage());
    EXPECT_EQ(fresh.unitCodePage, 1252u);
    EXPECT_FALSE(fresh.translatorInstalled);
    bool reused = false;
    for (int attempt = 0; attempt < 100 && !reused; ++attempt) {
        ThreadDefaults_t seen;
        pal::Thread_t next([&] { return ReadAndLeaveThreadState(seen); }, false, true);
        ASSERT_TRUE(next.Join(5000));
        reused = next.GetId() == firstId;
        firstId = next.GetId();
        EXPECT_EQ(seen.runtimeCodePage, fresh.runtimeCodePage);
        EXPECT_EQ(seen.unitCodePage, fresh.unitCodePage);
        EXPECT_FALSE(seen.translatorInstalled);
        if (!reused) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(reused) << "no entry ran on a kept thread";
}
