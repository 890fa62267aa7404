// The transfer progress dialog: its calls on the channel byte for byte, and the dialog on the
// transfer template with real workers (the closing label, End with and without Finished, a
// worker's failure reported and the dialog ended, a box answered).

#include "dio/DIO_Exception.h"
#include "dio/DIO_LocalAccessPoint.h"
#include "support/SUP_SyncAccessPoint.h"
#include "err/ERR_FatalDialog.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "pal/gui/PAL_Window.h"
#include "win/WIN_Resource.h"
#include "xfr/dlg/XFR_ProgressDlg.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace pal::gui;

namespace {

using support::SyncAccess_t;

// Each override replaces log, so it holds the latest call alone, and an empty log means that no
// call got through.
class RecordingDlg_t : public xfr::ProgressDlgIntf_t {
public:
    void SetItemText(std::int32_t id, const std::string& text) override { log = "text " + std::to_string(id) + " " + text; }
    void SetPos(std::int32_t position) override { log = "pos " + std::to_string(position); }
    void SetTitle(const std::string& text) override { log = "title " + text; }
    void HideProgress() override { log = "hide"; }
    void DisableCancel() override { log = "disable"; }
    void EnableCancel() override { log = "enable"; }
    void Finished() override { log = "finished"; }
    void End() override { log = "end"; }
    std::string log;
};

// A whole channel on one thread: a call on proxy travels through remote and access to local, which
// finds reference and so target. The members are built in the order declared and later ones refer
// to earlier ones, so the order must stay.
struct Channel_t {
    Channel_t() { local.Register({dio::kProgressDlgInterface, 1}, reference); }
    RecordingDlg_t target;
    xfr::ProgressDlgRef_t reference{target};
    dio::LocalAccessPoint_t local;
    SyncAccess_t access{local};
    dio::RemoteReference_t remote{dio::kProgressDlgInterface, access};
    xfr::ProxyProgressDlg_t proxy{remote};
};

std::uint32_t SelectorOf(const std::vector<std::uint8_t>& posted)
{
    // Under the key (8 bytes) lies the selector.
    std::uint32_t selector = 0;
    // The last 12 bytes are the selector (4) and the key (8). SetPos(70) posts 16 bytes, so its
    // selector starts at offset 4, after the position. posted must hold at least 12 bytes.
    std::memcpy(&selector, posted.data() + posted.size() - 12, 4);
    return selector;
}

} // namespace

TEST(TransferProgressChannel, EachOperationGoesUnderItsSelectorAndReachesItsTarget)
{
    struct Case_t {
        std::function<void(xfr::ProxyProgressDlg_t&)> call;
        std::uint32_t selector;
        // A string takes one byte more than its characters: "Sending maps" is 12 + 1, with 4 for
        // the item id and 12 for selector and key, 29 in all.
        std::size_t bytes;  // arguments, selector and key
        const char* seen;
    };
    // The title is cut in two before its last "e" because a hex escape takes in all hex digits
    // that follow: "\x9fe" would be read as one character.
    const std::vector<Case_t> cases = {
        {[](auto& p) { p.SetItemText(5801, "Sending maps"); }, 0, 4 + 13 + 12, "text 5801 Sending maps"},
        {[](auto& p) { p.SetItemText(5803, ""); }, 0, 4 + 1 + 12, "text 5803 "},
        {[](auto& p) { p.SetPos(70); }, 1, 4 + 12, "pos 70"},
        {[](auto& p) { p.SetTitle("Gr\xc3\xbc\xc3\x9f" "e"); }, 2, 7 + 1 + 12, "title Gr\xc3\xbc\xc3\x9f" "e"},
        {[](auto& p) { p.HideProgress(); }, 3, 12, "hide"},
        {[](auto& p) { p.DisableCancel(); }, 4, 12, "disable"},
        {[](auto& p) { p.EnableCancel(); }, 5, 12, "enable"},
        {[](auto& p) { p.Finished(); }, 6, 12, "finished"},
        {[](auto& p) { p.End(); }, 7, 12, "end"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.seen);
        // A new channel for each row, so that posted and log hold this one call.
        Channel_t channel;
        c.call(channel.proxy);
        EXPECT_EQ(channel.access.posted.size(), c.bytes);
        EXPECT_EQ(SelectorOf(channel.access.posted), c.selector);
        EXPECT_EQ(channel.target.log, c.seen);
    }
}

TEST(TransferProgressChannel, UnknownSelectorsAndLeftOverArgumentsFailOnTheUserInterfaceSide)
{
    Channel_t channel;
    // 8 is the first number past the last selector, 7 for End; 0xffffffff would pass a bound check
    // made on signed values.
    for (const std::uint32_t selector : {8u, 11u, 0xffffffffu}) {
        dio::Stack_t stack;
        // The selector goes on last, since Call() takes it off the top before the arguments. No
        // key is pushed, as reference is called without the access point.
        stack.PushUInt32(selector);
        EXPECT_THROW(channel.reference.Call(stack), dio::Exception_t) << selector;
    }
    dio::Stack_t extra;  // Finished with an argument it does not take
    extra.PushInt32(1);
    extra.PushUInt32(xfr::kSelFinished);
    EXPECT_THROW(channel.reference.Call(extra), dio::Exception_t);
    dio::Stack_t cut;  // SetPos without its position
    cut.PushUInt32(xfr::kSelSetPos);
    EXPECT_THROW(channel.reference.Call(cut), dio::Exception_t);
    // End is a valid selector, so what is refused here is the direct way of calling.
    dio::Stack_t direct;
    direct.PushUInt32(xfr::kSelEnd);
    EXPECT_THROW(channel.reference.CallDirect(direct), dio::Exception_t);
    // Finished with a surplus argument left no trace either: the stack is checked before the
    // target is called.
    EXPECT_EQ(channel.target.log, "");
}

namespace {

using Work_t = std::function<void(dio::UIAccessPoint_t&)>;

std::uint32_t WorkerProc(dio::ThreadParams_t* params)
{
    const auto work = params->GetUserDataAs<Work_t>();
    return xfr::RunTransferWorker(params, *work, __FILE__);
}

// Runs a given piece of work on a real worker thread behind the real dialog, and keeps the closing
// label for the test to read after DoModal().
class TestDlg_t : public xfr::ProgressDlg_t {
public:
    explicit TestDlg_t(Work_t work) : xfr::ProgressDlg_t(nullptr, 0, false), work_(std::make_shared<Work_t>(std::move(work))) {}
    // The thread goes first, while work_ and the base dialog, both of which the worker uses, still
    // exist.
    ~TestDlg_t() override { thread_.reset(); }
    std::string closeLabel;

protected:
    bool OnInitDialog() override
    {
        const bool result = xfr::ProgressDlg_t::OnInitDialog();
        // -99 is neither kIdOk nor kIdCancel, so the comparison after DoModal() fails. With the
        // widget as context, the timer's call is dropped once the widget is gone.
        QTimer::singleShot(8000, GetWidget(), [this] { EndDialog(-99); });  // a stuck test fails
        // Started last: the worker may call the dialog at once, and its controls must be there by
        // then.
        thread_ = xfr::StartWorker(*this, &WorkerProc, work_);
        return result;
    }
    void StopWorker() override { thread_.reset(); }
    void Finished() override
    {
        xfr::ProgressDlg_t::Finished();
        // Read after the base class has run, because that is what puts the closing label on
        // Cancel.
        closeLabel = GetDlgItem(kIdCancel)->GetText();
    }

private:
    std::shared_ptr<Work_t> work_;
    std::unique_ptr<dio::Thread_t> thread_;
};

// The worker's end of both channels. The proxies refer to the references, which therefore have to
// be declared ahead of them.
struct Proxies_t {
    explicit Proxies_t(dio::UIAccessPoint_t& access)
        : progressRef(dio::kProgressDlgInterface, access), boxRef(dio::kMessageBoxInterface, access)
    {
    }
    dio::RemoteReference_t progressRef;
    dio::RemoteReference_t boxRef;
    xfr::ProxyProgressDlg_t progress{progressRef};
    xfr::ProxyMessageBox_t box{boxRef};
};

} // namespace

TEST(TransferProgressDlg, WorkersEndTheDialogDoneOrNotAndFailuresAreReported)
{
    std::vector<std::string> boxes;
    SetMessageBoxHandler([&](const MessageBoxRequest_t& request) {
        boxes.push_back(request.text);
        return kIdNo;
    });
    std::int32_t answer = 0;
    std::string line;
    {
        // Finished then End: OK at once, Cancel labelled with the closing string.
        TestDlg_t dialog([&](dio::UIAccessPoint_t& access) {
            Proxies_t p(access);
            p.progress.SetTitle("Sending");
            p.progress.SetItemText(xfr::kProgressText1, "first map");
            // Show() brings the handler's kIdNo back to the worker. As answer starts at 0, the
            // check below shows that the reply made the whole way.
            answer = p.box.Show("Replace the maps?", 0x134, 0);
            p.progress.Finished();
            p.progress.End();
        });
        EXPECT_EQ(dialog.DoModal(), kIdOk);
        EXPECT_EQ(dialog.closeLabel, win::LoadResourceString(xfr::kProgressCloseLabel, __FILE__, __LINE__).GetText());
        EXPECT_EQ(answer, kIdNo);
    }
    {
        // End alone: Cancel, as a worker that stops for a reason it has told.
        TestDlg_t dialog([](dio::UIAccessPoint_t& access) { Proxies_t(access).progress.End(); });
        EXPECT_EQ(dialog.DoModal(), kIdCancel);
    }
    {
        // A failure on the worker: reported through the dialog's fatal-error dialog, then End.
        static std::vector<err::ErrorInfo_t> reports;
        // The sink's lambda captures nothing and can reach reports just because it is static;
        // being static it also outlives a run, hence the clear().
        reports.clear();
        const err::ReportSink_t previous = err::SetReportSink([](const err::ErrorInfo_t& info) { reports.push_back(info); });
        TestDlg_t dialog([](dio::UIAccessPoint_t&) { throw std::bad_alloc(); });
        EXPECT_EQ(dialog.DoModal(), kIdCancel);
        // Put back before the assertion below, which leaves the test at once if it fails.
        err::SetReportSink(previous);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].message.find("bad_alloc"), std::string::npos) << reports[0].message;
    }
    // The handler refers to boxes, a local of this test, and must not be called after it.
    SetMessageBoxHandler(nullptr);
}
