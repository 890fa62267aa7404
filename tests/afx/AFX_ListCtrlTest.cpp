// Report lists: rows owning their objects, copying selected rows, the column layout kept in
// the registry (and refused when the stored positions are not a permutation), selection ranges.
#include "afx/AFX_ListCtrl.h"
#include "AFX_TestRegistry.h"

#include "win/WIN_RegValue.h"

#include <gtest/gtest.h>

#include <QHeaderView>

using namespace pal::gui;

namespace {

// Parent window for the lists. Each test declares it before its lists, so it is destroyed after
// them.
struct Host_t {
    Window_t window;
    Host_t() { window.Create(nullptr, {0, 0, 400, 300}, kWsPopup); }
};

// Counts its living instances, so a test can tell whether a list frees or leaks the objects of its
// rows. The copy constructor is written out because an implicit one would not count: every copy
// would then lower the total when it died. Declaring it also leaves the type without a move
// constructor, so moves are counted as copies.
struct Counted_t {
    static int alive;
    int value;
    explicit Counted_t(int v) : value(v) { ++alive; }
    Counted_t(const Counted_t& o) : value(o.value) { ++alive; }
    ~Counted_t() { --alive; }
};
int Counted_t::alive = 0;

// Reads the stored position straight from the registry, past any Header_t, so a test can tell what
// has been written from what a header merely holds in memory.
std::int32_t StoredPosition(const win::RegKey_t& listKey, int column)
{
    win::RegKey_t key(listKey, std::to_string(column), win::RegKey_t::KeyReader_t());
    win::ConstRegValue_t<std::int32_t> value(key, "Position", {});
    value.Read();
    return value.Get();
}

} // namespace

TEST(ListCtrl, RowsOwnTheirObjectsAndCopyAsTabSeparatedText)
{
    // Stays outside the inner block, so that the list alone dies at its end and the object count
    // can be checked afterwards.
    Host_t host;
    {
        afx::ListCtrl_t<Counted_t> list;
        ASSERT_TRUE(list.Create(host.window, {0, 0, 300, 200}, 10));
        for (int c = 0; c < 3; ++c) list.InsertColumn(c, ListColumn_t{kLvcfmtLeft, 50, "C" + std::to_string(c), c, -1});
        EXPECT_EQ(list.InsertRow(0, "a", Counted_t(1)), 0);
        EXPECT_EQ(list.InsertRow(1, "b", Counted_t(2)), 1);
        EXPECT_EQ(list.InsertTextOnly(2, "c"), 2);  // appending at the count
        // With three rows the valid insert positions are 0 to 3, so 4 would leave a gap and
        // throws. The temporary passed in is destroyed as well, which is why the count below is
        // still 2.
        EXPECT_THROW(list.InsertRow(4, "d", Counted_t(4)), glo::OutOfRange_t);
        EXPECT_EQ(Counted_t::alive, 2);
        EXPECT_EQ(list.GetItemObject(1)->value, 2);
        // A row without an object gives null; a row number past the end throws instead.
        EXPECT_EQ(list.GetItemObject(2), nullptr);
        EXPECT_THROW(list.GetItemObject(3), glo::OutOfRange_t);
        // Replacing must free the old object: the count stays at 2 rather than rising to 3.
        list.SetItemObject(0, Counted_t(10));
        EXPECT_EQ(list.GetItemObject(0)->value, 10);
        EXPECT_EQ(Counted_t::alive, 2);

        list.SetItemText(0, 1, "a1");
        list.SetItemText(0, 2, "a2");
        list.SetItemText(2, 1, "c1");
        list.SetItemState(0, kLvisSelected, kLvisSelected);
        list.SetItemState(2, kLvisSelected, kLvisSelected);
        // Row 1 is not selected and is skipped. Row 2 has no text in its last column, yet the tab
        // before it is kept, so each copied line has the same number of fields.
        EXPECT_EQ(list.GetSelectedText(), "a\ta1\ta2\r\nc\tc1\t\r\n");

        list.DeleteAllItems();
        EXPECT_EQ(Counted_t::alive, 0);
        // Gives the list one object again, so that the check after the block proves its destructor
        // frees rows nobody deleted.
        list.InsertRow(0, "e", Counted_t(5));
        EXPECT_EQ(Counted_t::alive, 1);
    }
    EXPECT_EQ(Counted_t::alive, 0);  // freed with the list
}

TEST(Header, ColumnLayoutIsKeptPerListAndReplacedWhenTheColumnsChange)
{
    // Outlives all the headers below, because each later one starts from what an earlier one
    // stored.
    TestRegistry_t registry;
    Host_t host;
    // Builds a header on the same "Waypoints" key each time. Column i defaults to position i and
    // width 60 + i, so column 2 is 62 wide.
    auto makeHeader = [&](std::uint32_t count) {
        auto header = std::make_unique<afx::Header_t>(registry.root, "Waypoints", count);
        for (std::uint32_t i = 0; i < count; ++i)
            header->AddColumn(i, static_cast<std::int32_t>(i), "Column " + std::to_string(i), kLvcfmtLeft, 60 + static_cast<std::int32_t>(i));
        return header;
    };
    {
        auto header = makeHeader(3);
        EXPECT_THROW(header->AddColumn(5, 0, "x", 0, 10), glo::Assert_t);
        ListView_t list;
        ASSERT_TRUE(list.Create(host.window, {0, 0, 300, 200}, 11));
        header->Apply(list);
        EXPECT_EQ(list.GetColumnCount(), 3);
        EXPECT_EQ(list.GetColumnWidth(2), 62);
        // The user drags column 2 to the front and widens column 0.
        list.Header()->moveSection(2, 0);
        list.SetColumnWidth(0, 99);
        // Takes over the dragged order 2, 0, 1, which puts column 0 at position 1. The header only
        // holds this for now; the registry still reads 0.
        header->ReadColumnOrder(list);
        EXPECT_EQ(StoredPosition(header->GetKey(), 0), 0);  // nothing written yet
    }
    // Save was never called: leaving the block destroyed the header, and the layout was written by
    // then.
    EXPECT_EQ(StoredPosition(win::RegKey_t(registry.root, "Waypoints", win::RegKey_t::KeyReader_t()), 0), 1);
    {
        auto header = makeHeader(3);
        ListView_t list;
        ASSERT_TRUE(list.Create(host.window, {0, 0, 300, 200}, 12));
        header->Apply(list);
        std::vector<std::int32_t> order;
        list.GetColumnOrder(order);
        // The order lists columns by place on screen, while each column's position is the inverse:
        // column 2 comes first, so columns 0, 1 and 2 have positions 1, 2 and 0.
        EXPECT_EQ(order, (std::vector<std::int32_t>{2, 0, 1}));
        EXPECT_EQ(list.GetColumnWidth(0), 99);
        EXPECT_EQ(header->GetColumns()[0].position, 1);
        EXPECT_EQ(header->GetColumns()[1].position, 2);
        EXPECT_EQ(header->GetColumns()[2].position, 0);
    }
    {
        // Five columns over three stored: every column starts from its defaults.
        auto header = makeHeader(5);
        // Column 0 is back at 60 instead of the stored 99, and column 2 at position 2 instead of
        // 0. A changed column count discards the whole stored layout, not just the new columns.
        EXPECT_EQ(header->GetColumns()[0].width, 60);
        EXPECT_EQ(header->GetColumns()[2].position, 2);
    }
}

// A list that goes writes its layout at once; the header, kept to the end of the process,
// then has nothing left to write (it must not touch settings a next start may own by then).
TEST(Header, SaveWritesTheChangedLayoutAtOnceAndLeavesNothingForTheEnd)
{
    TestRegistry_t registry;
    Host_t host;
    const win::RegKey_t listKey(registry.root, "Tracks", win::RegKey_t::KeyCreator_t());
    {
        afx::Header_t header(registry.root, "Tracks", 2);
        header.AddColumn(0, 0, "A", kLvcfmtLeft, 50);
        header.AddColumn(1, 1, "B", kLvcfmtLeft, 70);
        ListView_t list;
        ASSERT_TRUE(list.Create(host.window, {0, 0, 300, 200}, 14));
        header.Apply(list);
        list.Header()->moveSection(1, 0);
        header.ReadColumnOrder(list);
        // Writes while the header and list are both still alive. The move swapped the two columns,
        // so column 0 is stored at 1 and column 1 at 0.
        header.Save();
        EXPECT_EQ(StoredPosition(listKey, 0), 1);
        EXPECT_EQ(StoredPosition(listKey, 1), 0);
        // Whatever the settings hold from now on is not this header's to overwrite: a header
        // with nothing changed writes nothing when it goes.
        win::RegValue_t<std::int32_t>(win::RegKey_t(listKey, "0", win::RegKey_t::KeyCreator_t()), "Position", {}).Set(7);
        header.Save();
        EXPECT_EQ(StoredPosition(listKey, 0), 7);
    }
    // The header has now been destroyed too, and the foreign 7 survived that as well as the second
    // Save.
    EXPECT_EQ(StoredPosition(listKey, 0), 7);
    EXPECT_EQ(StoredPosition(listKey, 1), 0);
}

TEST(Header, StoredPositionsThatAreNoPermutationFallBackToTheDefaults)
{
    // Duplicates, a distinct but too large 3, a negative value, one value throughout, and a number
    // far beyond the column count. With three columns only arrangements of 0, 1 and 2 are valid.
    const std::vector<std::vector<std::int32_t>> stored = {{0, 0, 1}, {0, 1, 3}, {-1, 0, 1}, {2, 2, 2}, {1000000, 0, 1}};
    for (const auto& positions : stored) {
        // A fresh registry for each case keeps one layout from leaking into the next.
        TestRegistry_t registry;
        Host_t host;
        {
            win::RegKey_t listKey(registry.root, "Routes", win::RegKey_t::KeyCreator_t());
            for (int i = 0; i < 3; ++i) {
                win::RegKey_t key(listKey, std::to_string(i), win::RegKey_t::KeyCreator_t());
                win::RegValue_t<std::int32_t>(key, "Position", glo::Optional_t<std::int32_t>(0)).Set(positions[static_cast<std::size_t>(i)]);
            }
        }
        afx::Header_t header(registry.root, "Routes", 3);
        // The defaults 1, 2, 0 differ from the order of adding, so falling back to them can be
        // told apart from leaving the columns as inserted. Column 2 has position 0, which gives
        // the order 2, 0, 1.
        header.AddColumn(0, 1, "A", 0, 40);
        header.AddColumn(1, 2, "B", 0, 40);
        header.AddColumn(2, 0, "C", 0, 40);
        ListView_t list;
        ASSERT_TRUE(list.Create(host.window, {0, 0, 300, 200}, 13));
        header.Apply(list);
        std::vector<std::int32_t> order;
        list.GetColumnOrder(order);
        EXPECT_EQ(order, (std::vector<std::int32_t>{2, 0, 1})) << positions[0] << "," << positions[1] << "," << positions[2];
        EXPECT_EQ(header.GetColumns()[0].position, 1);
    }
}

TEST(Selection, RangesShrinkAndReverse)
{
    afx::Selection_t empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetEnd(), 0);
    afx::Selection_t s(2, 5, 3);
    // Mirrors the range in a list of 10 rows. The end is exclusive, so 2 to 5 becomes 10 - 5 = 5
    // to 10 - 2 = 8, while the anchor is a row and becomes 10 - 1 - 3 = 6. The range before the
    // turn goes into the history.
    s.Reverse(10);
    EXPECT_EQ(s.GetFirst(), 5);
    EXPECT_EQ(s.GetEnd(), 8);
    EXPECT_EQ(s.GetAnchor(), 6);
    ASSERT_EQ(s.GetHistory().size(), 1u);
    EXPECT_EQ(s.GetHistory()[0].GetFirst(), 2);
    // Takes two rows off the end, 8 - 2 = 6. The anchor 6 would now lie outside, so it is pulled
    // back to the last row, 5.
    s.Shrink(2);
    EXPECT_EQ(s.GetEnd(), 6);
    EXPECT_EQ(s.GetAnchor(), 5);
    afx::Selection_t anchorless(4, 6, -1);
    // An anchor of -1 means none was given, and the first row stands in.
    EXPECT_EQ(anchorless.GetAnchor(), 4);
    // This constructor refuses an empty range and an anchor outside the range; an empty selection
    // comes from the default constructor.
    EXPECT_THROW(afx::Selection_t(5, 5, 5), glo::Assert_t);
    EXPECT_THROW(afx::Selection_t(2, 5, 7), glo::Assert_t);
    s = empty;
    EXPECT_TRUE(s.IsEmpty());
}

TEST(ListCtrl, SortArrowsComeFromTheResourceFileAndFollowTheSortedColumn)
{
    Host_t host;
    afx::ListCtrl_t<int> list;
    ASSERT_TRUE(list.Create(host.window, {0, 0, 300, 200}, 14));
    for (int c = 0; c < 3; ++c) list.InsertColumn(c, ListColumn_t{kLvcfmtLeft, 50, "C", c, -1});
    EXPECT_THROW(list.InitSortIndicator(nullptr), glo::Assert_t);
    list.InitSortIndicator([](std::intptr_t a, std::intptr_t b) { return a < b ? -1 : a > b; });
    const auto arrows = afx::ListCtrlBase_t::SortArrows();
    ASSERT_NE(arrows, nullptr);
    EXPECT_EQ(arrows->GetCount(), 3);
    EXPECT_EQ(arrows->GetImageSize().cx, 14);
    EXPECT_EQ(qAlpha(arrows->Get(1).pixel(0, 0)), 0);  // light grey is transparent
    EXPECT_EQ(list.GetHeaderImageList(), arrows);
    ListColumn_t column;
    list.GetColumn(0, column);
    // Before any sort column is chosen, column 0 carries the arrow, image 1.
    EXPECT_EQ(column.image, 1);
    EXPECT_TRUE(column.format & kLvcfmtBitmapOnRight);

    list.SetSortColumn(2, false);
    list.UpdateSortIndicator();
    list.GetColumn(0, column);
    // The cleared format flag shows that the arrow has left column 0. Passing false above selects
    // image 2 for the new column instead of image 1.
    EXPECT_FALSE(column.format & kLvcfmtImage);
    list.GetColumn(2, column);
    EXPECT_EQ(column.image, 2);
    EXPECT_TRUE(column.format & kLvcfmtImage);

    // Row images leave the header's arrows alone.
    list.SetImageListKeepHeader(std::make_shared<ImageList_t>(16, 16));
    EXPECT_EQ(list.GetHeaderImageList(), arrows);
}
