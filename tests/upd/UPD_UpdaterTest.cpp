// The software update against a stand-in update server on 127.0.0.1 (TLS from a test authority):
// the request it receives (xmllint validates it against our schema), the replies of a server in
// every state, the update that applies to each build, and the checked start of the installer.
#include "UPD_TestSupport.h"

#include "upd/UPD_Installer.h"
#include "upd/UPD_Settings.h"
#include "upd/UPD_Update.h"
#include "upd/UPD_Updater.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using support::HttpRequest_t;
using support::HttpResponse_t;

upd::Program_t Program(const std::string& buildType = "Release")
{
    upd::Program_t program;
    program.productName = "Tarvik";
    program.partNumber = "006-A0052-00";
    program.version[0] = 5;
    program.version[1] = 1;
    program.version[2] = 0;
    program.version[3] = 3;
    program.buildType = buildType;
    program.languageId = 1033;
    return program;
}

class UpdateServer_t : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new support::TempDir_t();
        ca_ = support::TestCa_t::Make(folder_->Path());
        key_ = updtest::SigningKey_t::Make(folder_->Path());
    }
    static void TearDownTestSuite() { delete folder_; }
    void SetUp() override
    {
        if (!ca_ || !key_) GTEST_SKIP() << "openssl could not make the test keys";
        data_.reset();
        data_ = std::make_unique<support::ScopedEnv_t>("XDG_DATA_HOME", (*folder_ / "data"));
        fs::create_directories(*folder_ / "data");
        installer_ = *folder_ / "installer.sh";
        updtest::WriteFile(installer_, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (*folder_ / "started") + "'\n");
        signature_ = key_->SignUpdate(installer_, "Tarvik", "5.2.0.0");
        fs::remove(*folder_ / "started");
    }
    // The server: the exchange answers reply (or its status), the installer and its signature.
    void Serve(std::function<HttpResponse_t(const HttpRequest_t&)> exchange)
    {
        server_ = std::make_unique<support::HttpsServer_t>(ca_->serverCert, ca_->serverKey, [=](const HttpRequest_t& r) {
            if (r.path == "/support/PCSoftwareUpdate.jsp") return exchange(r);
            HttpResponse_t response;
            if (r.path == "/files/installer") response.body = updtest::ReadFile(installer_);
            else if (r.path == "/files/installer.sig") response.body = signature_;
            else response.status = 404;
            return response;
        });
        settings_ = std::make_unique<upd::Settings_t>(MachineKey());
    }
    HttpResponse_t Reply(const std::string& text) const
    {
        HttpResponse_t response;
        response.body = text;
        return response;
    }
    std::string Location() const { return server_->Url("/files/installer"); }
    std::uint32_t InstallerKiB() const { return static_cast<std::uint32_t>((fs::file_size(installer_) + 1023) / 1024); }
    // The update values of a machine hive of the test.
    win::RegKey_t MachineKey()
    {
        hives_ = std::make_unique<support::TempDir_t>();
        auto store = std::make_shared<pal::Registry_t>(*hives_ / "machine.db");
        win::RegKey_t root(store, "HKEY_LOCAL_MACHINE");
        win::RegKey_t key(root, "Software\\Velmor", win::RegKey_t::KeyCreator_t());
        key.SetString("UpdateWebServer", "127.0.0.1");
        const std::uint16_t port = server_->Port();
        const unsigned char bytes[2] = {static_cast<unsigned char>(port), static_cast<unsigned char>(port >> 8)};
        key.SetValue("UpdateServerPort", pal::kRegBinary, bytes, 2);
        return key;
    }
    void Check(updtest::RecordingUi_t& ui, const upd::Program_t& program = Program(), bool withKey = true)
    {
        ui.target = upd::GetInstallerPath();
        upd::CheckForUpdates(*settings_, withKey ? std::optional<upd::PublicKey_t>(key_->publicKey) : std::nullopt,
                             program, ui, ca_->caCert);
    }
    // The installer runs on its own: waited for a while when it should have started.
    bool InstallerStarted(int waitMs = 3000) const
    {
        for (int i = 0; i < waitMs / 10 && !fs::exists(*folder_ / "started"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return fs::exists(*folder_ / "started");
    }

    static support::TempDir_t* folder_;
    static std::optional<support::TestCa_t> ca_;
    static std::optional<updtest::SigningKey_t> key_;
    std::unique_ptr<support::ScopedEnv_t> data_;
    std::unique_ptr<support::TempDir_t> hives_;
    std::unique_ptr<support::HttpsServer_t> server_;
    std::unique_ptr<upd::Settings_t> settings_;
    std::string installer_, signature_;
};

support::TempDir_t* UpdateServer_t::folder_ = nullptr;
std::optional<support::TestCa_t> UpdateServer_t::ca_;
std::optional<updtest::SigningKey_t> UpdateServer_t::key_;

TEST_F(UpdateServer_t, TheRequestIsAFormOfOurDocumentThatXmllintAccepts)
{
    std::string received;
    Serve([&](const HttpRequest_t& r) {
        received = r.body;
        return Reply(updtest::ResponsesText("006-A0052-00", {}));
    });
    updtest::RecordingUi_t ui;
    Check(ui);
    ASSERT_EQ(received.compare(0, 4, "req="), 0);
    const auto decoded = updtest::Output({"python3", "-c", "import sys,urllib.parse; sys.stdout.write(urllib.parse.unquote_plus(sys.argv[1]))",
                                          received.substr(4)});
    ASSERT_TRUE(decoded);
    EXPECT_NE(decoded->find("<PartNumber>006-A0052-00</PartNumber>"), std::string::npos) << *decoded;
    EXPECT_NE(decoded->find("<BuildMinor>3</BuildMinor>"), std::string::npos);
    updtest::WriteFile(*folder_ / "request.xml", *decoded);
    updtest::WriteFile(*folder_ / "reply.xml", updtest::ResponsesText("006-A0052-00", {{"5.2.0.0", "Release", Location(), 4}}));
    for (const char* document : {"request.xml", "reply.xml"})
        EXPECT_TRUE(updtest::Output({"xmllint", "--noout", "--schema", VELMOR_SOURCE_ROOT "/lang/tarvik/schemas/PcSoftwareUpdate.xsd",
                                     *folder_ / document}))
            << document;
    EXPECT_EQ(ui.messages, (std::vector<std::uint32_t>{upd::kNoUpdateString}));
    EXPECT_EQ(ui.arguments.front(), (std::vector<std::string>{"Tarvik"}));
}

TEST_F(UpdateServer_t, EachKindOfReplyEndsAsTheUserExpects)
{
    const std::string part = "006-A0052-00";
    const struct {
        const char* name;
        std::function<HttpResponse_t()> reply;
        std::vector<std::uint32_t> messages;
        bool dialog;
    } cases[] = {
        {"no update", [&] { return Reply(updtest::ResponsesText(part, {})); }, {upd::kNoUpdateString}, false},
        {"only older or equal", [&] { return Reply(updtest::ResponsesText(part, {{"5.1.0.3", "Release", "x", 1}})); },
         {upd::kNoUpdateString}, false},
        {"one newer, declined", [&] { return Reply(updtest::ResponsesText(part, {{"5.2.0.0", "Release", Location(), 1}})); },
         {}, true},
        {"two responses", [&] {
             std::string text = updtest::ResponsesText(part, {});
             const auto at = text.find("<Response>");
             text.insert(at, text.substr(at, text.find("</Response>") + 11 - at));
             return Reply(text);
         }, {upd::kUnusableReplyString}, false},
        {"another part number", [&] { return Reply(updtest::ResponsesText("006-A0052-01", {})); }, {upd::kUnusableReplyString}, false},
        {"a Requests root", [&] {
             return Reply("<Requests xmlns=\"http://www.velmor.example/xmlschemas/PcSoftwareUpdate/v2\"/>");
         }, {upd::kUnusableReplyString}, false},
        {"a rejected request (400)", [&] { return Reply("400 Bad Request"); }, {upd::kUnusableReplyString}, false},
        {"\"40\"", [&] { return Reply("40"); }, {upd::kUnusableReplyString}, false},
        {"an HTML error page", [&] { return Reply("<html><body>Oops</body></html>"); }, {upd::kUnusableReplyString}, false},
        {"a DOCTYPE", [&] {
             return Reply("<!DOCTYPE r [<!ENTITY a \"a\">]><Responses xmlns=\"http://www.velmor.example/xmlschemas/"
                          "PcSoftwareUpdate/v2\"/>");
         }, {upd::kUnusableReplyString}, false},
        {"cut short", [&] {
             HttpResponse_t r = Reply(updtest::ResponsesText(part, {}));
             r.announcedLength = r.body.size() + 100;
             return r;
         }, {}, false},
        {"404", [] { HttpResponse_t r; r.status = 404; return r; }, {}, false},
        {"500", [] { HttpResponse_t r; r.status = 500; return r; }, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Serve([&](const HttpRequest_t&) { return c.reply(); });
        updtest::RecordingUi_t ui;
        ui.accept = false;
        Check(ui);
        EXPECT_EQ(ui.messages, c.messages);
        EXPECT_EQ(ui.dialogShown, c.dialog);
        EXPECT_FALSE(ui.closed);
    }
}

TEST_F(UpdateServer_t, TheNewestUpdateThatFitsTheBuildIsOffered)
{
    const struct {
        const char* buildType;
        std::vector<updtest::Offer_t> offers;
        const char* offered;  // empty: none
    } cases[] = {
        {"Release", {{"5.1.0.3", "Release", "", 1}, {"5.1.1.0", "Beta", "", 1}, {"5.2.0.0", "Release", "", 1}}, "5.2.0.0"},
        {"Beta", {{"5.1.0.3", "Release", "", 1}, {"5.1.1.0", "Beta", "", 1}, {"5.2.0.0", "Release", "", 1}}, "5.2.0.0"},
        {"Beta", {{"5.1.1.0", "Beta", "", 1}, {"5.1.0.9", "Release", "", 1}}, "5.1.1.0"},
        {"Release", {{"5.1.1.0", "Beta", "", 1}}, ""},
        {"Release", {{"5.1.0.4", "Release", "", 1}}, "5.1.0.4"},
        {"Release", {{"5.1.0.65535", "Release", "", 1}, {"5.1.0.4", "Release", "", 1}}, "5.1.0.65535"},
        {"Internal", {{"9.0.0.0", "Internal", "", 1}, {"9.0.0.0", "Alpha", "", 1}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.buildType) + " build, offered " + c.offered);
        updpc2::Response_t response;
        response.requestedPartNumber = "006-A0052-00";
        for (const updtest::Offer_t& offer : c.offers) {
            const std::string text = updtest::ResponsesText("006-A0052-00", {offer});
            const auto root = updpc2::ReadDocument(text);
            response.updates.push_back(dynamic_cast<const updpc2::Responses_t&>(*root.Get()).responses[0].updates[0]);
        }
        const upd::UpdateInfo_t info(response, Program(c.buildType));
        if (*c.offered == '\0') {
            EXPECT_TRUE(info.list.files.empty());
        } else {
            ASSERT_EQ(info.list.files.size(), 1u);
            EXPECT_EQ(info.list.files[0].GetVersionText(), c.offered);
        }
    }
    EXPECT_THROW(upd::MakeRequests(Program("release")), glo::OutOfRange_t);
    upd::Program_t lower = Program();
    lower.partNumber = "abc-12345-00";
    EXPECT_THROW(upd::MakeRequests(lower), glo::OutOfRange_t);
}

TEST_F(UpdateServer_t, AnAcceptedUpdateIsDownloadedCheckedAndStartedWithRestart)
{
    Serve([&](const HttpRequest_t&) {
        return Reply(updtest::ResponsesText("006-A0052-00", {{"5.2.0.0", "Release", Location(), InstallerKiB()}}));
    });
    updtest::RecordingUi_t ui;
    Check(ui);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
    ASSERT_TRUE(InstallerStarted());
    EXPECT_EQ(updtest::ReadFile(*folder_ / "started"), "restart\n");
    EXPECT_TRUE(ui.closed);
    // The next start removes what is left, also what a download cut short by a kill left
    // (its temporary files); other files of the folder stay.
    EXPECT_TRUE(fs::exists(upd::GetInstallerPath()));
    updtest::WriteFile(upd::GetInstallerFolder() + "/vcdK1LLED", "half a download");
    updtest::WriteFile(upd::GetInstallerFolder() + "/notes.txt", "mine");
    upd::DeleteOldInstaller();
    EXPECT_FALSE(fs::exists(upd::GetInstallerFolder() + "/vcdK1LLED"));
    EXPECT_TRUE(fs::exists(upd::GetInstallerFolder() + "/notes.txt"));
    EXPECT_FALSE(fs::exists(upd::GetInstallerPath()));
    EXPECT_FALSE(fs::exists(upd::GetInstallerPath() + ".sig"));
    EXPECT_EQ(fs::status(upd::GetInstallerFolder()).permissions() & fs::perms::all, fs::perms::owner_all);
}

// A start with no update ever downloaded finds no Updates folder: nothing to remove, and the
// folder is not made for it (a data folder that cannot be written would fail the start's clean-up).
TEST_F(UpdateServer_t, CleaningUpWithoutAnyDownloadMakesNoFolder)
{
    const fs::path fresh = *folder_ / "fresh-data";
    fs::remove_all(fresh);
    fs::create_directories(fresh);
    const support::ScopedEnv_t data("XDG_DATA_HOME", fresh);
    EXPECT_NO_THROW(upd::DeleteOldInstaller());
    EXPECT_FALSE(fs::exists(fresh / "VELMOR")) << "made for nothing";
    // Once a download made the folder, its leftovers go as before.
    updtest::WriteFile(upd::GetInstallerPath(), "left behind");
    upd::DeleteOldInstaller();
    EXPECT_FALSE(fs::exists(upd::GetInstallerPath()));
    EXPECT_TRUE(fs::is_directory(upd::GetInstallerFolder()));
}

TEST_F(UpdateServer_t, NothingUncheckedIsEverStarted)
{
    const struct {
        const char* name;
        std::function<void(std::string& installer, std::string& signature)> spoil;
        std::int64_t sizeDelta;
        bool withKey;
        std::uint32_t message;
    } cases[] = {
        {"a tampered installer", [](std::string& installer, std::string&) { updtest::WriteFile(installer, updtest::ReadFile(installer) + "#"); },
         0, true, upd::kRefusedString},
        {"a signature of another file", [](std::string&, std::string& signature) {
             signature = key_->SignUpdate(ca_->caCert, "Tarvik", "5.2.0.0");
         }, 0, true, upd::kRefusedString},
        {"the installer signed for an older version", [](std::string& installer, std::string& signature) {
             signature = key_->SignUpdate(installer, "Tarvik", "5.1.0.0");
         }, 0, true, upd::kRefusedString},
        {"the installer signed for another product", [](std::string& installer, std::string& signature) {
             signature = key_->SignUpdate(installer, "Moravel", "5.2.0.0");
         }, 0, true, upd::kRefusedString},
        {"the file's own signature, without product and version", [](std::string& installer, std::string& signature) {
             signature = key_->Sign(installer);
         }, 0, true, upd::kRefusedString},
        {"no signature", [](std::string&, std::string& signature) { signature.clear(); }, 0, true, upd::kRefusedString},
        {"a size the file does not have", [](std::string&, std::string&) {}, 5, true, 0},
        {"a build without a release key", [](std::string&, std::string&) {}, 0, false, upd::kNoReleaseKeyString},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        std::uint32_t size = 0;
        Serve([&](const HttpRequest_t&) {
            return Reply(updtest::ResponsesText("006-A0052-00", {{"5.2.0.0", "Release", Location(), size}}));
        });
        size = static_cast<std::uint32_t>(InstallerKiB() + c.sizeDelta);
        c.spoil(installer_, signature_);
        updtest::RecordingUi_t ui;
        Check(ui, Program(), c.withKey);
        EXPECT_FALSE(InstallerStarted(200));
        EXPECT_FALSE(ui.closed);
        if (c.message) EXPECT_EQ(ui.messages, (std::vector<std::uint32_t>{c.message}));
        // A build that cannot install still says which version the server offers.
        if (!c.withKey) {
            ASSERT_EQ(ui.arguments.size(), 1u);
            ASSERT_GE(ui.arguments.front().size(), 2u);
            EXPECT_EQ(ui.arguments.front()[0], Program().productName);
            EXPECT_EQ(ui.arguments.front()[1], "5.2.0.0");
        }
        EXPECT_FALSE(fs::exists(upd::GetInstallerPath()));
    }
}

// The installer's own checks, each on its own: whatever fails one is refused, deleted with its
// signature, and never started.
TEST_F(UpdateServer_t, TheInstallersOwnChecksRefuseAndNeverStartIt)
{
    const std::string script = updtest::ReadFile(installer_);
    const struct {
        const char* name;
        std::function<void(const std::string& path)> make;  // the file at path
        bool signedAsMade;                                  // the signature is that of the file as made
    } cases[] = {
        {"as signed (started)", [&](const std::string& p) { updtest::WriteFile(p, script); }, true},
        {"a file of another user",
         [&](const std::string& p) {
             updtest::WriteFile(p, script);
             if (::geteuid() == 0) ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
         },
         true},
        {"an empty installer", [](const std::string& p) { updtest::WriteFile(p, ""); }, true},
        {"larger than any installer",
         [&](const std::string& p) {
             updtest::WriteFile(p, script);
             ASSERT_EQ(::truncate(p.c_str(), static_cast<off_t>(upd::kMaxInstallerBytes + 1)), 0);
         },
         false},
        {"a link to a signed installer",
         [&](const std::string& p) {
             updtest::WriteFile(p + ".target", script);
             ASSERT_EQ(::symlink((p + ".target").c_str(), p.c_str()), 0);
         },
         false},
        {"another file under the signature", [&](const std::string& p) { updtest::WriteFile(p, script + "#"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "a file of another user" && ::geteuid() != 0) continue;  // cannot be made here
        fs::remove(*folder_ / "started");
        const std::string path = upd::GetInstallerPath();
        upd::DeleteOldInstaller();
        fs::remove(path + ".target");
        c.make(path);
        updtest::WriteFile(path + ".sig", "kept only with its installer");
        const std::string signature = key_->SignUpdate(c.signedAsMade && fs::file_size(path) > 0 ? path : installer_, "Tarvik", "5.2.0.0");
        const std::uint64_t kib = (fs::file_size(path) + 1023) / 1024;
        const bool good = std::string(c.name) == "as signed (started)";
        if (good) {
            EXPECT_GT(upd::VerifyAndLaunch(path, kib, "Tarvik", "5.2.0.0", signature, key_->publicKey), 0);
            EXPECT_TRUE(InstallerStarted());
            continue;
        }
        EXPECT_THROW(upd::VerifyAndLaunch(path, kib, "Tarvik", "5.2.0.0", signature, key_->publicKey), upd::UpdateRefusedException_t);
        EXPECT_FALSE(InstallerStarted(300));
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << "the refused installer stays";
        EXPECT_FALSE(fs::exists(path + ".sig")) << "the refused installer's signature stays";
    }
    fs::remove(upd::GetInstallerPath() + ".target");
}

// A server that takes the request and never answers, or holds its reply back and then cuts it: the check
// gives up within its time limit (every attempt together) and says nothing was found out.
TEST_F(UpdateServer_t, ASilentOrDrippingServerIsGivenUpWithinTheTimeLimit)
{
    std::atomic<bool> release{false};
    for (const bool dripping : {false, true}) {
        SCOPED_TRACE(dripping ? "held back, then cut short" : "silent");
        release = false;
        Serve([&](const HttpRequest_t&) {
            // Holds the reply back (the silent one), or sends it slower than anyone waits.
            for (int i = 0; i < 3000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            HttpResponse_t r = Reply(updtest::ResponsesText("006-A0052-00", {}));
            if (dripping) r.announcedLength = r.body.size() + 100;
            return r;
        });
        updtest::RecordingUi_t ui;
        const auto start = std::chrono::steady_clock::now();
        Check(ui);
        const auto took = std::chrono::steady_clock::now() - start;
        release = true;
        EXPECT_LT(took, upd::kCheckTimeLimit + std::chrono::seconds(5));
        EXPECT_FALSE(ui.dialogShown);
        EXPECT_FALSE(ui.closed);
        server_.reset();
    }
}

// The keys and certificates of the tests are made in a folder whose name holds quotes and a
// command: the programs get it as an argument, no shell reads it, so nothing else runs and the
// files are made where the name says.
TEST(UpdateTestKeys, AFolderNameIsNeverRunAsACommand)
{
    support::TempDir_t root;
    // Run through a shell, the name would make this file in the working folder.
    const std::string plantedName = "velmor-planted-" + std::to_string(::getpid());
    const std::string planted = (fs::current_path() / plantedName).string();
    const std::string folder = root / ("keys' ; touch " + plantedName + " ; echo '");
    ASSERT_TRUE(fs::create_directory(folder));
    const auto ca = support::TestCa_t::Make(folder);
    const auto key = updtest::SigningKey_t::Make(folder);
    ASSERT_TRUE(ca);
    ASSERT_TRUE(key);
    EXPECT_TRUE(fs::exists(folder + "/ca.pem"));
    EXPECT_TRUE(fs::exists(folder + "/release.key"));
    const std::string file = folder + "/signed";
    updtest::WriteFile(file, "bytes");
    const std::string signature = key->Sign(file);
    EXPECT_TRUE(upd::VerifySignature(reinterpret_cast<const unsigned char*>("bytes"), 5, signature, key->publicKey));
    EXPECT_FALSE(fs::exists(planted)) << "a command in the folder's name ran";
    fs::remove(planted);
}

TEST(UpdateSettings, ValuesTheirDefaultsAndABadPort)
{
    support::TempDir_t hives;
    auto store = std::make_shared<pal::Registry_t>(hives / "machine.db");
    win::RegKey_t root(store, "HKEY_LOCAL_MACHINE");
    win::RegKey_t key(root, "Software\\Velmor", win::RegKey_t::KeyCreator_t());
    const upd::Settings_t none(key);
    EXPECT_FALSE(none.IsSetUp());
    EXPECT_EQ(none.GetPort(), 443);
    EXPECT_EQ(none.GetUrlPath() + none.GetPCUpdateServletName(), "support/PCSoftwareUpdate.jsp");
    key.SetString("UpdateWebServer", "updates.example.org");
    key.SetString("UpdateUrlPath", "api");
    const unsigned char port[2] = {0x90, 0x1F};  // 8080
    key.SetValue("UpdateServerPort", pal::kRegBinary, port, 2);
    const upd::Settings_t set(key);
    EXPECT_EQ(set.GetWebServer(), "updates.example.org");
    EXPECT_EQ(set.GetPort(), 8080);
    EXPECT_EQ(set.GetUrlPath() + set.GetPCUpdateServletName(), "apiPCSoftwareUpdate.jsp");
    key.SetValue("UpdateServerPort", pal::kRegBinary, port, 1);
    EXPECT_THROW(upd::Settings_t bad(key), win::RegError_t);
    updtest::RecordingUi_t ui;
    upd::CheckForUpdates(none, std::nullopt, Program(), ui);
    EXPECT_EQ(ui.messages, (std::vector<std::uint32_t>{upd::kNotSetUpString}));
}

TEST(UpdateTexts, DownloadTimesAndSizes)
{
    const struct {
        std::uint64_t kib;
        std::string time, size;
    } cases[] = {
        {4500, "about 16 minutes on a slow line", "4.39 MB"},
        {20000, "about 1 hours (74 minutes) on a slow line", "19.53 MB"},
        {200, "less than a minute on a slow line", "200 KB"},
        {900, "about 3 minutes on a slow line", "900 KB"},
        {5u * 1024 * 1024, "about 323 hours (19418 minutes) on a slow line", "5.00 GB"},  // 64 h with a 32-bit wrap
    };
    for (const auto& c : cases) {
        EXPECT_EQ(upd::FormatDownloadTime(c.kib), c.time) << c.kib;
        EXPECT_EQ(upd::FormatByteSize(c.kib * 1024), c.size) << c.kib;
    }
}

} // namespace
