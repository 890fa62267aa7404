// The user datum, user grid and Loran TD dialogs: what they show, what they refuse with which
// message, what they keep, and their changed flag.
#include "geo/dlg/GEO_DialogFields.h"
#include "geo/dlg/GEO_LoranTDDialog.h"
#include "geo/dlg/GEO_UserDatumDialog.h"
#include "geo/dlg/GEO_UserGridDialog.h"
#include "GEO_DialogTestSupport.h"

#include "geo/GEO_Datum.h"
#include "glo/GLO_Exception.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pal::gui;

namespace {

// Exposes the handlers the buttons reach.
template <class Base>
class Open_t : public Base {
public:
    using Base::Base;
    // Calls the base handler directly, so a test can cancel without clicking a button. The tests
    // then check that the changed flag is down and destroy the dialog themselves.
    void Cancel() { Base::OnCancel(); }
};

// Expected texts are looked up by id, so a reworded string does not break the comparisons with the
// message boxes.
std::string Message(std::uint32_t id) { return glo::LoadString(id); }

} // namespace

// The dialog's parameters are WGS 84 minus the record, so every sign is reversed: dx 10 becomes
// deltaX -10, and an axis 250 m shorter than WGS 84 becomes deltaA +250.
TEST(UserDatum, ParametersAreTheRecordSeenTowardsWgs84)
{
    geo::Datum_t record;
    record.id = geo::kUserDatum;
    record.ellipsoid = {geo::Wgs84Datum().ellipsoid.a - 250.0, geo::Wgs84Datum().ellipsoid.f - 0.00001};
    record.dx = 10, record.dy = -20, record.dz = 30;
    record.shiftsElevation = true;
    const geo::UserDatumParameters_t p = geo::UserDatumParameters_t::FromDatum(record);
    EXPECT_DOUBLE_EQ(p.deltaA, 250.0);
    // The flattening difference is scaled by 10000: 0.00001 in the record appears as 0.1. It comes
    // from subtracting two nearly equal numbers, hence a tolerance and not an exact match.
    EXPECT_NEAR(p.deltaF, 0.1, 1e-9);
    EXPECT_EQ(p.deltaX, -10);
    EXPECT_EQ(p.deltaY, 20);
    EXPECT_EQ(p.deltaZ, -30);
    // The way back must undo both the signs and the scaling, or a datum would drift each time it
    // is edited.
    const geo::Datum_t back = p.ToDatum(true);
    EXPECT_EQ(back.id, geo::kUserDatum);
    EXPECT_NEAR(back.ellipsoid.a, record.ellipsoid.a, 1e-6);
    EXPECT_NEAR(back.ellipsoid.f, record.ellipsoid.f, 1e-15);
    EXPECT_EQ(back.dx, 10);
    EXPECT_TRUE(back.shiftsElevation);
}

TEST(UserDatum, NumbersAreShownAndReadAndTextIsRefused)
{
    Boxes_t boxes;
    // The initializer starts with deltaF and then deltaA, the reverse of what one might expect:
    // 0.5 is the flattening and 12.25 the axis, as the two text checks below show.
    Open_t<geo::UserDatumDialog_t> dialog(geo::UserDatumParameters_t{0.5, 12.25, -1, 2, 3});
    ASSERT_TRUE(dialog.CreateModeless());
    EXPECT_EQ(dialog.GetDlgItem(geo::UserDatumDialog_t::kDeltaA)->GetText(), "12.25");
    EXPECT_EQ(dialog.GetDlgItem(geo::UserDatumDialog_t::kDeltaF)->GetText(), "0.5");
    EXPECT_FALSE(dialog.IsChanged());
    Shot(dialog, "user_datum");

    // A decimal comma is not accepted. The changed flag goes up as soon as the text is set, before
    // anything has checked that it is a number.
    dialog.GetDlgItem(geo::UserDatumDialog_t::kDeltaY)->SetText("2,5");
    EXPECT_TRUE(dialog.IsChanged());
    EXPECT_FALSE(dialog.UpdateData(true));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], Message(geo::dlgtext::kNotANumber));

    // Blanks around a number are ignored, so this text is stored as -7.5.
    dialog.GetDlgItem(geo::UserDatumDialog_t::kDeltaY)->SetText(" -7.5 ");
    EXPECT_TRUE(dialog.UpdateData(true));
    EXPECT_EQ(dialog.GetParameters().deltaY, -7.5);
    dialog.Cancel();
    EXPECT_FALSE(dialog.IsChanged());
    dialog.Destroy();
}

TEST(UserGrid, TheMeridianIsALongitudeAndTheScalePositive)
{
    struct Case_t {
        const char* label;
        const char* meridian;
        const char* scale;
        std::uint32_t message;  // 0: accepted; 1: the position parser's own message
    };
    // No row has more than one bad field, so the expected message can come from that field alone.
    // A meridian needs E or W: N and S parse as a position but are refused as latitudes, while a
    // bare 75 already fails in the parser.
    const Case_t cases[] = {
        {"west with decimals", "W75.5", "0.9996", 0},
        {"east with minutes", "E9 30", "1", 0},
        {"a latitude", "N45", "1", geo::dlgtext::kMeridianNotLongitude},
        {"a southern latitude", "S12", "1", geo::dlgtext::kMeridianNotLongitude},
        {"no hemisphere", "75", "1", 1},
        {"scale zero", "E9", "0", geo::dlgtext::kScaleNotPositive},
        {"scale negative", "E9", "-0.5", geo::dlgtext::kScaleNotPositive},
        {"scale not a number", "E9", "one", geo::dlgtext::kNotANumber},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        // A new handler and a new dialog for each row keep the count at one box and the starting
        // values at 15 degrees and 0.9996. The handler is declared first so that it outlives the
        // dialog.
        Boxes_t boxes;
        Open_t<geo::UserGridDialog_t> dialog(geo::UserGrid_t(27, 15.0, 0.9996, 500000, 0));
        ASSERT_TRUE(dialog.CreateModeless());
        dialog.GetDlgItem(geo::UserGridDialog_t::kMeridian)->SetText(c.meridian);
        dialog.GetDlgItem(geo::UserGridDialog_t::kScale)->SetText(c.scale);
        const bool saved = dialog.UpdateData(true);
        EXPECT_EQ(saved, c.message == 0);
        if (c.message == 0) {
            EXPECT_TRUE(boxes.texts.empty());
        } else {
            ASSERT_EQ(boxes.texts.size(), 1u);
            if (c.message != 1) EXPECT_EQ(boxes.texts[0], Message(c.message));
            else EXPECT_FALSE(boxes.texts[0].empty());
            // Nothing of a refused entry is kept.
            EXPECT_DOUBLE_EQ(dialog.GetUserGrid().GetScale(), 0.9996);
            // The constructor takes degrees but the getter returns radians, about 0.2618 for 15
            // degrees. In the rows with E9 and a bad scale the meridian is valid by itself, yet 15
            // must remain: the fields are stored together or not at all.
            EXPECT_NEAR(dialog.GetUserGrid().GetCentralMeridian() * geo::UserGridDialog_t::kDegreesPerRadian, 15.0, 1e-9);
        }
        dialog.Destroy();
    }
}

TEST(UserGrid, AWesternMeridianIsKeptAndShownAgain)
{
    Open_t<geo::UserGridDialog_t> dialog(geo::UserGrid_t(27, 9.0, 0.9996, 500000, 0));
    ASSERT_TRUE(dialog.CreateModeless());
    EXPECT_EQ(dialog.GetDlgItem(geo::UserGridDialog_t::kMeridian)->GetText(), "E9.0000");
    EXPECT_EQ(dialog.GetDlgItem(geo::UserGridDialog_t::kFalseEasting)->GetText(), "500000");
    EXPECT_FALSE(dialog.IsChanged());
    dialog.GetDlgItem(geo::UserGridDialog_t::kMeridian)->SetText("W75.5");
    dialog.GetDlgItem(geo::UserGridDialog_t::kFalseNorthing)->SetText("10000000");
    EXPECT_TRUE(dialog.IsChanged());
    ASSERT_TRUE(dialog.UpdateData(true));
    const geo::UserGrid_t grid = dialog.GetUserGrid();
    // West is negative: W75.5 is stored as -75.5 degrees, converted to radians.
    EXPECT_NEAR(grid.GetCentralMeridian() * geo::UserGridDialog_t::kDegreesPerRadian, -75.5, 1e-9);
    EXPECT_EQ(grid.GetFalseNorthing(), 10000000);
    EXPECT_EQ(grid.GetId(), 27);
    // Passing false copies the stored values into the controls, so the typed W75.5 returns in the
    // display form with four decimals.
    dialog.UpdateData(false);
    EXPECT_EQ(dialog.GetDlgItem(geo::UserGridDialog_t::kMeridian)->GetText(), "W75.5000");
    Shot(dialog, "user_grid");
    dialog.Cancel();
    EXPECT_FALSE(dialog.IsChanged());
    dialog.Destroy();
}

namespace {

// Lists the stations of a chain in slot order from V to Z. The order matters, because the result
// is compared entry by entry with the combo boxes.
std::vector<std::string> PresentStations(geo::LoranChainType_t chain)
{
    std::vector<std::string> names;
    for (int s = geo::kLoranSlotV; s <= geo::kLoranSlotZ; ++s)
        if (geo::LoranStationPresent(chain, geo::LoranStationType_t(s))) names.push_back(geo::LoranStationName(geo::LoranStationType_t(s)));
    return names;
}

} // namespace

TEST(LoranTD, StationListsFollowTheChain)
{
    // A chain type is an index and not the chain's number: 1 stands for 5930 and 24 for 9610. The
    // asserts stop the test early if that numbering ever moves.
    const auto gri5930 = geo::LoranChainType_t(1), gri9610 = geo::LoranChainType_t(24);
    ASSERT_EQ(geo::LoranChainNumber(gri5930), 5930);
    ASSERT_EQ(geo::LoranChainNumber(gri9610), 9610);
    geo::LoranStationType_t s1 = geo::kLoranSlotV, s2 = geo::kLoranSlotW;
    // V and W are only a starting proposal; the call adjusts the pair in place to stations that
    // the chain has.
    geo::ChooseLoranStations(gri5930, s1, s2);
    Open_t<geo::LoranTDDialog_t> dialog(geo::LoranTD_t(gri5930, s1, s2, 11.0, -3.5));
    ASSERT_TRUE(dialog.CreateModeless());
    EXPECT_EQ(Combo(dialog, geo::LoranTDDialog_t::kChain).GetCount(), 30);
    EXPECT_EQ(Combo(dialog, geo::LoranTDDialog_t::kChain).GetLBText(Combo(dialog, geo::LoranTDDialog_t::kChain).GetCurSel()),
              geo::LoranChainName(gri5930));
    EXPECT_EQ(Entries(Combo(dialog, geo::LoranTDDialog_t::kStation1)), PresentStations(gri5930));
    EXPECT_EQ(Entries(Combo(dialog, geo::LoranTDDialog_t::kStation1)).size(), 3u);
    EXPECT_EQ(dialog.GetDlgItem(geo::LoranTDDialog_t::kOffset1)->GetText(), "11.0");
    EXPECT_EQ(dialog.GetDlgItem(geo::LoranTDDialog_t::kOffset2)->GetText(), "-3.5");
    Shot(dialog, "loran_td");
    EXPECT_FALSE(dialog.IsChanged());

    // Another chain: its stations, a usable pair kept where present, offsets back to 0.
    Choose(Combo(dialog, geo::LoranTDDialog_t::kChain), 24);
    EXPECT_TRUE(dialog.IsChanged());
    EXPECT_EQ(Entries(Combo(dialog, geo::LoranTDDialog_t::kStation2)), PresentStations(gri9610));
    EXPECT_EQ(Entries(Combo(dialog, geo::LoranTDDialog_t::kStation2)).size(), 5u);
    // The expected pair is worked out from the old stations with the same function, then checked
    // to be unchanged.
    geo::LoranStationType_t e1 = s1, e2 = s2;
    geo::ChooseLoranStations(gri9610, e1, e2);
    EXPECT_EQ(e1, s1);  // present in both chains
    EXPECT_EQ(e2, s2);
    EXPECT_EQ(dialog.GetDlgItem(geo::LoranTDDialog_t::kOffset1)->GetText(), "0.0");
    ASSERT_TRUE(dialog.UpdateData(true));
    EXPECT_EQ(dialog.GetLoranTD().GetChain(), gri9610);
    EXPECT_EQ(dialog.GetLoranTD().GetStation1(), e1);
    EXPECT_EQ(dialog.GetLoranTD().GetStation2(), e2);
    EXPECT_EQ(dialog.GetLoranTD().GetOffset1(), 0.0);

    // A new first station clears its offset only.
    dialog.GetDlgItem(geo::LoranTDDialog_t::kOffset1)->SetText("4.0");
    dialog.GetDlgItem(geo::LoranTDDialog_t::kOffset2)->SetText("5.0");
    auto& first = Combo(dialog, geo::LoranTDDialog_t::kStation1);
    // Picks an entry that is not selected now, so that the station really changes: 1 if the first
    // is current, otherwise 0.
    const std::int32_t other = first.GetCurSel() == 0 ? 1 : 0;
    Choose(first, other);
    EXPECT_EQ(dialog.GetDlgItem(geo::LoranTDDialog_t::kOffset1)->GetText(), "0.0");
    EXPECT_EQ(dialog.GetDlgItem(geo::LoranTDDialog_t::kOffset2)->GetText(), "5.0");
    ASSERT_TRUE(dialog.UpdateData(true));
    // Compared by name because a list position is not a slot number: stations missing from the
    // chain leave no gap in the list.
    EXPECT_EQ(geo::LoranStationName(dialog.GetLoranTD().GetStation1()), first.GetLBText(other));
    dialog.Cancel();
    EXPECT_FALSE(dialog.IsChanged());
    dialog.Destroy();
}

TEST(LoranTD, OffsetsStayWithinLimitsAndKeepATenth)
{
    struct Case_t {
        const char* text;
        bool accepted;
        double stored;
    };
    // Offsets are rounded to the nearest tenth and not cut off: 12.34 gives 12.3, and -0.06 gives
    // -0.1 where cutting would give 0. The limit is 999.9 either way, and 999.95 is refused rather
    // than trimmed to fit.
    const Case_t cases[] = {
        {"999.9", true, 999.9}, {"-999.9", true, -999.9}, {"12.34", true, 12.3}, {"-0.06", true, -0.1},
        {"999.95", false, 0},   {"-1000", false, 0},      {"abc", false, 0},     {"", false, 0},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.text);
        Boxes_t boxes;
        geo::LoranStationType_t s1 = geo::kLoranSlotV, s2 = geo::kLoranSlotW;
        geo::ChooseLoranStations(geo::LoranChainType_t(24), s1, s2);
        Open_t<geo::LoranTDDialog_t> dialog(geo::LoranTD_t(geo::LoranChainType_t(24), s1, s2, 1.0, 2.0));
        ASSERT_TRUE(dialog.CreateModeless());
        dialog.GetDlgItem(geo::LoranTDDialog_t::kOffset2)->SetText(c.text);
        EXPECT_EQ(dialog.UpdateData(true), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(boxes.texts.empty());
            EXPECT_NEAR(dialog.GetLoranTD().GetOffset2(), c.stored, 1e-12);
        } else {
            ASSERT_EQ(boxes.texts.size(), 1u);
            // Text that is no number and an empty field get the same range message as a value that
            // is too large, unlike the kNotANumber message of the other two dialogs. The starting
            // offset of 2.0 must survive.
            EXPECT_EQ(boxes.texts[0], Message(geo::dlgtext::kOffsetOutOfRange));
            EXPECT_EQ(dialog.GetLoranTD().GetOffset2(), 2.0);
        }
        dialog.Destroy();
    }
}
