// The unit information dialog over a frame server that identified (or lost) a unit.

#include "app/link/dlg/APP_UnitInfoDialog.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using UnitInfo_t = app::UnitInfoDialog_t;

// The frame server is built on the queue, so the queue has to stay declared before it.
struct UnitServers_t {
    app::SharedTxQueue_t queue;
    app::FrameServer_t frames{queue};

    // The two identity frames go in before the status, because the dialog fills its fields from
    // the frames the server holds when the status changes. The version counts hundredths, so 370
    // reads "3.70".
    void Identify(std::int16_t version, std::uint32_t id)
    {
        ioa::ProductData_t product;
        product.productId = 999;
        product.softwareVersion = version;
        product.descriptions = {"Hiker 12 Software Version 3.70", "second line"};
        frames.OnFrame(product.Write());
        frames.OnFrame(ioa::UnitIdPacket_t(id).Write());
        frames.OnConnectionStatus(app::ConnectionStatus_t::kIdentified);
    }
};

std::string UnitItem(UnitInfo_t& dialog, std::int32_t id) { return dialog.GetDlgItem(id)->GetText(); }

TEST(AppUnitInfoDialog, OpenedWithAnIdentifiedUnitItShowsItAtOnceAndFollowsTheLink)
{
    UnitServers_t s;
    // The unit is identified before the dialog exists, so the dialog has to read the current state
    // when it opens and cannot wait for a change.
    s.Identify(370, 3456789012u);
    UnitInfo_t dialog(s.frames);
    ASSERT_TRUE(dialog.CreateModeless());
    // Of the two description lines only the first is shown.
    EXPECT_EQ(UnitItem(dialog, UnitInfo_t::kDescription), "Hiker 12 Software Version 3.70");
    EXPECT_EQ(UnitItem(dialog, UnitInfo_t::kVersion), "3.70");
    // This id is above 2147483647 and would come out negative if it were formatted as a signed
    // 32-bit number.
    EXPECT_EQ(UnitItem(dialog, UnitInfo_t::kUnitId), "3456789012");
    if (const char* folder = std::getenv("VELMOR_DIALOG_PNG_DIR"))
        dialog.Grab().save(QString::fromStdString(std::string(folder) + "/unit_information.png"));

    // Losing the link also drops the kept identity, which is why the next kIdentified finds
    // nothing to show.
    s.frames.OnConnectionStatus(app::ConnectionStatus_t::kLost);
    for (std::int32_t item : {UnitInfo_t::kDescription, UnitInfo_t::kVersion, UnitInfo_t::kUnitId})
        EXPECT_TRUE(UnitItem(dialog, item).empty()) << item;

    // Identified again without identity frames kept: nothing to show.
    s.frames.OnConnectionStatus(app::ConnectionStatus_t::kIdentified);
    EXPECT_TRUE(UnitItem(dialog, UnitInfo_t::kVersion).empty());
    EXPECT_TRUE(UnitItem(dialog, UnitInfo_t::kUnitId).empty());

    s.Identify(-5, 7);
    EXPECT_EQ(UnitItem(dialog, UnitInfo_t::kVersion), "");  // the same status: unchanged
    // Passing through another status makes the following kIdentified a change, and only a change
    // refreshes the fields.
    s.frames.OnConnectionStatus(app::ConnectionStatus_t::kNoUnit);
    s.Identify(-5, 7);
    // The whole part of -5 / 100 is 0 and carries no sign, so the minus has to be written
    // separately.
    EXPECT_EQ(UnitItem(dialog, UnitInfo_t::kVersion), "-0.05");
    EXPECT_EQ(UnitItem(dialog, UnitInfo_t::kUnitId), "7");
}

TEST(AppUnitInfoDialog, OpenedWithoutALinkItStaysEmptyUntilAUnitIsIdentified)
{
    UnitServers_t s;
    UnitInfo_t dialog(s.frames);
    ASSERT_TRUE(dialog.CreateModeless());
    EXPECT_TRUE(UnitItem(dialog, UnitInfo_t::kDescription).empty());
    // Here the status change alone fills the open dialog: 1234 becomes "12.34".
    s.Identify(1234, 42);
    EXPECT_EQ(UnitItem(dialog, UnitInfo_t::kVersion), "12.34");
    EXPECT_EQ(UnitItem(dialog, UnitInfo_t::kUnitId), "42");
}

} // namespace
