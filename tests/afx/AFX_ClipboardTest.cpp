// Clipboard transactions: the item layouts, several formats in one transaction read back by
// format, and what another program may have put there (foreign, truncated, oversized blocks).
#include "afx/AFX_Clipboard.h"
#include "afx/AFX_ListCtrl.h"

#include "pal/gui/PAL_Application.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <string>

namespace {

// Exercises the clipboard in both directions: output objects gather items and publish them
// together when the transaction object is destroyed, while input objects look items up by format
// number. Binary items carry a 4-byte length, low byte first, ahead of their data, and that length
// is checked against the real block when the item is read. The tests use the clipboard of the
// running Qt application, which they all share, so each one puts its own content there before
// reading.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (const int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

// Registers anew on each call and relies on a known name giving back its old number, so the tests
// need not share a variable.
std::uint32_t WaypointFormat() { return afx::RegisterClipboardFormat("Velmor.Waypoints"); }
std::uint32_t RouteFormat() { return afx::RegisterClipboardFormat("Velmor.Routes"); }

// Puts a raw block under a format, as another program could.
void PutForeign(const std::string& mime, const std::string& block)
{
    // Not deleted here, because setMimeData hands ownership to the clipboard.
    auto* data = new QMimeData;
    data->setData(QString::fromStdString(mime), QByteArray(block.data(), static_cast<qsizetype>(block.size())));
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace

TEST(ClipItems, LayoutsOfTextAndBinaryItems)
{
    // The worked examples: "ab" is 61 62 00; five bytes take nine; an empty item is four zeros.
    EXPECT_EQ(afx::OClipText_t("ab").Block(), Bytes({0x61, 0x62, 0x00}));
    EXPECT_EQ(afx::OClipBinary_t("12345").Block(), Bytes({5, 0, 0, 0, '1', '2', '3', '4', '5'}));
    EXPECT_EQ(afx::OClipBinary_t("").Block(), Bytes({0, 0, 0, 0}));
    // 300 is 0x012C, the smallest kind of case that shows the byte order: 2C comes before 01.
    const std::string big(300, 'x');
    EXPECT_EQ(afx::EncodeClipBinary(big).substr(0, 4), Bytes({0x2C, 0x01, 0, 0}));
}

TEST(ClipFormats, RegisteredNamesKeepTheirNumberAndTravelAsMimeTypes)
{
    const std::uint32_t w = WaypointFormat();
    EXPECT_GE(w, afx::kFirstRegisteredClipFormat);
    EXPECT_EQ(afx::RegisterClipboardFormat("Velmor.Waypoints"), w);
    EXPECT_NE(RouteFormat(), w);
    EXPECT_EQ(afx::ClipboardFormatMimeType(w), "application/x-velmor-Velmor.Waypoints");
    EXPECT_EQ(afx::ClipboardFormatMimeType(afx::kClipText), "text/plain");
    // The name becomes part of a MIME type, so an empty name and ones with a slash, a space or a
    // quote are refused at registration.
    for (const char* bad : {"", "a/b", "with space", "x\"y"}) EXPECT_THROW(afx::RegisterClipboardFormat(bad), glo::OutOfRange_t) << bad;
    EXPECT_THROW(afx::ClipboardFormatMimeType(0xBEEF), glo::OutOfRange_t);
}

TEST(ClipTransaction, SeveralFormatsInOneTransactionReadBackByFormat)
{
    // A zero in the middle and a final 0xFF show that the data is carried by length and not ended
    // at a zero byte.
    const std::string waypoints = Bytes({1, 2, 3, 0, 0xFF});
    {
        afx::OClipboard_t out;
        out.AddText("Name\tLatitude\r\n");
        out.AddBinary(WaypointFormat(), waypoints);
        out.AddBinary(RouteFormat(), "");
        // Nothing reaches the clipboard before the transaction ends.
        afx::IClipboard_t before;
        EXPECT_FALSE(before.Offers(WaypointFormat()));
    }
    // Other programs see the text without its zero byte.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "Name\tLatitude\r\n");

    afx::IClipboard_t in;
    EXPECT_TRUE(in.IsAvailable());
    EXPECT_EQ(in.GetText(), "Name\tLatitude\r\n");
    // Constructing an item updates the flag of the clipboard object it reads from, so the flag is
    // checked after each one and speaks for the latest format asked for.
    afx::IClipBinary_t w(in, WaypointFormat());
    EXPECT_TRUE(in.IsAvailable());
    EXPECT_EQ(w.GetBytes(), waypoints);
    bin::basic_stringstream stream;
    stream.setstate(std::ios::failbit);  // cleared by the read
    w.ReadInto(stream);
    EXPECT_TRUE(stream.good());
    EXPECT_EQ(stream.str(), waypoints);
    afx::IClipBinary_t r(in, RouteFormat());
    EXPECT_TRUE(in.IsAvailable());
    EXPECT_EQ(r.GetBytes(), "");

    // A format not offered: an empty item, the flag cleared, reading it an assertion.
    afx::IClipBinary_t missing(in, afx::RegisterClipboardFormat("Velmor.Tracks"));
    EXPECT_FALSE(in.IsAvailable());
    EXPECT_FALSE(missing.HasData());
    bin::basic_stringstream none;
    EXPECT_THROW(missing.ReadInto(none), glo::Assert_t);
}

TEST(ClipTransaction, ForeignTruncatedAndOversizedBlocksAreRefusedWithTheReason)
{
    const std::uint32_t format = WaypointFormat();
    const std::string mime = afx::ClipboardFormatMimeType(format);
    // A length of 0xFFFFFFFC plus its own 4 bytes is 0 in 32 bits, so a check by such a sum would
    // let it pass. In the text case the characters "<way" are read as a length of about two
    // thousand million. The oversized block starts with length 0 and would be valid but for the
    // size limit.
    struct Case_t {
        const char* label;
        std::string block;
        const char* reason;  // a part of the message
    } cases[] = {
        {"shorter than the length", Bytes({1, 0}), "cannot hold the 4-byte length"},
        {"length one past the block", Bytes({4, 0, 0, 0, 'a', 'b', 'c'}), "runs past the 3 bytes"},
        {"length near 2^32", Bytes({0xFC, 0xFF, 0xFF, 0xFF, 'a'}), "runs past the 1 byte"},
        {"text from another program", "<waypoint>Home</waypoint>", "runs past"},
        {"block over the limit", std::string(afx::kMaxClipItemSize + 1, '\0'), "larger than"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        PutForeign(mime, c.block);
        afx::IClipboard_t in;
        afx::IClipBinary_t item(in, format);
        // A damaged block still counts as present; it is refused only when it is read.
        ASSERT_TRUE(item.HasData());
        bin::basic_stringstream stream;
        try {
            item.ReadInto(stream);
            ADD_FAILURE() << "accepted";
        } catch (const afx::BadClipboardData_t& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Velmor.Waypoints"), std::string::npos) << e.what();
        }
        EXPECT_EQ(stream.str(), "");  // nothing written from a refused item
    }
    // Bytes after the item are ignored, never read into it.
    PutForeign(mime, Bytes({2, 0, 0, 0, 'o', 'k', 'x', 'y'}));
    afx::IClipboard_t in;
    EXPECT_EQ(afx::IClipBinary_t(in, format).GetBytes(), "ok");
}

TEST(ClipTransaction, ListCopyPutsTheSelectedRowsAsText)
{
    pal::gui::Window_t parent;
    ASSERT_TRUE(parent.Create(nullptr, {0, 0, 300, 200}, pal::gui::kWsPopup));
    afx::ListCtrl_t<int> list;
    ASSERT_TRUE(list.Create(parent, {0, 0, 300, 200}, 100));
    list.InsertColumn(0, pal::gui::ListColumn_t{pal::gui::kLvcfmtLeft, 80, "Name", 0, -1});
    list.InsertColumn(1, pal::gui::ListColumn_t{pal::gui::kLvcfmtLeft, 80, "Elevation", 1, -1});
    for (int i = 0; i < 3; ++i) {
        list.InsertRow(i, "P" + std::to_string(i), i);
        list.SetItemText(i, 1, std::to_string(100 * i));
    }
    // The constant is given twice, as the new state and as the mask of the bits to change. Row 1
    // stays unselected and must be missing from the text.
    list.SetItemState(0, pal::gui::kLvisSelected, pal::gui::kLvisSelected);
    list.SetItemState(2, pal::gui::kLvisSelected, pal::gui::kLvisSelected);
    list.CopySelectedText();
    afx::IClipboard_t in;
    // Columns are separated by a tab, and each row ends with a line break, the last one too.
    EXPECT_EQ(in.GetText(), "P0\t0\r\nP2\t200\r\n");
}
