// What the progress dialog and message box pairs put on the channel and how their references
// dispatch it, without windows: a synchronous access point serves each call at once.

#include "dio/DIO_Exception.h"
#include "dio/DIO_LocalAccessPoint.h"
#include "support/SUP_SyncAccessPoint.h"
#include "tui/TUI_MessageBox.h"
#include "tui/TUI_ProgressDlgIntf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using support::SyncAccess_t;

// Stands in for the dialog at the receiving end of the channel. Each operation appends one line
// with its arguments to log, so a test can compare the whole log and notice a wrong argument, a
// wrong operation or a second call alike.
class RecordingDlg_t : public tui::ProgressDlgIntf_t {
public:
    void SetItemText(std::int32_t id, const std::string& text) override { Log("text " + std::to_string(id) + " " + text); }
    void SetPos(std::int32_t position) override { Log("pos " + std::to_string(position)); }
    void SetTitle(const std::string& text) override { Log("title " + text); }
    void ShowBar() override { Log("showbar"); }
    void HideBar() override { Log("hidebar"); }
    void StartIndefinite() override { Log("start"); }
    void StopIndefinite() override { Log("stop"); }
    void DisableCancel() override { Log("disable"); }
    void EnableCancel() override { Log("enable"); }
    void HideCancel() override { Log("hide"); }
    void ShowCancel() override { Log("show"); }
    void SetDone() override { Log("done"); }
    void End() override { Log("end"); }
    std::vector<std::string> log;

private:
    void Log(std::string s) { log.push_back(std::move(s)); }
};

// A complete channel in one object. A call on proxy goes through remote to access, which keeps the
// bytes in posted, then through local to reference, which takes them apart and calls target. Each
// member is built on one declared above it, so the declaration order matters. The registration
// sits in the constructor body because it needs both local and reference.
struct Fixture_t {
    Fixture_t() { local.Register({dio::kProgressDlgInterface, 1}, reference); }
    RecordingDlg_t target;
    tui::ProgressDlgRef_t reference{target};
    dio::LocalAccessPoint_t local;
    SyncAccess_t access{local};
    dio::RemoteReference_t remote{dio::kProgressDlgInterface, access};
    tui::ProxyProgressDlg_t proxy{remote};
};

TEST(TuiProgressChannel, SetPosPostsExactlyItsSixteenBytes)
{
    Fixture_t f;
    f.proxy.SetPos(37);
    // Numbers travel with their low byte first: 37 is 0x25, so the argument is 25 00 00 00. The
    // selector of SetPos, 1, follows it.
    EXPECT_EQ(f.access.posted,
              (std::vector<std::uint8_t>{0x25, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(f.target.log, (std::vector<std::string>{"pos 37"}));
}

TEST(TuiProgressChannel, EveryOperationReachesItsTarget)
{
    // The call takes the interface rather than the proxy type, so the same lambda could drive any
    // implementation of it.
    struct Case {
        std::function<void(tui::ProgressDlgIntf_t&)> call;
        std::uint32_t selector;
        std::string logged;
    };
    // The selectors are part of the format on the channel and do not follow the order of the
    // methods in the class: ShowBar has 12, although it is declared before HideBar, which has 3.
    const std::vector<Case> cases = {
        {[](auto& d) { d.SetItemText(5882, "ab"); }, 0, "text 5882 ab"},
        {[](auto& d) { d.SetPos(-4); }, 1, "pos -4"},
        {[](auto& d) { d.SetTitle(""); }, 2, "title "},
        {[](auto& d) { d.HideBar(); }, 3, "hidebar"},
        {[](auto& d) { d.StartIndefinite(); }, 4, "start"},
        {[](auto& d) { d.StopIndefinite(); }, 5, "stop"},
        {[](auto& d) { d.DisableCancel(); }, 6, "disable"},
        {[](auto& d) { d.EnableCancel(); }, 7, "enable"},
        {[](auto& d) { d.HideCancel(); }, 8, "hide"},
        {[](auto& d) { d.ShowCancel(); }, 9, "show"},
        {[](auto& d) { d.SetDone(); }, 10, "done"},
        {[](auto& d) { d.End(); }, 11, "end"},
        {[](auto& d) { d.ShowBar(); }, 12, "showbar"},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case keeps the calls of earlier cases out of both the posted
        // bytes and the log.
        Fixture_t f;
        c.call(f.proxy);
        ASSERT_GE(f.access.posted.size(), 12u);
        // The selector starts twelve bytes before the end, whatever the length of the arguments.
        // For SetPos, 16 - 12 gives index 4, just behind the four bytes of the position. Comparing
        // that one byte is enough, as no selector here is above 12.
        const std::size_t at = f.access.posted.size() - 12;
        EXPECT_EQ(f.access.posted[at], c.selector) << c.logged;
        EXPECT_EQ(f.target.log, (std::vector<std::string>{c.logged}));
    }
    // The item id travels below the text: 5882 (4 bytes), then 00 'b' 'a'.
    Fixture_t f;
    f.proxy.SetItemText(5882, "ab");
    // 5882 is 0x16FA, hence FA 16 00 00. The text lies reversed with its terminator deepest, so
    // taking bytes off the top yields 'a', 'b' and then the end.
    EXPECT_EQ(std::vector<std::uint8_t>(f.access.posted.begin(), f.access.posted.begin() + 7),
              (std::vector<std::uint8_t>{0xFA, 0x16, 0, 0, 0, 'b', 'a'}));
}

TEST(TuiProgressChannel, MalformedCallsAreLayerFailures)
{
    Fixture_t f;
    dio::Stack_t stack;
    EXPECT_THROW(f.reference.CallDirect(stack), dio::Exception_t);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;  // below the selector
        std::uint32_t selector;
    };
    // Selector 13 is one past the last one, 12. Selector 10, SetDone, takes no arguments, so its
    // single byte stays unread. Selector 1, SetPos, needs four bytes and finds two.
    const Case cases[] = {
        {"unknown selector", {}, 13},
        {"bytes left over", {1}, 10},
        {"position too short", {1, 2}, 1},
    };
    for (const Case& c : cases) {
        dio::Stack_t s;
        for (std::uint8_t b : c.bytes) s.PushByte(b);
        // Pushed last, so that it lies on top of the argument bytes, where the reference looks for
        // it first.
        s.PushUInt32(c.selector);
        EXPECT_THROW(f.reference.Call(s), dio::Exception_t) << c.what;
    }
    // The log must stay empty for the left-over byte too, so the reference has to check the stack
    // before it calls SetDone, not after.
    EXPECT_TRUE(f.target.log.empty());
}

// Keeps each request as text/type/helpId and answers with a fixed 7, a value the test can
// recognise when it comes back through the proxy.
class RecordingBox_t : public tui::MessageBoxIntf_t {
public:
    std::int32_t Show(const std::string& text, std::uint32_t type, std::uint32_t helpId) override
    {
        shown.push_back(text + "/" + std::to_string(type) + "/" + std::to_string(helpId));
        return 7;
    }
    void Post(const std::string& text, std::uint32_t type, std::uint32_t helpId) override { Show(text, type, helpId); }
    std::vector<std::string> shown;
};

TEST(TuiMessageBoxChannel, ShowAnswersAndUnknownSelectorsShowNothing)
{
    RecordingBox_t box;
    tui::MessageBoxRef_t reference(box);
    dio::LocalAccessPoint_t local;
    local.Register({dio::kMessageBoxInterface, 1}, reference);
    SyncAccess_t access(local);
    dio::RemoteReference_t remote(dio::kMessageBoxInterface, access);
    tui::ProxyMessageBox_t proxy(remote);

    EXPECT_EQ(proxy.Show("Delete?", 0x24, 99), 7);
    // The type is logged in decimal: 0x24 is 36.
    EXPECT_EQ(box.shown, (std::vector<std::string>{"Delete?/36/99"}));

    dio::Stack_t stack;
    // A text and two numbers, pushed in the order of Show's parameters, so the arguments are
    // complete and the selector 2 on top is what the reference has to refuse.
    stack.PushString("x");
    stack.PushUInt32(0);
    stack.PushUInt32(0);
    stack.PushUInt32(2);
    EXPECT_THROW(reference.Call(stack), dio::Exception_t);
    // The one entry is from the Show call above; the refused call added none.
    EXPECT_EQ(box.shown.size(), 1u);
}

} // namespace
