// The transfer dialogs against a stand-in HTTPS server: the text exchange's reply and failures,
// a cancel, downloads that fail or do not fit, the remaining-time texts, and the software updates
// dialog's texts and its download into the installer's place.
#include "net/dlg/NET_HttpXferDialog.h"
#include "net/dlg/NET_ProxyPromptDlg.h"
#include "net/dlg/NET_TextHttpXferDlg.h"
#include "support/SUP_HttpsServer.h"
#include "support/TestSupport.h"
#include "upd/UPD_Installer.h"
#include "upd/dlg/UPD_SoftwareUpdatesDialog.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "pal/gui/PAL_Controls.h"
#include "win/WIN_Resource.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <filesystem>

namespace {

using support::HttpRequest_t;
using support::HttpResponse_t;

// Expected texts are read from the language resource by id, so the tests do not depend on its
// wording.
std::string Text(std::uint32_t id) { return win::LoadResourceString(id, __FILE__, __LINE__).GetText(); }

class Dialogs_t : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new support::TempDir_t();
        ca_ = support::TestCa_t::Make(folder_->Path());
    }
    static void TearDownTestSuite() { delete folder_; }
    void SetUp() override
    {
        if (!ca_) GTEST_SKIP() << "openssl could not make the test certificates";
        boxes_.clear();
        // Each message box is recorded and answered with OK, so none waits for a user and the
        // tests can check which texts were shown.
        previous_ = pal::gui::SetMessageBoxHandler([this](const pal::gui::MessageBoxRequest_t& request) {
            boxes_.push_back(request.text);
            return pal::gui::kIdOk;
        });
    }
    // The handler holds a pointer to this fixture, so it has to be taken out before the fixture is
    // destroyed.
    void TearDown() override { pal::gui::SetMessageBoxHandler(previous_); }
    void Serve(support::HttpHandler_t handler)
    {
        server_ = std::make_unique<support::HttpsServer_t>(ca_->serverCert, ca_->serverKey, std::move(handler));
        connection_ = std::make_unique<net::Connection_t>("127.0.0.1", server_->Port());
        connection_->caFile = ca_->caCert;
    }

    static support::TempDir_t* folder_;
    static std::optional<support::TestCa_t> ca_;
    std::unique_ptr<support::HttpsServer_t> server_;
    std::unique_ptr<net::Connection_t> connection_;
    std::vector<std::string> boxes_;
    pal::gui::MessageBoxHandler_t previous_;
};

support::TempDir_t* Dialogs_t::folder_ = nullptr;
std::optional<support::TestCa_t> Dialogs_t::ca_;

TEST_F(Dialogs_t, TheTextExchangeHandsBackTheReplyOrSaysWhyNot)
{
    Serve([](const HttpRequest_t& request) {
        HttpResponse_t response;
        if (request.path == "/reply") response.body = "a\r\nb";
        if (request.path == "/empty") response.body = "";
        if (request.path == "/missing") response.status = 404;
        // 100000 bytes in blocks of 100, with 50 ms for each, would take about 50 seconds, far
        // over the three-second limit below.
        if (request.path == "/slow") {
            response.generated = 100000;
            response.blockSize = 100;
            response.blockDelayMs = 50;
        }
        return response;
    });
    // The reply is put together again from its lines, each closed with \n. So \r\n becomes \n, and
    // the last line gets an end it did not have.
    EXPECT_EQ(net::PostText(*connection_, "/reply", "req=x"), std::optional<std::string>("a\nb\n"));
    // An empty reply is a success and gives an empty string. Only a failure or a cancel gives no
    // value.
    EXPECT_EQ(net::PostText(*connection_, "/empty", "req=x"), std::optional<std::string>(""));
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(net::PostText(*connection_, "/missing", "req=x"), std::nullopt);
    EXPECT_EQ(boxes_, (std::vector<std::string>{Text(7709)}));
    // Cancel while the reply comes: no reply, no message, and at once.
    boxes_.clear();
    // PostText does not return until its dialog closes, so the click has to be scheduled
    // beforehand; the timer fires inside the dialog's own event loop.
    QTimer::singleShot(300, [] {
        // No modal window, or one of another kind, gives a null dialog and no click. The exchange
        // then runs on, and the checks below fail.
        QWidget* widget = QApplication::activeModalWidget();
        if (auto* dialog = widget ? dynamic_cast<pal::gui::Dialog_t*>(pal::gui::Window_t::FromWidget(widget)) : nullptr)
            dynamic_cast<pal::gui::Button_t&>(*dialog->Item(pal::gui::kIdCancel)).Click();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(net::PostText(*connection_, "/slow", "req=x"), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(Dialogs_t, ADownloadThatFailsOrDoesNotFitLeavesOnlyWholeFiles)
{
    Serve([](const HttpRequest_t& request) {
        HttpResponse_t response;
        // 4096 bytes match the size of 4 in the table, which counts in units of 1024 bytes.
        response.generated = 4096;
        if (request.path == "/missing") response.status = 404;
        return response;
    });
    support::TempDir_t target;
    const struct {
        const char* name;
        std::vector<net::XferFile_t> files;
        bool ok;
        // Counts the files that arrived whole. A failure does not undo those before it, so the
        // case with the missing second file keeps one.
        std::size_t kept;
        // Empty where no message may appear. The text for a full disk has the target folder filled
        // in.
        std::string box;
    } cases[] = {
        {"two files", {{4, server_->Url("/a")}, {4, server_->Url("/b")}}, true, 2, ""},
        {"the second is missing", {{4, server_->Url("/a")}, {4, server_->Url("/missing")}}, false, 1, Text(7709)},
        {"too large for the disk", {{0xFFFFFFFFu, server_->Url("/a")}, {0xFFFFFFFFu, server_->Url("/b")}}, false, 0,
         win::LoadResourceString(7710, __FILE__, __LINE__).Format(target.Path(), __FILE__, __LINE__)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        // The list is shared with the dialog, so its contents can be checked after the dialog has
        // closed.
        auto list = std::make_shared<net::SmartTempFileList_t>();
        net::HttpXferDialog_t dialog(*connection_, c.files, target.Path(), list, true);
        EXPECT_EQ(dialog.DoModal() == pal::gui::kIdOk, c.ok);
        EXPECT_EQ(list->Size(), c.kept);
        // Compares the whole list, so a second message for the same failure would be noticed too.
        EXPECT_EQ(boxes_, c.box.empty() ? std::vector<std::string>() : std::vector<std::string>{c.box});
    }
}

TEST_F(Dialogs_t, AProxyThatAsksForCredentialsGetsThemFromTheProxyDialog)
{
    Serve([](const HttpRequest_t&) {
        HttpResponse_t response;
        response.body = "through";
        return response;
    });
    support::TunnelProxy_t proxy("traveller", "s3cret");
    support::ScopedEnv_t https("https_proxy", "http://127.0.0.1:" + std::to_string(proxy.Port()));
    support::ScopedEnv_t noProxy("no_proxy", "");
    support::ScopedEnv_t noProxyUpper("NO_PROXY", "");
    net::DialogProxyPrompt_t prompt;
    connection_->SetProxyPrompt(&prompt);
    int asked = 0;
    QTimer watcher;
    // The prompt opens while PostText is still running, at a moment the test does not know. A
    // repeating timer therefore looks for it every 20 ms.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget* widget = QApplication::activeModalWidget();
        // The transfer dialog can be the active modal window as well. The cast gives null for it,
        // and the tick ends without touching anything.
        auto* dialog = widget ? dynamic_cast<net::ProxyPromptDlg_t*>(pal::gui::Window_t::FromWidget(widget)) : nullptr;
        if (!dialog) return;
        ++asked;
        // The prompt must name the proxy that wants the credentials, so the user knows whom they
        // are for.
        EXPECT_NE(dialog->Item(net::ProxyPromptDlg_t::kText)->GetText().find("127.0.0.1"), std::string::npos);
        dialog->Item(net::ProxyPromptDlg_t::kUser)->SetText("traveller");
        dialog->Item(net::ProxyPromptDlg_t::kPassword)->SetText("s3cret");
        dynamic_cast<pal::gui::Button_t&>(*dialog->Item(pal::gui::kIdOk)).Click();
    });
    watcher.start(20);
    EXPECT_EQ(net::PostText(*connection_, "/", "req=x"), std::optional<std::string>("through\n"));
    watcher.stop();
    EXPECT_EQ(asked, 1);
    // Just one tunnel was opened; the attempt without credentials is not counted as one.
    EXPECT_EQ(proxy.Tunnels(), 1u);
    // Kept with the connection for its next request, in memory only.
    EXPECT_EQ(net::PostText(*connection_, "/", "req=x"), std::optional<std::string>("through\n"));
    // The watcher has been stopped, so nothing would fill in a second prompt. The request can only
    // succeed with the credentials kept from the first.
    EXPECT_EQ(asked, 1);
}

TEST(RemainingTime, RoundsMinutesUpAndShowsHoursFromAnHourOn)
{
    // 95 s reads as 2 minutes, and 59 min 59 s becomes 60 minutes, shown as 1 hour 0. A whole
    // number of minutes also goes up by one: 7260 s is 121 minutes and reads as 2 hours 2. Below a
    // minute, seconds are shown with the fraction dropped, so 30.5 s gives 30.
    const struct {
        std::uint32_t ms;
        std::uint32_t id;
        std::vector<std::string> args;
    } cases[] = {
        {95000, 10401, {"2"}}, {3599000, 10400, {"1", "0"}}, {30500, 10402, {"30"}}, {7260000, 10400, {"2", "2"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(net::RemainingTimeText(c.ms), win::LoadResourceString(c.id, __FILE__, __LINE__).Format(c.args, __FILE__, __LINE__))
            << c.ms;
    // 25 % done after 10 s: 30 s to go.
    EXPECT_EQ(net::RemainingTimeText(10000.0, 25.0), win::LoadResourceString(10402, __FILE__, __LINE__).Format("30", __FILE__, __LINE__));
}

TEST_F(Dialogs_t, TheUpdatesDialogDescribesTheUpdateAndDownloadsItIntoPlace)
{
    Serve([](const HttpRequest_t& request) {
        HttpResponse_t response;
        // The update names only /installer. The request for its signature goes to the same URL
        // with ".sig" added.
        response.body = request.path == "/installer.sig" ? std::string(64, 's') : std::string(4500 * 1024, 'i');
        return response;
    });
    support::TempDir_t data;
    // The installer's folder lies under the user's data folder, so this moves it into a temporary
    // one, away from the real one.
    support::ScopedEnv_t home("XDG_DATA_HOME", data.Path());
    updpc2::Response_t response;
    response.requestedPartNumber = "006-A0052-00";
    // The size is in KiB: 4500 / 1024 is 4.39, the "4.39 MB" expected in the description.
    response.updates.push_back({std::nullopt, {5, 2, 0, 0, "Release"}, "Faster routes.\nNew maps.", {server_->Url("/installer"), 4500}});
    upd::Program_t program;
    program.productName = "Tarvik";
    program.partNumber = "006-A0052-00";
    program.buildType = "Release";
    const upd::UpdateInfo_t info(response, program);
    // The cancelled pass comes first, while the folder is still empty. After an accepted one the
    // installer would be there already, and the check that it does not exist would fail.
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "installed" : "cancelled");
        upd::SoftwareUpdatesDialog_t dialog(info, *connection_, [] { return true; });
        // Runs as soon as DoModal starts its event loop. Holding the dialog by reference works
        // because DoModal returns only after the click at the end.
        QTimer::singleShot(0, [&] {
            // Line feeds become \r\n, the line end the text control is given.
            EXPECT_EQ(dialog.Item(upd::SoftwareUpdatesDialog_t::kChanges)->GetText(), "Faster routes.\r\nNew maps.");
            const std::string description = dialog.Item(upd::SoftwareUpdatesDialog_t::kDescription)->GetText();
            EXPECT_NE(description.find("5.2.0.0"), std::string::npos) << description;
            EXPECT_NE(description.find("4.39 MB"), std::string::npos) << description;
            EXPECT_NE(description.find(upd::FormatDownloadTime(4500)), std::string::npos) << description;
            // A picture of the dialog is saved only when the variable names a folder; a normal run
            // skips this.
            if (const char* shots = std::getenv("VELMOR_DIALOG_PNG_DIR"))
                dialog.Grab().save(QString::fromStdString(std::string(shots) + "/software-updates.png"));
            dynamic_cast<pal::gui::Button_t&>(*dialog.Item(accept ? pal::gui::kIdOk : pal::gui::kIdCancel)).Click();
        });
        dialog.DoModal();
        EXPECT_EQ(dialog.IsDownloaded(), accept);
        EXPECT_EQ(std::filesystem::exists(upd::GetInstallerPath()), accept);
        if (accept) {
            EXPECT_EQ(std::filesystem::file_size(upd::GetInstallerPath()), 4500u * 1024);
            EXPECT_EQ(std::filesystem::file_size(upd::GetInstallerPath() + ".sig"), 64u);
        }
        // Nothing else is left in the folder: no temporary file.
        std::size_t files = 0;
        // directory_iterator throws when the folder is missing, so it has to exist even after a
        // cancel. The two files after an accepted pass are the installer and its signature.
        for (const auto& entry : std::filesystem::directory_iterator(upd::GetInstallerFolder())) files += entry.is_regular_file();
        EXPECT_EQ(files, accept ? 2u : 0u);
    }
}

} // namespace
