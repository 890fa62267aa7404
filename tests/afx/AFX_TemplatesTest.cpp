// Every dialog template of both language resource files builds offscreen, and every control id
// the toolkit looks up exists in the templates it uses. With VELMOR_DIALOG_PNG_DIR set, each
// dialog is also written there as <program>_<id>.png for a person to look at.
#include "afx/AFX_DropDownEditCtrl.h"
#include "afx/AFX_ImageSelector.h"
#include "afx/AFX_InitControlMember.h"
#include "pal/PAL_ResourceFile.h"
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_Dialog.h"
#include "support/SUP_WholeText.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <map>
#include <set>
#include <vector>

using namespace pal::gui;

namespace {

// The templates the toolkit opens and the items it looks up in them.
const std::map<std::uint32_t, std::vector<std::int32_t>>& LookedUp()
{
    // The function returns a reference to one static map built on the first call, so an iterator
    // from one call's find can be compared with another call's end. A returned copy would break
    // that comparison.
    static const std::map<std::uint32_t, std::vector<std::int32_t>> ids = {
        {4134, {4108, 4109, 4110, 4111, 4112}},         // link bar
        {4137, {4113}},                                  // text window
        {4140, {4114, 6, 7, 4115, 4116}},                // question
        {5884, {5880, 5881, 5882, 5883, 2}},             // progress
        {5807, {5800, 5801, 5802, 5803, 2}},             // transfer progress
        {30722, {201, 202, 203, 2}},                     // printing
    };
    return ids;
}

// Inherits the base constructors, so a test hands over an id and a decoded or hand-built template
// directly.
class Shown_t : public Dialog_t {
public:
    using Dialog_t::Dialog_t;

protected:
    bool OnInitDialog() override { return true; }  // nothing to exchange: the template as it is
};

} // namespace

// Goes through the dialogs of both programs in turn. Most checks are EXPECTs, so one run reports
// many faults, each with its program and dialog id from the trace.
TEST(Templates, EveryDialogOfBothResourceFilesBuildsWithTheItemsTheToolkitNeeds)
{
    const char* pngDir = std::getenv("VELMOR_DIALOG_PNG_DIR");
    // Shared by both programs: a template that the toolkit needs counts as present if either file
    // has it.
    std::set<std::uint32_t> seen;
    for (const char* program : {"Tarvik", "Moravel"}) {
        const pal::ResourceFile_t file = pal::ResourceFile_t::Load(std::string(VELMOR_BIN_DIR) + "/" + program + "_LANG.res");
        const std::vector<std::uint32_t> ids = file.Ids(pal::ResourceKind_t::kDialog);
        // Without this check a file that yields no dialogs would pass silently, since the loop
        // below would not run.
        EXPECT_FALSE(ids.empty()) << program;
        for (const std::uint32_t id : ids) {
            SCOPED_TRACE(std::string(program) + " dialog " + std::to_string(id));
            // The id comes from this same file's list of dialogs, which is why the result of Find
            // is dereferenced directly.
            const pal::DialogTemplate_t t = pal::DecodeDialog(*file.Find(pal::ResourceKind_t::kDialog, id), file.Name(), "dialog");
            Shown_t dialog(id, t);
            // A failure here ends the whole test, so the remaining dialogs and the final check for
            // missing templates do not run.
            ASSERT_TRUE(dialog.CreateModeless());
            for (const std::int32_t control : dialog.ControlIds()) {
                // Controls without an id of their own carry 0xFFFFFFFF, which is -1 as a signed
                // number. Several labels can share it, so it identifies no single item.
                if (control == -1) continue;
                EXPECT_NE(dialog.Item(control), nullptr) << "control " << control;
            }
            const auto needed = LookedUp().find(id);
            if (needed != LookedUp().end()) {
                seen.insert(id);
                for (const std::int32_t control : needed->second) EXPECT_NE(dialog.Item(control), nullptr) << "control " << control;
            }
            // Every control lies inside the dialog.
            const Rect_t client = dialog.GetClientRect();
            // An id without an item is passed over here, because the first loop has already
            // reported it. An edge that coincides with the client's right or bottom still counts
            // as inside.
            for (const std::int32_t control : dialog.ControlIds()) {
                if (Window_t* w = dialog.Item(control)) {
                    const Rect_t r = w->GetRectInParent();
                    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom) << "control " << control;
                }
            }
            if (pngDir) {
                const QImage image = dialog.Grab();
                // The program name keeps equal ids apart, as in Tarvik_4134.png and
                // Moravel_4134.png. QImage::save creates no folders, so the target folder must
                // exist already.
                EXPECT_TRUE(image.save(QString::fromStdString(std::string(pngDir) + "/" + program + "_" + std::to_string(id) + ".png")));
            }
            dialog.Destroy();
        }
    }
    // Has to wait until both files have been read, since seen is complete only then.
    for (const auto& [id, items] : LookedUp()) EXPECT_TRUE(seen.count(id)) << "template " << id << " is missing";
}

// Every text a template gives a button, check box, radio button or one-line label shows whole
// in the toolkit's font: the dialog units were sized for a narrower font than the desktop's.
TEST(Templates, EveryTextOfEveryDialogShowsWhole)
{
    for (const char* program : {"Tarvik", "Moravel"}) {
        const pal::ResourceFile_t file = pal::ResourceFile_t::Load(std::string(VELMOR_BIN_DIR) + "/" + program + "_LANG.res");
        for (const std::uint32_t id : file.Ids(pal::ResourceKind_t::kDialog)) {
            const pal::DialogTemplate_t t = pal::DecodeDialog(*file.Find(pal::ResourceKind_t::kDialog, id), file.Name(), "dialog");
            Shown_t dialog(id, t);
            ASSERT_TRUE(dialog.CreateModeless());
            const std::vector<support::CutText_t> cut = support::CutTexts(*dialog.GetWidget());
            // The failure message lists the cut texts, and the loop goes on to the next dialog.
            EXPECT_TRUE(cut.empty()) << program << " dialog " << id << ":\n" << support::Describe(cut);
            dialog.Destroy();
        }
    }
}

namespace {

// A find dialog as the toolkit's controls make it: a place field that suggests (1001), a
// numeric radius (1003) and a symbol (2001).
pal::DialogTemplate_t ToolkitControlsTemplate()
{
    // The layout keeps a margin of 7 units: Cancel ends at 163 + 50 = 213 of 220 across and at 89
    // + 14 = 103 of 110 down.
    pal::DialogTemplate_t t;
    t.width = 220;
    t.height = 110;
    t.caption = "Find Place";
    using pal::ControlKind_t;
    t.controls.push_back({0xFFFFFFFF, ControlKind_t::kStatic, "", "&City:", 7, 9, 40, 9, 0});
    t.controls.push_back({1001, ControlKind_t::kEdit, "", "", 58, 7, 110, 12, pal::kStyleTabStop | pal::kStyleBorder});
    t.controls.push_back({0xFFFFFFFF, ControlKind_t::kStatic, "", "&Radius (km):", 7, 27, 48, 9, 0});
    t.controls.push_back({1003, ControlKind_t::kEdit, "", "", 58, 25, 50, 12, pal::kStyleTabStop | pal::kStyleBorder});
    t.controls.push_back({0xFFFFFFFF, ControlKind_t::kStatic, "", "&Symbol:", 7, 45, 40, 9, 0});
    t.controls.push_back({2001, ControlKind_t::kCustom, "ImageViewer_t", "", 58, 43, 30, 14, pal::kStyleTabStop});
    t.controls.push_back({1, ControlKind_t::kButton, "", "OK", 110, 89, 50, 14, pal::kStyleDefault | pal::kStyleTabStop});
    t.controls.push_back({2, ControlKind_t::kButton, "", "Cancel", 163, 89, 50, 14, pal::kStyleTabStop});
    return t;
}

class CityEdit_t : public afx::DropDownEditCtrl_t {
public:
    CityEdit_t() : afx::DropDownEditCtrl_t(false) {}

protected:
    void FillList(const std::string& text) override
    {
        // Clearing first keeps matches for an earlier text from staying in the list.
        GetList().Items().clear();
        // rfind with position 0 can match only at the start, so this is a case-sensitive prefix
        // test. "Ber" keeps all four cities, "Bern" keeps Bern and Bernau, and an empty text keeps
        // all four.
        for (const char* city : {"Bergen", "Berlin", "Bern", "Bernau"})
            if (std::string(city).rfind(text, 0) == 0) GetList().Items().push_back({city, std::string(city) + ", region", 1});
    }
};

// The dialog with the popups where they stand on the screen.
QImage Composed(Dialog_t& dialog, const std::vector<Window_t*>& popups)
{
    const Rect_t d = dialog.GetWindowRect();
    Rect_t all = d;
    for (Window_t* p : popups) {
        const Rect_t r = p->GetWindowRect();
        // Grows the rectangle to enclose each popup, which may reach past any edge of the dialog.
        // The right side is computed in full before the assignment, so all four values use the old
        // rectangle.
        all = {std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right), std::max(all.bottom, r.bottom)};
    }
    QImage canvas(all.Width(), all.Height(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and the areas covered by neither dialog nor popup would
    // show them.
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // Subtracting the corner of the union turns screen positions into canvas positions: with
    // d.left 100 and all.left 90 the dialog is drawn at x 10. It goes first so that popups cover
    // it where they overlap.
    painter.drawImage(d.left - all.left, d.top - all.top, dialog.Grab());
    for (Window_t* p : popups) {
        const Rect_t r = p->GetWindowRect();
        painter.drawPixmap(r.left - all.left, r.top - all.top, p->GetWidget()->grab());
    }
    return canvas;
}

} // namespace

TEST(Templates, TheToolkitControlsShowInADialogWithTheirPopupsUnderThem)
{
    Shown_t dialog(9100, ToolkitControlsTemplate());
    ASSERT_TRUE(dialog.CreateModeless());
    dialog.Show(true);
    dialog.GetWidget()->activateWindow();
    // Activation arrives through the event loop, so the test waits for it before it relies on
    // keyboard focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.GetWidget()));
    CityEdit_t city;
    city.Attach(dialog, 1001);
    afx::EditCtrl_t radius(true, 1, 0.0, 500.0);
    // The control is tied to item 1003 before it is given a value.
    afx::InitControlMember(dialog, 1003, radius);
    radius.SetValue(25);
    auto symbols = std::make_shared<pal::gui::ImageList_t>(16, 16);
    // Hues run from 0 to 11 * 30 = 330, inside the 0 to 359 that fromHsv accepts, so each symbol
    // gets its own colour.
    for (int i = 0; i < 12; ++i) {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 30, 180, 230));
        symbols->Add(image);
    }
    std::vector<afx::ImageIndex_t> markers, boats;
    // Indices 0 to 8 go to the markers and 9 to 11 to the boats, which together use each of the 12
    // images once.
    for (int i = 0; i < 9; ++i) markers.push_back({i, 0});
    for (int i = 9; i < 12; ++i) boats.push_back({i, 0});
    afx::ImageSelector_t symbol;
    symbol.Setup(dialog, 2001, symbols, {{"Markers", markers}, {"Boats", boats}});
    symbol.SetSelection({3, 0});

    city.LineEdit()->setFocus();
    QTest::keyClicks(city.LineEdit(), "Ber");
    // Suggestions come with a delay. qWait keeps the event loop running, which a plain sleep would
    // not, and the loop gives up after about 500 * 10 ms, or 5 seconds.
    for (int i = 0; i < 500 && city.IsSuggestionPending(); ++i) QTest::qWait(10);
    ASSERT_TRUE(city.GetList().IsVisible());
    // The list must begin exactly where the field ends, with neither gap nor overlap.
    EXPECT_EQ(city.GetList().GetWindowRect().top, city.GetWindowRect().bottom);
    // Taken while the list is open, before Escape is sent.
    const QImage withList = Composed(dialog, {&city.GetList()});
    QTest::keyClick(city.LineEdit(), Qt::Key_Escape);

    symbol.SetFocus();
    QTest::keyClick(symbol.GetWidget(), Qt::Key_Down);
    // Checked straight after the key press, so the grid has to open while the key is being
    // handled.
    ASSERT_TRUE(symbol.GetDropDown().IsVisible());
    EXPECT_EQ(symbol.GetDropDown().GetWindowRect().top, symbol.GetWindowRect().bottom);
    const QImage withGrid = Composed(dialog, {&symbol.GetDropDown()});
    QTest::keyClick(symbol.GetWidget(), Qt::Key_Escape);
    EXPECT_FALSE(withList.isNull());
    EXPECT_FALSE(withGrid.isNull());

    if (const char* pngDir = std::getenv("VELMOR_DIALOG_PNG_DIR")) {
        EXPECT_TRUE(withList.save(QString::fromStdString(std::string(pngDir) + "/Toolkit_dropdown_edit.png")));
        EXPECT_TRUE(withGrid.save(QString::fromStdString(std::string(pngDir) + "/Toolkit_image_selector.png")));
    }
    // Runs while city, radius and symbol still exist. Left to the end of the scope, they would be
    // destroyed before the dialog, as they are declared after it.
    dialog.Destroy();
}
