// Resizable dialogs: anchors after a resize, positions kept in the registry (and refused when
// they lie off the desktop), binding control objects, the checked radio button, the text window.
#include "afx/AFX_Dialog.h"
#include "afx/AFX_InitControlMember.h"
#include "afx/AFX_Resources.h"
#include "afx/AFX_WindowUtilities.h"
#include "glo/GLO_Time.h"
#include "AFX_TestRegistry.h"

#include "pal/gui/PAL_Application.h"
#include "win/WIN_Environment.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSplitter>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <thread>

#include <fstream>

using namespace pal::gui;

namespace {

// Creates real dialogs, splitters and controls in the test process, acts on them and reads back
// geometry, text, pixels or registry values. The dialogs are modeless, so control returns to the
// test right after creation. In the position tests a rectangle travels from a registry key through
// RestorePosition to the window, and through SavePosition back to the key; the value must be
// stored, and any minimum size recorded, before the restore. Effects that arrive as events need
// the queue to be processed before they are checked.
void Pump() { Application_t::ProcessEvents(); }

// A dialog made from the link bar's template: its controls are the anchored children.
class AnchorDialog_t : public afx::NoRegDialog_t {
public:
    // The using declaration below makes OnResize callable from the tests, so a layout can be
    // computed for a given size without resizing the window.
    AnchorDialog_t() : afx::NoRegDialog_t(4134) {}
    using afx::NoRegDialog_t::OnResize;
};

// The item is used without a check, so the id has to exist in the dialog.
Rect_t RectOf(Window_t& dialog, std::int32_t id) { return dialog.GetDlgItem(id)->GetRectInParent(); }

// Stores left, top, right and bottom as 32-bit numbers, low byte first, 16 bytes in all. The cast
// to unsigned comes before the shift so that negative edges give defined bytes: -2000 is written
// as 30 F8 FF FF.
void WritePosition(const win::RegKey_t& key, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
{
    std::uint8_t bytes[16];
    const std::int32_t v[4] = {l, t, r, b};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) bytes[i * 4 + k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v[i]) >> (8 * k));
    key.SetValue("Position", win::kRegBinary, bytes, 16);
}

} // namespace

TEST(Anchors, ControlsFollowTheEdgesTheyAreAnchoredTo)
{
    AnchorDialog_t dialog;
    ASSERT_TRUE(dialog.CreateModeless());
    const Rect_t client = dialog.GetClientRect();
    // The rectangles are noted before any resize, since the expected positions are all worked out
    // from the original layout.
    const Rect_t edit = RectOf(dialog, 4108), open = RectOf(dialog, 4110), label = RectOf(dialog, 4112), ok = RectOf(dialog, 1);
    dialog.AddAnchor(4110, afx::kAnchorFar, afx::kAnchorFar);
    dialog.AddAnchor(4108, afx::kAnchorBoth, afx::kAnchorNear);
    dialog.AddAnchor(4112, afx::kAnchorNear, afx::kAnchorFar);
    dialog.AddAnchor(1, afx::kAnchorCenter, afx::kAnchorCenter);
    EXPECT_EQ(dialog.GetAnchorCount(), 4u);

    dialog.OnResize(client.Width() + 30, client.Height() + 20);
    EXPECT_EQ(RectOf(dialog, 4110), open.Offset(30, 20));                                    // far/far: moves
    EXPECT_EQ(RectOf(dialog, 4108), (Rect_t{edit.left, edit.top, edit.right + 30, edit.bottom}));  // both/near: grows
    EXPECT_EQ(RectOf(dialog, 4112), label.Offset(0, 20));
    // Centre: W / 2 truncates; an odd width of 391 keeps the offset from 195.
    dialog.OnResize(391, client.Height());
    // The distance from the centre line to the left edge is fixed when the anchor is made;
    // afterwards the left edge is the new centre minus that distance, and the width stays.
    const std::int32_t offset = client.Width() / 2 - ok.left;
    EXPECT_EQ(RectOf(dialog, 1).left, 391 / 2 - offset);
    EXPECT_EQ(RectOf(dialog, 1).Width(), ok.Width());

    // Anchoring again replaces the record; an item that does not exist fails an assertion.
    dialog.AddAnchor(4110, afx::kAnchorNear, afx::kAnchorNear);
    EXPECT_EQ(dialog.GetAnchorCount(), 4u);
    EXPECT_THROW(dialog.AddAnchor(4242, afx::kAnchorNear, afx::kAnchorNear), glo::Assert_t);
    // Resizing the window itself moves them too.
    dialog.ClearAnchors();
    dialog.AddAnchor(4110, afx::kAnchorFar, afx::kAnchorFar);
    // Noted after the new anchor was made, because an anchor measures from the layout at the
    // moment it is added.
    const Rect_t before = RectOf(dialog, 4110);
    dialog.SetSize({dialog.GetClientRect().Width() + 10, dialog.GetClientRect().Height() + 5});
    // Lets a queued resize reach the dialog before its controls are measured.
    Pump();
    EXPECT_EQ(RectOf(dialog, 4110), before.Offset(10, 5));
    dialog.Destroy();
}

TEST(Positions, ARememberedRectangleIsRestoredOnlyWhenItTouchesTheDesktop)
{
    // Gives the test a registry root of its own, which each dialog below receives together with a
    // key name.
    TestRegistry_t registry;
    afx::InstallToolkit();
    const win::Rect_t desktop = win::GetVirtualScreenRect();
    ASSERT_GT(desktop.right, 400);
    struct Case_t {
        const char* what;
        Rect_t stored;
        bool restored;
    };
    // The second rectangle shows 200 of its 300 pixels, which is enough to restore it. The fourth
    // begins 5 pixels beyond the right edge, and the last has equal left and right edges and so no
    // area to show.
    const Case_t cases[] = {
        {"on the desktop", {40, 30, 440, 330}, true},
        {"partly on it", {desktop.left - 100, 20, desktop.left + 200, 300}, true},
        {"wholly off it", {-2000, -2000, -1500, -1600}, false},
        {"right of it", {desktop.right + 5, 0, desktop.right + 300, 200}, false},
        {"without width", {50, 50, 50, 300}, false},
    };
    for (const Case_t& c : cases) {
        // Each case gets its own key name, so a rectangle saved by one dialog cannot be found by
        // the next.
        const std::string name = std::string("Dialog ") + c.what;
        win::RegKey_t key(registry.root, name, win::RegKey_t::KeyCreator_t());
        WritePosition(key, c.stored.left, c.stored.top, c.stored.right, c.stored.bottom);
        afx::Dialog_t dialog(4134, registry.root, name);
        ASSERT_TRUE(dialog.CreateModeless());
        // Must come before the restore: it takes the size the dialog has now as the minimum, and
        // the restored width is then the larger of that and the stored width.
        dialog.RememberMinimumSize();
        const Rect_t current = dialog.GetWindowRect();
        dialog.RestorePosition();
        EXPECT_TRUE(dialog.IsPositioned());
        const Rect_t now = dialog.GetWindowRect();
        const auto stored = dialog.ReadPosition();
        ASSERT_TRUE(stored.has_value());
        if (c.restored) {
            EXPECT_EQ(now.left, c.stored.left) << c.what;
            EXPECT_EQ(now.top, c.stored.top) << c.what;
            // A resizable dialog with a minimum size never comes back smaller.
            EXPECT_EQ(now.Width(), std::max(c.stored.Width(), current.Width())) << c.what;
            EXPECT_EQ(*stored, c.stored) << c.what;
        } else {
            EXPECT_EQ(now, current) << c.what;
            EXPECT_EQ(*stored, current) << c.what;  // replaced at once by the current rectangle
        }
        // The minimum holds for the user's resizing too.
        dialog.SetSize({10, 10});
        EXPECT_EQ(dialog.GetWindowRect().Width(), current.Width()) << c.what;
        // Moves by 7 and 9 without a change of size, so the saved rectangle can be predicted
        // exactly.
        dialog.MoveWindow(now.Offset(7, 9));
        dialog.SavePosition();
        EXPECT_EQ(*dialog.ReadPosition(), now.Offset(7, 9));
        dialog.Destroy();
    }

    // A stored value of the wrong size counts as no value.
    win::RegKey_t key(registry.root, "Broken", win::RegKey_t::KeyCreator_t());
    // Eight bytes where a rectangle needs sixteen. The restore ignores them and stores the current
    // rectangle in their place, which is why a full value can be read afterwards.
    key.SetValue("Position", win::kRegBinary, "12345678", 8);
    afx::Dialog_t dialog(4134, registry.root, "Broken");
    ASSERT_TRUE(dialog.CreateModeless());
    dialog.RestorePosition();
    EXPECT_EQ(*dialog.ReadPosition(), dialog.GetWindowRect());
}

TEST(Positions, AFixedBorderDialogRestoresOnlyThePlace)
{
    TestRegistry_t registry;
    win::RegKey_t key(registry.root, "Text", win::RegKey_t::KeyCreator_t());
    WritePosition(key, 60, 70, 61, 75);  // a tiny rectangle: only its corner is used
    struct Fixed_t : afx::Dialog_t {
        Fixed_t(const win::RegKey_t& root) : afx::Dialog_t(4134, root, "Text") {}
    } dialog(registry.root);
    ASSERT_TRUE(dialog.CreateModeless());
    // The sizing border is removed before the restore, which looks at it to decide whether the
    // stored size applies. The result keeps the template's size at 60, 70 and does not shrink to 1
    // by 5.
    dialog.ModifyStyle(kWsThickFrame, 0);
    const Rect_t current = dialog.GetWindowRect();
    dialog.RestorePosition();
    EXPECT_EQ(dialog.GetWindowRect(), (Rect_t{60, 70, 60 + current.Width(), 70 + current.Height()}));
}

TEST(Positions, ModelessDialogsRememberWhetherTheyWereShown)
{
    TestRegistry_t registry;
    {
        afx::ModelessDialog_t dialog(4134, registry.root, "Tool");
        ASSERT_TRUE(dialog.CreateModeless());
        // No value is stored yet, so the dialog stays shown, and the save then records it as
        // visible.
        dialog.RestorePosition();
        dialog.SavePosition();
        win::RegKey_t key(registry.root, "Tool", win::RegKey_t::KeyCreator_t());
        const auto visible = key.TryQueryValue("Visible");
        ASSERT_TRUE(visible.has_value());
        // Visible is a 32-bit 1 with the low byte first. The length 4 is given because the literal
        // contains zeros.
        EXPECT_EQ(visible->bytes, std::string("\x01\x00\x00\x00", 4));
        dialog.EndDialog(kIdCancel);
        dialog.Destroy();
    }
    afx::ModelessDialog_t dialog(4134, registry.root, "Tool");
    ASSERT_TRUE(dialog.CreateModeless());
    // Shown on purpose first, so that its being hidden at the end can come only from the stored
    // value.
    dialog.Show(true);
    win::RegKey_t key(registry.root, "Tool", win::RegKey_t::KeyCreator_t());
    const std::uint8_t hidden[4] = {0, 0, 0, 0};
    key.SetValue("Visible", win::kRegBinary, hidden, 4);
    dialog.RestorePosition();
    EXPECT_FALSE(dialog.IsVisible());
}

TEST(Binding, ControlObjectsTakeOverDialogItemsAndMissingItemsAreNamed)
{
    afx::NoRegDialog_t dialog(4134);
    ASSERT_TRUE(dialog.CreateModeless());
    Edit_t edit;
    afx::InitControlMember(dialog, 4108, edit);
    // After binding, the dialog returns the caller's own object for the id, so a text set through
    // either one is seen through the other.
    EXPECT_EQ(dialog.GetDlgItem(4108), &edit);
    edit.SetText("bound");
    EXPECT_EQ(dialog.GetDlgItem(4108)->GetText(), "bound");
    // Already bound, id 0 and -1 are assertion failures.
    Edit_t other;
    // The second try with the same object fails because it already has a control; the two after it
    // fail because of the id, with an object that is still free.
    EXPECT_THROW(afx::InitControlMember(dialog, 4108, edit), glo::Assert_t);
    EXPECT_THROW(afx::InitControlMember(dialog, 0, other), glo::Assert_t);
    EXPECT_THROW(afx::InitControlMember(dialog, -1, other), glo::Assert_t);
    try {
        afx::InitControlMember(dialog, 1234, other);
        FAIL() << "no exception";
    } catch (const afx::BadControlInitialization_t& e) {
        EXPECT_STREQ(e.what(), "Resource Id: 1234");
    }
    // Once the dialog has a control id of its own, the message names it too, which tells apart
    // dialogs that lack the same item.
    dialog.SetControlId(77);
    try {
        afx::InitControlMember(dialog, 1234, other);
        FAIL() << "no exception";
    } catch (const afx::BadControlInitialization_t& e) {
        EXPECT_STREQ(e.what(), "Resource Id: 1234\nParent Id: 77");
    }
    EXPECT_THROW(afx::GetDlgItem(dialog, 1234), glo::Assert_t);
    // The item outlives the object bound to it and is found again by id.
    { Button_t temporary; afx::InitControlMember(dialog, 4109, temporary); }
    ASSERT_NE(dialog.GetDlgItem(4109), nullptr);
}

TEST(RadioGroups, TheCheckedButtonOfAGroupIsFoundAndNoneCheckedIsAnError)
{
    pal::DialogTemplate_t t;
    t.width = 100;
    t.height = 60;
    // A control with the group style starts a group that lasts until the next one having it. The
    // four buttons thus form the groups 10, 11, 12 and 20 alone.
    auto radio = [](std::uint32_t id, int y, std::uint32_t style) {
        pal::DialogControl_t c;
        c.id = id;
        c.kind = pal::ControlKind_t::kRadioButton;
        c.text = "r";
        c.x = 5;
        c.y = static_cast<std::int16_t>(y);
        c.width = 50;
        c.height = 10;
        c.style = style;
        return c;
    };
    t.controls = {radio(10, 5, pal::kStyleGroup), radio(11, 15, 0), radio(12, 25, 0), radio(20, 40, pal::kStyleGroup)};
    Dialog_t dialog(1, t);
    ASSERT_TRUE(dialog.CreateModeless());
    // Item returns a general control, and the cast yields a null pointer unless it is a button, so
    // the ids passed here must be buttons.
    auto check = [&](std::int32_t id) { dynamic_cast<Button_t*>(dialog.Item(id))->SetCheck(kBstChecked); };
    EXPECT_THROW(afx::GetCheckedRadioButton(dialog, 10), glo::Assert_t);
    check(12);
    EXPECT_EQ(afx::GetCheckedRadioButton(dialog, 10), 12);
    check(10);
    EXPECT_EQ(afx::GetCheckedRadioButton(dialog, 10), 10);
    check(20);  // another group does not count
    // With 10 and 12 cleared, 20 is the only checked button. The search from 10 has to stop before
    // it and report that nothing is checked.
    dynamic_cast<Button_t*>(dialog.Item(10))->SetCheck(kBstUnchecked);
    dynamic_cast<Button_t*>(dialog.Item(12))->SetCheck(kBstUnchecked);
    EXPECT_THROW(afx::GetCheckedRadioButton(dialog, 10), glo::Assert_t);
    EXPECT_THROW(afx::GetCheckedRadioButton(dialog, 99), glo::Assert_t);
}

TEST(TextWindow, ShowsTheFileOrTheReasonItCannot)
{
    support::TempDir_t dir;
    const std::string path = dir / "readme.txt";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // when it is loaded. It ends without a line break, yet the loaded text has one.
    std::ofstream(path) << "first\nsecond\n\nlast";
    EXPECT_EQ(afx::TextWindow_t::LoadText(path), "first\r\nsecond\r\n\r\nlast\r\n");
    // A file that cannot be opened does not throw; the reason comes back as the text to show.
    const std::string missing = afx::TextWindow_t::LoadText(dir / "missing.txt");
    EXPECT_NE(missing.find("No such file"), std::string::npos) << missing;

    afx::TextWindow_t window(path);
    ASSERT_TRUE(window.CreateModeless());
    EXPECT_EQ(window.GetDlgItem(4113)->GetText(), "first\r\nsecond\r\n\r\nlast\r\n");
}

TEST(Wheel, OneNotchScrollsByLinesButNotMoreThanAPage)
{
    struct Case_t {
        std::int32_t delta, lines;
        bool vertical, horizontal;
        std::int32_t dx, dy;
    };
    // line 20 x 10 px, page 50 x 40 px
    const Case_t cases[] = {
        {120, 3, true, false, 0, -30},
        {-120, 3, true, false, 0, 30},
        {-240, 3, true, false, 0, 40},     // downward movements are capped at the page
        {480, 3, true, false, 0, -120},    // upward ones are not
        {-120, 1, true, false, 0, 10},
        {120, -1, true, false, 0, -40},    // scrolling by pages
        {-120, -1, true, false, 0, 40},
        {120, 3, false, true, -60, 0},     // only a horizontal bar
        {-240, 1, false, true, 40, 0},
        {120, 3, false, false, 0, 0},      // no bars
    };
    for (const Case_t& c : cases) {
        // Starting from -1 shows that the function sets both results, also where the answer is 0.
        std::int32_t dx = -1, dy = -1;
        afx::WheelSupportWindow_t::ComputeScroll(c.delta, c.lines, c.vertical, c.horizontal, 20, 10, 50, 40, dx, dy);
        EXPECT_EQ(dx, c.dx) << c.delta << " " << c.lines;
        EXPECT_EQ(dy, c.dy) << c.delta << " " << c.lines;
    }
}

TEST(TextWrapper, WrapsAtSpacesWithinTheWidthAndKeepsLineBreaks)
{
    QImage image(10, 10, QImage::Format_RGB32);
    Dc_t dc(&image);
    const Font_t font;
    // The measured width, with its trailing space, sets the line width, so the test does not
    // depend on the font. At two and a half words, two fit on a line and the third moves on.
    const std::int32_t word = dc.GetTextExtent("Waypoint ").cx;
    std::vector<std::string> lines;
    afx::TextWrapper_t().Wrap(lines, dc, {0, 0, word * 2 + word / 2, 100}, font, "Waypoint Waypoint Waypoint Waypoint Waypoint\r\n\r\nEnd");
    // Five words break as 2 + 2 + 1, and the empty line and "End" make five lines. A line that was
    // wrapped keeps its trailing space.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Waypoint Waypoint ");
    EXPECT_EQ(lines[1], "Waypoint Waypoint ");
    EXPECT_EQ(lines[2], "Waypoint");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "End");
    // A word longer than the line is broken inside it.
    lines.clear();
    afx::TextWrapper_t().Wrap(lines, dc, {0, 0, word / 2, 100}, font, "Waypoint");
    EXPECT_GT(lines.size(), 1u);
}

TEST(InstanceChecker, ASecondCopyFindsTheFirstAndAsksItToComeForward)
{
    support::TempDir_t dir;
    // Points the runtime directory at an empty temporary one before the first checker is made, so
    // the test neither meets nor disturbs a copy running in the session.
    support::ScopedEnv_t runtime("XDG_RUNTIME_DIR", dir.Path());
    afx::InstanceChecker_t first("VelmorTestInstance");
    EXPECT_FALSE(first.IsAnotherInstanceRunning());
    EXPECT_FALSE(first.ActivateOtherInstance());
    int activations = 0;
    first.SetActivationHandler([&] { ++activations; });
    {
        afx::InstanceChecker_t second("VelmorTestInstance");
        EXPECT_TRUE(second.IsAnotherInstanceRunning());
        std::atomic<bool> sent{false};
        // The request is sent from a second thread because the first instance answers while this
        // thread processes events. The loop below does that for at most five seconds, and the join
        // comes before the result is read.
        std::thread asker([&] { sent = second.ActivateOtherInstance(); });
        QElapsedTimer clock;
        clock.start();
        while (activations == 0 && clock.elapsed() < 5000) Application_t::ProcessEvents(5);
        asker.join();
        EXPECT_TRUE(sent);
        EXPECT_EQ(activations, 1);
    }
    afx::InstanceChecker_t other("VelmorOtherProgram");
    EXPECT_FALSE(other.IsAnotherInstanceRunning());
    // A name that would lead out of the directory is refused.
    EXPECT_THROW(afx::InstanceChecker_t("../escape"), glo::Assert_t);
}

TEST(ImageViewer, SizesItselfToTheImagesAndCentresTheChosenOne)
{
    Window_t host;
    ASSERT_TRUE(host.Create(nullptr, {0, 0, 100, 100}, kWsPopup));
    afx::ImageViewer_t viewer;
    ASSERT_TRUE(viewer.Create(&host, {5, 5, 50, 50}, kWsChild | kWsVisible, 300));
    auto images = std::make_shared<ImageList_t>(16, 16);
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    images->Add(red);
    viewer.SetImageList(images);
    // The viewer gives up its 50 by 50 size for the image's 16 pixels plus 2 on each side, 20 in
    // all.
    EXPECT_EQ(viewer.GetClientRect(), (Rect_t{0, 0, 20, 20}));
    viewer.SetImage(0);
    EXPECT_EQ(viewer.GetSelection().index, 0);
    // Paints at once, so the surface holds the image before its pixels are read. The image covers
    // 2 to 17, and the corners at 0 and 19 belong to the sunken edge, dark at the top left and
    // light at the bottom right.
    viewer.UpdateNow();
    const QImage& surface = *viewer.Surface();
    EXPECT_EQ(FromQColor(surface.pixelColor(2, 2)), Rgb(255, 0, 0));
    EXPECT_EQ(FromQColor(surface.pixelColor(17, 17)), Rgb(255, 0, 0));
    EXPECT_EQ(FromQColor(surface.pixelColor(0, 0)), GetSysColor(SysColor_t::kBtnShadow));
    EXPECT_EQ(FromQColor(surface.pixelColor(19, 19)), GetSysColor(SysColor_t::kBtnHighlight));
}

TEST(DateTime, PickersShowTheTimeInTheUsersOffsetAndReadItBack)
{
    // A zone with one fixed offset, so the expected fields do not depend on the machine's time
    // zone or on daylight saving.
    struct Offset_t : afx::UserUtcOffsetBase_t {
        double seconds;
        explicit Offset_t(double s) : seconds(s) {}
        glo::TimeSpan_t OffsetAt(glo::Time_t) const override { return glo::TimeSpan_t(seconds); }
        glo::TimeSpan_t OffsetAtLocal(const std::tm&) const override { return glo::TimeSpan_t(seconds); }
    };
    pal::DialogTemplate_t t;
    t.width = 120;
    t.height = 40;
    for (std::uint32_t id : {201u, 202u}) {
        pal::DialogControl_t c;
        c.id = id;
        c.kind = pal::ControlKind_t::kCustom;
        c.className = DateTimePicker_t::kClassName;
        c.x = static_cast<std::int16_t>(id == 201 ? 5 : 60);
        c.y = 5;
        c.width = 50;
        c.height = 12;
        c.style = id == 202 ? static_cast<std::uint32_t>(pal::kStyleNumber) : 0u;
        t.controls.push_back(c);
    }
    const glo::Time_t earliest = glo::Time_t::FromFieldsUtc(2020, 1, 1, 0, 0, 0);
    const glo::Time_t latest = glo::Time_t::FromFieldsUtc(2030, 12, 31, 23, 59, 59);
    const glo::Time_t initial = glo::Time_t::FromFieldsUtc(2026, 12, 16, 22, 30, 15);
    struct Case_t {
        double offset;
        std::uint16_t day, hour, minute;
        bool utc;  // zero whole hours of offset
    };
    // 22:30 UTC on the 16th is 00:30 on the 17th at +2 hours. At minus half an hour the clock
    // shows 22:00, but the offset has no whole hour, so the picker still carries the UTC label.
    const Case_t cases[] = {{7200.0, 17, 0, 30, false}, {0.0, 16, 22, 30, true}, {-1800.0, 16, 22, 0, true}, {-3600.0, 16, 21, 30, false}};
    for (const Case_t& c : cases) {
        const double offset = c.offset;
        Dialog_t dialog(1, t);
        ASSERT_TRUE(dialog.CreateModeless());
        // Declared before the control pair that uses it, so it is destroyed after the pair.
        const Offset_t zone(offset);
        afx::DateTimeCtrl_t pair(zone);
        pair.Attach(dialog, 201, 202, false, earliest, latest, initial);
        // Whatever the pickers show, the value read back is the same UTC moment, seconds included.
        EXPECT_EQ(pair.GetDateTime(), initial) << offset;
        SystemTime_t time, date;
        ASSERT_TRUE(pair.GetTimePicker().GetTime(time));
        ASSERT_TRUE(pair.GetDatePicker().GetTime(date));
        EXPECT_EQ(date.day, c.day) << offset;
        EXPECT_EQ(time.hour, c.hour) << offset;
        EXPECT_EQ(time.minute, c.minute) << offset;
        const std::string format = pair.GetTimePicker().GetFormat();
        // The label is the last six characters of the format, a space and the quoted UTC; the
        // length test keeps the subtraction from going below zero.
        const bool utc = format.size() >= 6 && format.compare(format.size() - 6, 6, " 'UTC'") == 0;
        EXPECT_EQ(utc, c.utc) << format;
    }
}

TEST(Splitters, TheLimitedBarStaysInItsRangeAndTheFixedOneCannotBeDragged)
{
    Window_t host;
    ASSERT_TRUE(host.Create(nullptr, {0, 0, 400, 300}, kWsPopup | kWsVisible));
    afx::LimitedSplitterWnd_t limited(50, 200);
    ASSERT_TRUE(limited.Create(host, {0, 0, 400, 300}, 400, false));
    Window_t left, right;
    ASSERT_TRUE(left.Create(&host, {0, 0, 10, 10}, kWsChild));
    ASSERT_TRUE(right.Create(&host, {0, 0, 10, 10}, kWsChild));
    limited.AddPane(left);
    limited.AddPane(right);
    EXPECT_EQ(limited.GetPaneCount(), 2);
    limited.SetBarPosition(120);
    EXPECT_EQ(limited.GetBarPosition(), 120);
    // Positions outside 50 to 200 land on the nearer limit, and one inside is returned unchanged.
    for (const auto& [drag, lands] : std::vector<std::pair<int, int>>{{10, 50}, {350, 200}, {150, 150}}) EXPECT_EQ(limited.Limit(drag), lands);

    // A drag to 10 by the handle ends at the minimum.
    QSplitterHandle* handle = limited.Splitter()->handle(1);
    ASSERT_NE(handle, nullptr);
    const QPoint start = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, start);
    // The bar stands at 120, so moving the mouse by -110 asks for 10. The events go to the handle
    // itself, which checks that a real drag is limited and not only the calculation.
    QTest::mouseMove(handle, start + QPoint(-110, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, start + QPoint(-110, 0));
    Application_t::ProcessEvents();
    EXPECT_EQ(limited.GetBarPosition(), 50);

    afx::FixedSplitterWnd_t fixed;
    ASSERT_TRUE(fixed.Create(host, {0, 0, 400, 300}, 401, true));
    Window_t top, bottom;
    ASSERT_TRUE(top.Create(&host, {0, 0, 10, 10}, kWsChild));
    ASSERT_TRUE(bottom.Create(&host, {0, 0, 10, 10}, kWsChild));
    fixed.AddPane(top);
    fixed.AddPane(bottom);
    // The handle stays in place between the panes but is disabled, so it takes no mouse input.
    EXPECT_FALSE(fixed.Splitter()->handle(1)->isEnabled());
}
