// The position page in a preferences sheet: its lists, the datum each grid forces, the dialogs
// it opens, and the settings written only when the sheet applies.
#include "geo/dlg/GEO_PositionPreferencesPage.h"
#include "geo/dlg/GEO_DialogFields.h"
#include "geo/dlg/GEO_LoranTDDialog.h"
#include "geo/dlg/GEO_UserGridDialog.h"
#include "GEO_DialogTestSupport.h"

#include "geo/GEO_DatumNames.h"
#include "geo/GEO_GridCatalogue.h"
#include "pal/gui/PAL_PropertySheet.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

using namespace pal::gui;
using Page_t = geo::PositionPreferencesPage_t;

namespace {

// Searches by item data rather than by row, so callers need not know the order of the list. The
// result is the first match or -1, and -1 is also how the tests prove that an id was left out of a
// list.
std::int32_t IndexOf(ComboBox_t& combo, std::int64_t data)
{
    for (std::int32_t i = 0; i < combo.GetCount(); ++i)
        if (combo.GetItemData(i) == data) return i;
    return -1;
}

// ChooseId has to return void, because ASSERT_GE leaves the function with a plain return. A
// missing id therefore ends only this helper: the failure is recorded with the id, nothing is
// selected, and the calling test runs on.
void ChooseId(Page_t& page, std::int32_t list, std::int64_t id)
{
    ComboBox_t& combo = Combo(page, list);
    const std::int32_t index = IndexOf(combo, id);
    ASSERT_GE(index, 0) << id;
    Choose(combo, index);
}

// Gives -1 when nothing is selected, so an empty selection fails a comparison with a real id and
// GetItemData is not asked for a negative row.
std::int64_t ShownId(Page_t& page, std::int32_t list)
{
    ComboBox_t& combo = Combo(page, list);
    return combo.GetCurSel() < 0 ? -1 : combo.GetItemData(combo.GetCurSel());
}

// Runs the page in a modal sheet; fn works on it and ends the sheet with OK or Cancel.
std::int32_t RunSheet(Page_t& page, const std::function<void(PropertySheet_t&)>& fn)
{
    PropertySheet_t sheet("Preferences");
    sheet.AddPage(page);
    // The timer is queued before DoModal because DoModal blocks. The sheet's own event loop then
    // fires it, by which time the page's controls can be worked on. The lambda must end the sheet,
    // or DoModal does not return. Capturing by reference works because sheet and fn live in this
    // frame until then.
    QTimer::singleShot(0, [&] { fn(sheet); });
    return sheet.DoModal();
}

// The cast to a reference throws std::bad_cast if the control with this id is not a button, so a
// wrong id does not pass silently.
void Press(PropertySheet_t& sheet, std::int32_t id) { dynamic_cast<Button_t&>(*sheet.GetDlgItem(id)).Click(); }

} // namespace

TEST(PositionPage, ListsHoldTheUserEntriesFirstAndNeverTheHiddenDatum)
{
    SettingsStore_t store;
    geo::Settings_t settings(store.key);
    Page_t page(settings);
    RunSheet(page, [&](PropertySheet_t& sheet) {
        ComboBox_t& grids = Combo(page, Page_t::kGridList);
        ComboBox_t& datums = Combo(page, Page_t::kDatumList);
        EXPECT_EQ(grids.GetItemData(0), geo::kUserGrid);
        EXPECT_EQ(grids.GetLBText(0), geo::GridName(geo::kUserGrid));
        EXPECT_EQ(grids.GetItemData(1), geo::kLoranGrid);
        // The two extra rows are the user grid and the Loran grid checked above. They are added to
        // the catalogue's own entries, so a new catalogue grid needs no change here.
        EXPECT_EQ(grids.GetCount(), static_cast<std::int32_t>(geo::GridCatalogue().size()) + 2);
        EXPECT_EQ(datums.GetItemData(0), geo::kUserDatum);
        EXPECT_EQ(IndexOf(datums, 129), -1);
        EXPECT_EQ(datums.GetCount(), static_cast<std::int32_t>(geo::DatumTable().size()));  // all but 129, plus 127
        // The current choice is shown.
        EXPECT_EQ(ShownId(page, Page_t::kGridList), settings.GetGrid().GetId());
        EXPECT_EQ(ShownId(page, Page_t::kDatumList), settings.GetDatum().id);
        // Filling the lists and selecting the current rows must not count as an edit.
        EXPECT_FALSE(page.IsChanged());
        Shot(page, "position_page");
        Press(sheet, kIdCancel);
    });
}

TEST(PositionPage, GridsWithADatumOfTheirOwnForceItAndFreeItAgain)
{
    SettingsStore_t store;
    geo::Settings_t settings(store.key);
    // Grid and datum are set outright rather than left to defaults: UTM takes any datum, so the
    // datum list starts enabled and the parameters button hidden.
    settings.SetGrid(geo::kUtmGrid);
    settings.SetDatum(geo::kWgs84);
    Page_t page(settings);
    const std::int32_t result = RunSheet(page, [&](PropertySheet_t& sheet) {
        Window_t& datums = *page.GetDlgItem(Page_t::kDatumList);
        Window_t& parameters = *page.GetDlgItem(Page_t::kGridParametersButton);
        EXPECT_TRUE(datums.IsEnabled());
        EXPECT_FALSE(parameters.IsVisible());

        // One choice in the grid list has to move three things together: the page's datum, the row
        // shown in the datum list, and that list's enabled state.
        ChooseId(page, Page_t::kGridList, 22);  // a grid of datum 25 only
        EXPECT_EQ(page.GetDatum(), 25);
        EXPECT_EQ(ShownId(page, Page_t::kDatumList), 25);
        EXPECT_FALSE(datums.IsEnabled());
        EXPECT_TRUE(page.IsChanged());
        EXPECT_TRUE(page.IsModified());

        ChooseId(page, Page_t::kGridList, geo::kUtmGrid);  // back to any datum: WGS 84 suggested
        EXPECT_EQ(page.GetDatum(), geo::kWgs84);
        EXPECT_EQ(ShownId(page, Page_t::kDatumList), geo::kWgs84);
        EXPECT_TRUE(datums.IsEnabled());

        // A datum other than WGS 84 is picked first. If the page suggested WGS 84 on each grid
        // change, and not just on leaving a grid with a forced datum, the next step would show it.
        ChooseId(page, Page_t::kDatumList, geo::kNad27Conus);
        ChooseId(page, Page_t::kGridList, geo::kMgrsGrid);  // from any to any: the datum stays
        EXPECT_EQ(page.GetDatum(), geo::kNad27Conus);
        EXPECT_EQ(ShownId(page, Page_t::kDatumList), geo::kNad27Conus);

        // The user grid and the Loran grid have parameters to edit, so both show the button that
        // UTM kept hidden. Neither forces a datum, so NAD 27 lasts through both changes.
        ChooseId(page, Page_t::kGridList, geo::kUserGrid);
        EXPECT_TRUE(parameters.IsVisible());
        ChooseId(page, Page_t::kGridList, geo::kLoranGrid);
        EXPECT_TRUE(parameters.IsVisible());
        EXPECT_EQ(page.GetDatum(), geo::kNad27Conus);
        Press(sheet, kIdOk);
    });
    EXPECT_EQ(result, kIdOk);
    // Only the last choices reach the settings. Grid 22 and its datum 25 were passed through on
    // the way and leave no trace.
    EXPECT_EQ(settings.GetGrid().GetId(), geo::kLoranGrid);
    EXPECT_EQ(settings.GetDatum().id, geo::kNad27Conus);
    // The page is a local of the test and outlives the sheet, so it can still be asked here.
    // Applying has made the written values its new baseline.
    EXPECT_FALSE(page.IsChanged());
    // The values were written: a fresh reader sees them.
    const geo::Settings_t reread(store.key);
    EXPECT_EQ(reread.GetGrid().GetId(), geo::kLoranGrid);
    EXPECT_EQ(reread.GetDatum().id, geo::kNad27Conus);
}

TEST(PositionPage, TheBritishGridReplacesTheUserDatum)
{
    SettingsStore_t store;
    geo::Settings_t settings(store.key);
    settings.SetGrid(geo::kUtmGrid);
    settings.SetDatum(geo::kUserDatum);
    Page_t page(settings);
    RunSheet(page, [&](PropertySheet_t& sheet) {
        // The button belongs to the user datum: it shows while that datum is chosen and goes when
        // the grid forces 95 in its place.
        Window_t& userDatum = *page.GetDlgItem(Page_t::kUserDatumButton);
        EXPECT_TRUE(userDatum.IsVisible());
        ChooseId(page, Page_t::kGridList, geo::kBritishGrid);
        EXPECT_EQ(page.GetDatum(), 95);
        EXPECT_EQ(ShownId(page, Page_t::kDatumList), 95);
        EXPECT_FALSE(userDatum.IsVisible());
        EXPECT_FALSE(page.GetDlgItem(Page_t::kDatumList)->IsEnabled());
        Press(sheet, kIdCancel);
    });
    // Cancelled: nothing written.
    EXPECT_EQ(settings.GetDatum().id, geo::kUserDatum);
    EXPECT_EQ(settings.GetGrid().GetId(), geo::kUtmGrid);
}

TEST(PositionPage, SettingsOfAGridWithItsOwnDatumAreCorrectedOnTheCopy)
{
    SettingsStore_t store;
    geo::Settings_t settings(store.key);
    // Builds a pair that does not fit: grid 22 requires datum 25, but WGS 84 is stored. Settings_t
    // takes the pair as given, and the page is what reconciles it.
    settings.SetGrid(22);
    settings.SetDatum(geo::kWgs84);
    // No sheet is run, so the correction must already happen in the constructor. The settings keep
    // WGS 84 because the page works on its own copy.
    const Page_t page(settings);
    EXPECT_EQ(page.GetDatum(), 25);
    EXPECT_EQ(settings.GetDatum().id, geo::kWgs84);
}

TEST(PositionPage, TheUserDatumDialogsValuesReachTheSettingsOnlyWhenApplied)
{
    SettingsStore_t store;
    geo::Settings_t settings(store.key);
    settings.SetDatum(geo::kUserDatum);
    // Remembered because the dialog step below sets no such value: applying new shifts must carry
    // this flag over unchanged.
    const bool geoid = settings.GetUserDatum().shiftsElevation;
    Page_t page(settings);
    RunSheet(page, [&](PropertySheet_t& sheet) {
        // Cancelled after an edit: nothing taken.
        InNextModal<geo::UserDatumDialog_t>([](geo::UserDatumDialog_t& d) {
            d.GetDlgItem(geo::UserDatumDialog_t::kDeltaX)->SetText("99");
            dynamic_cast<Button_t&>(*d.GetDlgItem(kIdCancel)).Click();
        });
        // Click opens the dialog and returns only when it has ended, so the handler for the next
        // modal has to be set up before it.
        dynamic_cast<Button_t&>(*page.GetDlgItem(Page_t::kUserDatumButton)).Click();
        EXPECT_FALSE(page.IsChanged());
        // OK without an edit: nothing taken either.
        InNextModal<geo::UserDatumDialog_t>([](geo::UserDatumDialog_t& d) { dynamic_cast<Button_t&>(*d.GetDlgItem(kIdOk)).Click(); });
        dynamic_cast<Button_t&>(*page.GetDlgItem(Page_t::kUserDatumButton)).Click();
        EXPECT_FALSE(page.IsChanged());

        InNextModal<geo::UserDatumDialog_t>([](geo::UserDatumDialog_t& d) {
            d.GetDlgItem(geo::UserDatumDialog_t::kDeltaX)->SetText("-87");
            d.GetDlgItem(geo::UserDatumDialog_t::kDeltaA)->SetText("-251");
            d.GetDlgItem(geo::UserDatumDialog_t::kDeltaF)->SetText("-0.14192702");
            dynamic_cast<Button_t&>(*d.GetDlgItem(kIdOk)).Click();
        });
        dynamic_cast<Button_t&>(*page.GetDlgItem(Page_t::kUserDatumButton)).Click();
        EXPECT_TRUE(page.IsChanged());
        // The page holds the number as typed, sign included. The sign turns only when the settings
        // are written.
        EXPECT_EQ(page.GetUserDatumParameters().deltaX, -87);
        EXPECT_EQ(settings.GetUserDatum().dx, 0);  // not yet applied
        Press(sheet, kIdOk);
    });
    const geo::Datum_t& user = settings.GetUserDatum();
    EXPECT_EQ(user.id, geo::kUserDatum);
    // The dialog's deltas run opposite to the stored shift, so -87 typed is stored as 87.
    EXPECT_EQ(user.dx, 87);
    // The typed delta is subtracted from the WGS 84 axis: 6378137 - (-251) = 6378388.
    EXPECT_NEAR(user.ellipsoid.a, 6378388.0, 1e-6);  // International 1924
    // The flattening delta is typed in units of 1e-4 and also subtracted: -0.14192702 stands for
    // -0.000014192702, which raises f by that amount.
    EXPECT_NEAR(user.ellipsoid.f, geo::Wgs84Datum().ellipsoid.f + 0.000014192702, 1e-15);
    EXPECT_EQ(user.shiftsElevation, geoid);
    EXPECT_EQ(settings.GetDatum().dx, 87);  // the current datum is the new record
}

TEST(PositionPage, TheUserGridDialogEditsThePagesCopy)
{
    SettingsStore_t store;
    geo::Settings_t settings(store.key);
    settings.SetGrid(geo::kUserGrid);
    Page_t page(settings);
    RunSheet(page, [&](PropertySheet_t& sheet) {
        InNextModal<geo::UserGridDialog_t>([](geo::UserGridDialog_t& d) {
            d.GetDlgItem(geo::UserGridDialog_t::kMeridian)->SetText("W75 30");
            d.GetDlgItem(geo::UserGridDialog_t::kScale)->SetText("0.9999");
            dynamic_cast<Button_t&>(*d.GetDlgItem(kIdOk)).Click();
        });
        dynamic_cast<Button_t&>(*page.GetDlgItem(Page_t::kGridParametersButton)).Click();
        EXPECT_TRUE(page.IsChanged());
        Press(sheet, kIdOk);
    });
    // "W75 30" is read as degrees and minutes, west being negative: -(75 + 30/60) = -75.5. The
    // grid keeps its meridian in radians, so it is turned back into degrees, with a tolerance for
    // the rounding on the way.
    EXPECT_NEAR(settings.GetUserGrid().GetCentralMeridian() * geo::UserGridDialog_t::kDegreesPerRadian, -75.5, 1e-9);
    EXPECT_EQ(settings.GetUserGrid().GetScale(), 0.9999);
    EXPECT_EQ(settings.GetGrid().GetId(), geo::kUserGrid);
}

TEST(ComboDroppedWidth, FitsTheWidestEntryWithScrollBarAndEdges)
{
    SettingsStore_t store;
    geo::Settings_t settings(store.key);
    Page_t page(settings);
    RunSheet(page, [&](PropertySheet_t& sheet) {
        for (const std::int32_t id : {Page_t::kGridList, Page_t::kDatumList}) {
            ComboBox_t& combo = Combo(page, id);
            // The entries are measured in the combo's own font, since a different font would give
            // other widths.
            const QFontMetrics metrics(combo.Combo()->font());
            int widest = 0;
            for (const std::string& name : Entries(combo))
                widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(name)));
            const std::int32_t width = app::GetComboDroppedWidth(combo);
            // With a widest entry of 120, an average character of 6 and a scroll bar of 16, the
            // width is 120 + 6 + 16 + 4 = 146. The scroll bar is always counted, whether or not
            // the list needs one.
            EXPECT_EQ(width, widest + metrics.averageCharWidth() + GetSystemMetric(SysMetric_t::kCxVScroll) + 4);
            // Computing the width is not enough: the drop-down view must also have been given at
            // least that much room.
            EXPECT_GE(combo.Combo()->view()->minimumWidth(), width);
        }
        Press(sheet, kIdCancel);
    });
}

TEST(PositionPage, TheLoranDialogEditsThePagesCopy)
{
    SettingsStore_t store;
    geo::Settings_t settings(store.key);
    settings.SetGrid(geo::kLoranGrid);
    const geo::LoranChainType_t before = settings.GetLoranTD().GetChain();
    // Picks a chain that differs from the stored one: 24, or 23 if 24 is already set. Choosing the
    // same chain again would prove nothing about the edit being taken.
    const int other = before == 24 ? 23 : 24;
    Page_t page(settings);
    RunSheet(page, [&](PropertySheet_t& sheet) {
        InNextModal<geo::LoranTDDialog_t>([other](geo::LoranTDDialog_t& d) {
            // The number is used here as a row and below as a chain type, so the test relies on
            // the chain list being in the order of the type values, starting at 0.
            Choose(Combo(d, geo::LoranTDDialog_t::kChain), other);
            d.GetDlgItem(geo::LoranTDDialog_t::kOffset1)->SetText("12.34");
            dynamic_cast<Button_t&>(*d.GetDlgItem(kIdOk)).Click();
        });
        dynamic_cast<Button_t&>(*page.GetDlgItem(Page_t::kGridParametersButton)).Click();
        EXPECT_TRUE(page.IsChanged());
        EXPECT_EQ(page.GetLoranTD().GetChain(), other);
        // While the sheet is open only the page's copy has the new chain. The settings follow when
        // OK applies it.
        EXPECT_EQ(settings.GetLoranTD().GetChain(), before);
        Press(sheet, kIdOk);
    });
    EXPECT_EQ(settings.GetLoranTD().GetChain(), other);
    // Offsets are kept to one decimal, so 12.34 typed comes back as 12.3.
    EXPECT_NEAR(settings.GetLoranTD().GetOffset1(), 12.3, 1e-12);
}
