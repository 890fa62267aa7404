// Property sheets: the embedded sheet keeps its margins in a growing host, pages ask to be
// fitted on each activation, the modal sheet's buttons can be reduced; the link bar.
#include "afx/AFX_DialogToolBar.h"
#include "afx/AFX_LinkBarDialog.h"
#include "pal/PAL_ResourceFile.h"
#include "afx/AFX_PropertySheet.h"

#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_CommonDialogs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QTimer>
#include <QToolBar>

using namespace pal::gui;

namespace {

// Runs the events already waiting. The sheet test calls it before it counts resizes, because a
// page may be fitted only once the queue has run.
void PumpSheetEvents() { Application_t::ProcessEvents(); }

// Pages built on the text window's template (one edit, 4113), anchored to stretch.
struct Page_t : afx::ResizablePropertyPage_t {
    Page_t() : afx::ResizablePropertyPage_t(4137) {}
    int resizes = 0;
    bool OnInitDialog() override
    {
        // The base class sets the page up first, then the edit is anchored to both sides on each
        // axis. That keeps its distance from the page's right edge constant, which the margin
        // check relies on.
        const bool r = afx::ResizablePropertyPage_t::OnInitDialog();
        AddAnchor(4113, afx::kAnchorBoth, afx::kAnchorBoth);
        return r;
    }
    void OnResize(std::int32_t w, std::int32_t h) override
    {
        // Counting only observes: the same size still goes on to the base class.
        ++resizes;
        afx::ResizablePropertyPage_t::OnResize(w, h);
    }
};

} // namespace

TEST(EmbeddedSheet, KeepsItsMarginsWhenTheHostGrows)
{
    // The host grows by 100 by 60. In each mode the right edge moves from 390 to 490. Mode 0 keeps
    // top and bottom, mode 1 moves both down by 60 at the same height, and mode 2 moves only the
    // bottom, from 260 to 320.
    for (int mode : {0, 1, 2}) {
        Window_t host;
        ASSERT_TRUE(host.Create(nullptr, {0, 0, 400, 300}, kWsPopup));
        // Declared before the sheet, which is handed references to them, so they are destroyed
        // after it.
        Page_t one, two;
        afx::ModelessPropertySheet_t sheet("", 1);
        sheet.AddPage(one);
        sheet.AddPage(two);
        ASSERT_TRUE(sheet.Create(&host, kWsChild | kWsVisible, 0, {10, 20, 390, 260}, mode));
        EXPECT_TRUE(sheet.IsCreated());
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_TRUE(one.HasWindow());  // every page was made
        PumpSheetEvents();
        EXPECT_GE(two.resizes, 1);  // the page asked to be fitted
        // Measured before the host grows, to be compared with the same distance afterwards.
        const std::int32_t margin = sheet.GetPageArea().Width() - two.GetDlgItem(4113)->GetRectInParent().right;
        host.SetSize({500, 360});
        // Must follow SetSize, as the sheet is fitted to the size the host has by then.
        sheet.ResizeAll();
        const Rect_t r = sheet.GetRectInParent();
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.right, 490) << mode;
        const Rect_t expected[] = {{10, 20, 490, 260}, {10, 80, 490, 320}, {10, 20, 490, 320}};
        EXPECT_EQ(r, expected[mode]) << mode;
        // The page fills the sheet's page area and its edit stretches with it.
        const Rect_t area = sheet.GetPageArea();
        EXPECT_EQ(two.GetRectInParent(), area);
        EXPECT_EQ(area.Width() - two.GetDlgItem(4113)->GetRectInParent().right, margin);
        // Each activation asks once more.
        const int before = one.resizes;
        // Page one was created but is not active. Activating it must add exactly one resize, seen
        // after the queue has run.
        EXPECT_TRUE(sheet.SetActivePage(0));
        PumpSheetEvents();
        EXPECT_EQ(one.resizes, before + 1);
    }
}

TEST(ModalSheet, ArrangeButtonsKeepsTheChosenButtonsCentred)
{
    Page_t page;
    afx::PropertySheet_t sheet("Options");
    sheet.AddPage(page);
    // DoModal blocks, so the checks are queued beforehand and run inside its event loop, when the
    // buttons exist. The references captured here stay valid because the test function is still
    // waiting in DoModal.
    QTimer::singleShot(0, [&] {
        Window_t* ok = sheet.GetDlgItem(kIdOk);
        Window_t* cancel = sheet.GetDlgItem(kIdCancel);
        const Rect_t okBefore = ok->GetRectInParent(), cancelBefore = cancel->GetRectInParent();
        // The argument is a set of bits, one per button: 15 keeps all four and moves nothing, 3
        // keeps OK and Cancel, and 16 lies outside the set and is refused.
        sheet.ArrangeButtons(15);
        EXPECT_EQ(ok->GetRectInParent(), okBefore);
        sheet.ArrangeButtons(3);
        EXPECT_FALSE(sheet.GetDlgItem(kIdApply)->IsVisible());
        EXPECT_FALSE(sheet.GetDlgItem(kIdHelp)->IsVisible());
        const Rect_t o = ok->GetRectInParent(), c = cancel->GetRectInParent();
        const std::int32_t spacing = cancelBefore.left - okBefore.left;
        EXPECT_EQ(c.left - o.left, spacing);
        EXPECT_EQ(o.top, okBefore.top);
        const Rect_t client = sheet.GetClientRect();
        // An odd amount of spare width cannot be split evenly, hence the tolerance of one pixel.
        EXPECT_LE(std::abs((o.left - client.left) - (client.right - c.right)), 1);  // centred
        EXPECT_THROW(sheet.ArrangeButtons(16), glo::Assert_t);
        // Ends the modal loop; without it DoModal would never return and the test would hang.
        sheet.EndDialog(kIdCancel);
    });
    EXPECT_EQ(sheet.DoModal(), kIdCancel);
}

TEST(LinkBar, OpensOnlyPermittedLinksAndReportsTheRest)
{
    std::vector<std::string> opened, boxes;
    // Both setters return the handler that was in place, kept here to be put back at the end. The
    // replacements only record, so no browser opens and no message box waits for a user.
    auto link = SetOpenLinkHandler([&](const std::string& url) { opened.push_back(url); return true; });
    auto box = SetMessageBoxHandler([&](const MessageBoxRequest_t& r) { boxes.push_back(r.text); return kIdOk; });
    {
        afx::LinkBarDialog_t dialog("");
        ASSERT_TRUE(dialog.CreateModeless());
        Window_t* open = dialog.GetDlgItem(4110);
        EXPECT_FALSE(open->IsEnabled());  // empty link
        dialog.GetDlgItem(4108)->SetText("https://example.org/chart");
        EXPECT_TRUE(open->IsEnabled());
        EXPECT_TRUE(dialog.IsChanged());
        EXPECT_EQ(dialog.GetLink(), "https://example.org/chart");
        dynamic_cast<Button_t*>(open)->Click();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], "https://example.org/chart");
        EXPECT_TRUE(boxes.empty());

        dialog.GetDlgItem(4108)->SetText("/bin/sh -c reboot");
        // The text is not a permitted link, so nothing more is opened; one message box names the
        // rejected text instead.
        dynamic_cast<Button_t*>(open)->Click();
        EXPECT_EQ(opened.size(), 1u);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("/bin/sh -c reboot"), std::string::npos);

        // Choosing a file puts its path into the link.
        auto files = SetFileDialogHandler([](const FileDialogRequest_t& r) -> std::optional<std::string> {
            EXPECT_EQ(r.filter, "All Files (*.*)|*||");
            return std::string("/tmp/chosen.gpx");
        });
        dynamic_cast<Button_t*>(dialog.GetDlgItem(4109))->Click();
        // Puts the earlier file handler back as soon as the one choice is made.
        SetFileDialogHandler(files);
        EXPECT_EQ(dialog.GetDlgItem(4108)->GetText(), "/tmp/chosen.gpx");
        EXPECT_EQ(dialog.GetLink(), "/tmp/chosen.gpx");
    }
    // The handlers refer to the local vectors, so they must be replaced before this function
    // returns.
    SetOpenLinkHandler(link);
    SetMessageBoxHandler(box);
}

TEST(DialogToolBar, CoversItsPlaceholderSendsCommandsAndTakesTheDialogsButtonStates)
{
    // A toolbar resource: three 16-pixel images and the commands 7001, -, 7002, 7003.
    QImage strip(48, 16, QImage::Format_RGB32);
    // The strip holds three images for four menu entries, since the separator uses none.
    strip.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    strip.save(&buffer, "PNG");
    std::vector<pal::MenuItem_t> items(4);
    items[0].id = 7001;
    items[0].text = "Zoom in";
    items[1].kind = pal::MenuItemKind_t::kSeparator;
    items[2].id = 7002;
    items[2].text = "Zoom out";
    items[3].id = 7003;
    items[3].text = "Centre";
    pal::ResourceWriter_t writer;
    pal::VersionBlock_t version;
    writer.SetVersion(version);
    writer.Add(pal::ResourceKind_t::kBitmap, 9500, std::string(png.constData(), static_cast<std::size_t>(png.size())));
    // The menu shares the id 9500 with the bitmap, so that one number given to Create finds both.
    writer.Add(pal::ResourceKind_t::kMenu, 9500, pal::EncodeMenu(items));
    // The tooltip is the part after the line break. Command 7002 has no string, so its tooltip is
    // the menu text, "Zoom out".
    writer.Add(pal::ResourceKind_t::kString, 7001, "Zooms in\nZoom in one step");
    // Built and parsed in memory, so the test needs no resource file on disk.
    const pal::ResourceFile_t file = pal::ResourceFile_t::Parse(writer.Build(), "toolbar test");

    // Records each command before passing it on, and answers state queries so that 7002 is
    // disabled and 7003 checked.
    struct Host_t : afx::NoRegDialog_t {
        Host_t() : afx::NoRegDialog_t(4137) {}
        std::vector<std::int32_t> commands;
        bool OnCommand(std::int32_t id, std::uint32_t code) override
        {
            commands.push_back(id);
            return afx::NoRegDialog_t::OnCommand(id, code);
        }
        void OnUpdateCommand(std::int32_t id, CommandState_t& state) override
        {
            state.enabled = id != 7002;
            state.checked = id == 7003;
        }
    } dialog;
    ASSERT_TRUE(dialog.CreateModeless());
    afx::DialogToolBar_t bar;
    // Control 4113 only marks the place: the bar takes over its rectangle and the control is
    // hidden.
    bar.Create(dialog, file, 9500, 4113);
    EXPECT_EQ(bar.GetControlId(), afx::DialogToolBar_t::kToolBarId);
    EXPECT_EQ(bar.GetCommands(), (std::vector<std::uint32_t>{7001, 7002, 7003}));
    EXPECT_FALSE(dialog.GetDlgItem(4113)->IsVisible());
    EXPECT_EQ(bar.GetRectInParent(), dialog.GetDlgItem(4113)->GetRectInParent());
    EXPECT_TRUE(pal::gui::IsWindowClassRegistered(afx::DialogToolBar_t::kClassName));

    const auto actions = bar.Bar()->actions();
    // The separator counts as an action here, although GetCommands leaves it out. Commands 7001,
    // 7002 and 7003 are therefore at indexes 0, 2 and 3.
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->toolTip(), "Zoom in one step");
    EXPECT_EQ(actions[2]->toolTip(), "Zoom out");
    actions[0]->trigger();
    EXPECT_EQ(dialog.commands, (std::vector<std::int32_t>{7001}));
    // Brings the dialog's answers from OnUpdateCommand to the buttons, which the next three checks
    // read back.
    bar.UpdateButtons();
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_FALSE(actions[2]->isEnabled());
    EXPECT_TRUE(actions[3]->isChecked());
}
