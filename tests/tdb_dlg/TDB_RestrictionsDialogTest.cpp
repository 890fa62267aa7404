// The product notice: its heading and lines for each kind of restriction, and the choice stored
// by OK only.
#include "tdb/dlg/TDB_ProductRestrictionsDialog.h"
#include "TDB_DlgTestSupport.h"

#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_Controls.h"
#include "tdb/TDB_ProductNotice.h"

#include <gtest/gtest.h>

#include <QTimer>

using namespace pal::gui;

namespace {

// Reads the list box from top to bottom, so comparisons cover the order of the lines as well. The
// cast to a reference throws std::bad_cast if the control is of another kind.
std::vector<std::string> Lines(Window_t& dialog)
{
    auto& list = dynamic_cast<ListBox_t&>(*dialog.GetDlgItem(tdb::ProductRestrictionsDialog_t::kRestrictionList));
    std::vector<std::string> lines;
    for (std::int32_t i = 0; i < list.GetCount(); ++i) lines.push_back(list.GetText(i));
    return lines;
}

// Expected lines are loaded by the same string ids, so a change of wording in the resources does
// not break the tests.
std::vector<std::string> Texts(std::initializer_list<std::uint32_t> ids)
{
    std::vector<std::string> texts;
    for (const std::uint32_t id : ids) texts.push_back(glo::LoadString(id));
    return texts;
}

} // namespace

TEST(ProductNotice, ListsALinePerRestrictionAndTheNavigationProgramsOwn)
{
    // One product header and the lines expected from it: common for the base dialog, navigation
    // for the derived one, which adds a line when the routing flag is 0.
    struct Case_t {
        const char* label;
        std::uint8_t restrictionFlag, routingFlag;
        std::uint32_t firstA, firstB, secondA, secondB;
        std::vector<std::string> common, navigation;
    };
    using namespace tdb::notice;
    // A restriction flag of 2 counts as set just like 1. A pair gives its line only when both
    // halves are non-zero: 5 with 0 lists nothing, 3 with 4 lists the second pair. The base dialog
    // ignores a missing routing flag, so "no routing only" is empty there and one line in the
    // derived dialog.
    const Case_t cases[] = {
        {"flag", 1, 1, 0, 0, 0, 0, Texts({kRestrictionFlagLine}), Texts({kRestrictionFlagLine})},
        {"all three and no routing", 2, 0, 5, 6, 7, 8, Texts({kRestrictionFlagLine, kFirstPairLine, kSecondPairLine}),
         Texts({kRestrictionFlagLine, kFirstPairLine, kSecondPairLine, kNoRoutingLine})},
        {"no routing only", 0, 0, 0, 0, 0, 0, {}, Texts({kNoRoutingLine})},
        {"half a first pair", 0, 1, 5, 0, 0, 0, {}, {}},
        {"second pair", 0, 1, 0, 0, 3, 4, Texts({kSecondPairLine}), Texts({kSecondPairLine})},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        Installation_t installation;
        support::ProductHeader_t h = Header(0x00040001, "Harbour Charts", "Charts", 100);
        h.restrictionFlag = c.restrictionFlag;
        h.routingFlag = c.routingFlag;
        h.firstA = c.firstA, h.firstB = c.firstB, h.secondA = c.secondA, h.secondB = c.secondB;
        installation.Add("Harbour", h);
        {
            tdb::ProductRestrictionsDialog_t dialog(0x00040001, installation.Products(), installation.Registry());
            ASSERT_TRUE(dialog.CreateModeless());
            EXPECT_EQ(Lines(dialog), c.common);
            const std::string heading = dialog.GetDlgItem(tdb::ProductRestrictionsDialog_t::kHeading)->GetText();
            // The heading quotes the product's name, not its family name "Charts".
            EXPECT_NE(heading.find("\"Harbour Charts\""), std::string::npos) << heading;
            dialog.Destroy();
        }
        tdb::TarvikProductRestrictionsDialog_t dialog(0x00040001, installation.Products(), installation.Registry());
        ASSERT_TRUE(dialog.CreateModeless());
        EXPECT_EQ(Lines(dialog), c.navigation);
        // Just one case has four navigation lines, so one picture is taken, of the fullest notice.
        if (c.navigation.size() == 4) Shot(dialog, "product_notice");
        dialog.Destroy();
    }
}

TEST(ProductNotice, OkStoresTheCheckBoxAndClosingOtherwiseStoresNothing)
{
    Installation_t installation;
    support::ProductHeader_t h = Header(0x00040001, "Harbour Charts", "Charts", 100);
    // Without routing the notice is due for the navigation program, which the assertion below
    // relies on. The three rounds share one registry, and the round that clears the flag has to
    // come last.
    h.routingFlag = 0;
    installation.Add("Harbour", h);
    const tdb::Product_t& product = installation.Products().GetProduct(0x00040001);
    tdb::Registry_t& registry = installation.Registry();
    ASSERT_TRUE(tdb::IsProductNoticeDue(product, registry, tdb::NoticeProgram_t::Navigation));

    // Ticked, then closed with the close box: the flag stays as it was.
    {
        tdb::TarvikProductRestrictionsDialog_t dialog(0x00040001, installation.Products(), registry);
        // Queued before DoModal, which blocks; the callback then runs inside the modal loop and
        // closes the dialog.
        QTimer::singleShot(0, [&] {
            dynamic_cast<Button_t&>(*dialog.GetDlgItem(tdb::ProductRestrictionsDialog_t::kDoNotShowAgain)).Click();
            dialog.EndDialog(kIdCancel);
        });
        EXPECT_EQ(dialog.DoModal(), kIdCancel);
    }
    EXPECT_TRUE(registry.GetShowRestrictionMessage(0x00040001));

    // OK unticked: shown again.
    {
        tdb::TarvikProductRestrictionsDialog_t dialog(0x00040001, installation.Products(), registry);
        // Only OK is pressed, so storing the unticked box must leave the flag true.
        QTimer::singleShot(0, [&] { dynamic_cast<Button_t&>(*dialog.GetDlgItem(kIdOk)).Click(); });
        EXPECT_EQ(dialog.DoModal(), kIdOk);
    }
    EXPECT_TRUE(registry.GetShowRestrictionMessage(0x00040001));

    // Ticked and OK: not due any more.
    {
        tdb::TarvikProductRestrictionsDialog_t dialog(0x00040001, installation.Products(), registry);
        QTimer::singleShot(0, [&] {
            // The box is ticked before OK, since OK reads its state as it closes the dialog.
            dynamic_cast<Button_t&>(*dialog.GetDlgItem(tdb::ProductRestrictionsDialog_t::kDoNotShowAgain)).Click();
            dynamic_cast<Button_t&>(*dialog.GetDlgItem(kIdOk)).Click();
        });
        EXPECT_EQ(dialog.DoModal(), kIdOk);
    }
    EXPECT_FALSE(registry.GetShowRestrictionMessage(0x00040001));
    // The product itself still has no routing; the stored flag alone makes the notice no longer
    // due.
    EXPECT_FALSE(tdb::IsProductNoticeDue(product, registry, tdb::NoticeProgram_t::Navigation));
}

TEST(ProductNotice, AProductThatIsNotInstalledIsReported)
{
    Installation_t installation;
    installation.Add("Harbour", Header(0x00040001, "Harbour Charts", "Charts", 100));
    // The constructor accepts an unknown code. The lookup fails when the window is created, and
    // Destroy is called afterwards all the same.
    tdb::ProductRestrictionsDialog_t dialog(0x00090009, installation.Products(), installation.Registry());
    EXPECT_THROW(dialog.CreateModeless(), tdb::ProductDir_t::ProductNotFound_t);
    dialog.Destroy();
}
