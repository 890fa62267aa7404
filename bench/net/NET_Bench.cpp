// Transfers and reports beside their peers, in one run:
//   - a 200 MB download over loopback TLS into a file, beside the curl program (goal: at least
//     90 % of curl's throughput);
//   - the time from a cancel to the end of a download that is under way (goal: under 100 ms);
//   - the 1,000th error appended to a report (read, validated, rewritten), beside xmllint
//     validating that file against the same schema (goal: the append under 100 ms);
//   - an update check end to end on loopback, request to "no update" (goal: under 50 ms);
//   - the time an update check takes to give up on a server that takes the request and never
//     answers, and on one that drips its reply a byte every two seconds (goal: within 30 s).
#include "err/ERR_ClientError.h"
#include "err/ERR_LogFile.h"
#include "net/NET_Download.h"
#include "support/SUP_HttpsServer.h"
#include "support/TestSupport.h"
#include "upd/UPD_Updater.h"
#include "win/WIN_RegKey.h"
#include "xml/XML_Resources.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using Clock_t = std::chrono::steady_clock;

double Seconds(Clock_t::duration d) { return std::chrono::duration<double>(d).count(); }

// Returns an empty string when the file cannot be opened.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Must run before anything validates XML. Id 5603 gets the report schema, any other id the update
// schema. The statics read both files on the first request only, so later rounds do not pay for
// disk reads.
void ServeSchemas()
{
    xml::SetResourceLoader([](std::uint16_t id, const std::string&) {
        static const std::string report = ReadFile(VELMOR_SCHEMA_DIR "/ApplicationErrors.xsd");
        static const std::string update = ReadFile(VELMOR_SCHEMA_DIR "/PcSoftwareUpdate.xsd");
        return id == 5603 ? report : update;
    });
}

// Sorts its own copy, so the caller's order stays. The list must not be empty; with an even count
// it takes the upper of the two middle values, the sixth smallest of 10.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Alternates our download with curl's over three rounds against one server, so that a drift in the
// machine's load touches both alike, and compares the medians.
void Download(const support::TestCa_t& ca, const std::string& folder)
{
    constexpr std::uint64_t kBytes = 200ull * 1024 * 1024;
    support::HttpsServer_t server(ca.serverCert, ca.serverKey, [](const support::HttpRequest_t&) {
        support::HttpResponse_t response;
        response.generated = kBytes;
        response.blockSize = 256 * 1024;
        return response;
    });
    net::Connection_t settings("127.0.0.1", server.Port());
    settings.caFile = ca.caCert;
    std::vector<double> ours, curls;
    for (int round = 0; round < 3; ++round) {
        net::SmartTempFileList_t list;
        // The size is handed over in units of 1024 bytes: 204800 for this file.
        net::Downloader_t downloader(settings, {{static_cast<std::uint32_t>(kBytes / 1024), server.Url("/big")}}, folder);
        const auto start = Clock_t::now();
        downloader.Run(list, nullptr);
        // Decimal megabytes per second: 209715200 bytes in 0.5 s are 419 MB/s. Clearing the list
        // comes after the clock is read and is not counted.
        ours.push_back(kBytes / Seconds(Clock_t::now() - start) / 1e6);
        list.Clear();
        // The proxy option keeps proxy variables in the environment from diverting curl away from
        // loopback. It trusts the same test CA and also writes to a file, so both sides do
        // comparable work; curl's time includes starting the shell and the process.
        const std::string command = "curl -s --noproxy '*' --cacert '" + ca.caCert + "' -o '" + folder + "/curl.out' '" +
                                    server.Url("/big") + "'";
        const auto curlStart = Clock_t::now();
        if (std::system(command.c_str()) != 0) std::printf("curl failed\n");
        curls.push_back(kBytes / Seconds(Clock_t::now() - curlStart) / 1e6);
        std::filesystem::remove(folder + "/curl.out");
    }
    const double ratio = Median(ours) / Median(curls);
    std::printf("download 200 MB over loopback TLS: ours %.0f MB/s, curl %.0f MB/s (median of 3): %.0f %% of curl "
                "(goal >= 90 %%: %s)\n",
                Median(ours), Median(curls), 100 * ratio, ratio >= 0.9 ? "met" : "NOT met");
}

// Serves 10 MB slowly enough that each cancel falls in the middle: 2560 blocks of 4096 bytes with
// 20 ms between them take about 51 s, while the last cancel comes after 483 ms.
void CancelLatency(const support::TestCa_t& ca, const std::string& folder)
{
    support::HttpsServer_t server(ca.serverCert, ca.serverKey, [](const support::HttpRequest_t&) {
        support::HttpResponse_t response;
        response.generated = 10 * 1024 * 1024;
        response.blockSize = 4096;
        response.blockDelayMs = 20;
        return response;
    });
    net::Connection_t settings("127.0.0.1", server.Port());
    settings.caFile = ca.caCert;
    std::vector<double> latencies;
    for (int round = 0; round < 10; ++round) {
        net::SmartTempFileList_t list;
        net::Downloader_t downloader(settings, {{10 * 1024, server.Url("/slow")}}, folder);
        Clock_t::time_point cancelled;
        std::thread canceller([&] {
            // Steps of 37 ms shift the cancel against the 20 ms rhythm of the blocks, so the ten
            // rounds hit ten different phases of it.
            std::this_thread::sleep_for(std::chrono::milliseconds(150 + 37 * round));
            // Taken before the call, so the time Cancel itself needs is part of the latency.
            cancelled = Clock_t::now();
            downloader.Cancel();
        });
        // A cancelled run may end with this exception; swallowing it lets the round be measured
        // like one that returns.
        try {
            downloader.Run(list, nullptr);
        } catch (const net::HttpCommError_t&) {
        }
        latencies.push_back(1000 * Seconds(Clock_t::now() - cancelled));
        // Joined after the latency is taken, so the end of the canceller's thread is not counted.
        canceller.join();
    }
    const double worst = *std::max_element(latencies.begin(), latencies.end());
    std::printf("cancel of a running download: median %.1f ms, worst %.1f ms of 10 (goal < 100 ms: %s)\n", Median(latencies),
                worst, worst < 100 ? "met" : "NOT met");
}

// Compares the two ways of appending to a report of 999 errors: with the log's state file intact,
// and with it spoiled. Only the first is held against the goal; the second and xmllint are printed
// for comparison.
void ThousandthError(const std::string& folder)
{
    const err::ProgramData_t program{"Tarvik", {5, 1, 0, 3}, "Release", "Dec 19 2026, 12:00:00", "bench", 1033, "VLM-01107-00"};
    const err::ComputerData_t computer{"Debian GNU/Linux 12 (bookworm), Linux 6.1.0 x86_64", "AMD EPYC", 16u << 20};
    err::ErrorInfo_t info;
    info.sourceFile = "src/app/APP_Document.cpp";
    info.line = 210;
    info.message = "The file is damaged.";
    info.extra = "detail";
    info.stackTrace = {0x555500001234, 0x555500005678, 0x7f0000001000};
    // 998 errors written at once, the 999th by the program (which then knows the file as its own);
    // the measured append is the 1,000th, once to the program's own file, once to the same file
    // without its state (as after a change by another program: read and checked in full).
    const std::vector<ae1::Error_t> errors(998, err::ClientError_t(info, program, computer, 1766149509).GetError());
    // The temporary stream closes at the end of the statement, so the whole report is on disk
    // before the log opens it.
    std::ofstream(folder + "/ErrorReport.xml", std::ios::trunc) << ae1::WriteReport(ae1::ErrorReport_t(errors));
    {
        err::LogFile_t log(folder);
        log.Append(err::ClientError_t(info, program, computer, 1766149509));
    }
    // Snapshot of the report with 999 errors and the state that belongs to it. Both are put back
    // before each append; otherwise the second append would already be the 1,001st.
    const std::string report = ReadFile(folder + "/ErrorReport.xml");
    const std::string state = ReadFile(folder + "/.ErrorReport.sha256");
    std::vector<double> appends, checked, lints;
    for (int round = 0; round < 5; ++round) {
        for (const bool own : {true, false}) {
            std::ofstream(folder + "/ErrorReport.xml", std::ios::trunc) << report;
            // The text "0" cannot match the report, so the log has to treat the file as one
            // changed by others.
            std::ofstream(folder + "/.ErrorReport.sha256", std::ios::trunc) << (own ? state : std::string("0"));
            // The inner block puts the log's construction and destruction inside the measured
            // time, along with the append.
            const auto start = Clock_t::now();
            {
                err::LogFile_t log(folder);
                log.Append(err::ClientError_t(info, program, computer, 1766149509 + round));
            }
            (own ? appends : checked).push_back(1000 * Seconds(Clock_t::now() - start));
        }
        // Validates what the last append of the round left, a report with all 1,000 errors. The
        // time includes starting the shell and xmllint.
        const auto lintStart = Clock_t::now();
        const std::string command = "xmllint --noout --schema '" VELMOR_SCHEMA_DIR "/ApplicationErrors.xsd' '" + folder +
                                    "/ErrorReport.xml' 2>/dev/null";
        if (std::system(command.c_str()) != 0) std::printf("xmllint refused the report\n");
        lints.push_back(1000 * Seconds(Clock_t::now() - lintStart));
    }
    std::printf("1,000th error appended (%zu KB report): %.1f ms to the program's own file, %.1f ms to a file checked in full; "
                "xmllint validating it: %.1f ms (median of 5; goal < 100 ms: %s)\n",
                std::filesystem::file_size(folder + "/ErrorReport.xml") / 1024, Median(appends), Median(checked), Median(lints),
                Median(appends) < 100 ? "met" : "NOT met");
}

// Sends each request as a new exchange on the caller's connection. Any status other than 200
// becomes an empty result instead of a reply text.
class Poster_t : public upd::TextPosterIntf_t {
public:
    std::optional<std::string> Post(net::Connection_t& connection, const std::string& path, const std::string& body) override
    {
        net::TextHttpFile_t file(connection);
        file.Send(true, net::kPost, path, body);
        if (file.QueryInfoStatusCode() != 200) return std::nullopt;
        return file.GetReplyText();
    }
};

// Stands in for the user: it keeps the id of the last message, by which the benchmark tells how
// the check ended, and turns down the updates dialog. A zero in last means that no message was
// shown.
class Ui_t : public upd::UpdateUiIntf_t {
public:
    void ShowMessage(std::uint32_t id, const std::vector<std::string>&) override { last = id; }
    upd::TextPosterIntf_t& GetPoster() override { return poster; }
    bool RunUpdatesDialog(const upd::UpdateInfo_t&, net::Connection_t&, std::optional<upd::Downloaded_t>&) override { return false; }
    void CloseProgram() override {}
    Poster_t poster;
    std::uint32_t last = 0;
};

// Repeats the part number set in UpdateTarget_t and lists no update for it, which the check is to
// report as "no update". The two part numbers must be changed together.
const char kNoUpdateReply[] = "<Responses xmlns=\"http://www.velmor.example/xmlschemas/PcSoftwareUpdate/v2\"><Response>"
                              "<RequestedPartNumber>VLM-01107-00</RequestedPartNumber></Response></Responses>";

// The update server's settings in a machine hive of their own, pointing at a loopback port.
struct UpdateTarget_t {
    // The order of the members matters: the folder must exist before the registry file in it is
    // opened, and the key needs its root. Destruction runs in reverse, so the folder goes last.
    support::TempDir_t hives;
    win::RegKey_t root{std::make_shared<pal::Registry_t>(hives / "machine.db"), "HKEY_LOCAL_MACHINE"};
    win::RegKey_t key{root, "Software\\Velmor", win::RegKey_t::KeyCreator_t()};
    // Optional because the settings can only be read once the constructor has written the values
    // into the key.
    std::optional<upd::Settings_t> settings;
    upd::Program_t program;

    explicit UpdateTarget_t(std::uint16_t serverPort)
    {
        key.SetString("UpdateWebServer", "127.0.0.1");
        // The port is stored as two raw bytes, low byte first: 8443 (0x20FB) becomes FB 20.
        const unsigned char port[2] = {static_cast<unsigned char>(serverPort), static_cast<unsigned char>(serverPort >> 8)};
        key.SetValue("UpdateServerPort", 3, port, 2);
        settings.emplace(key);
        program.productName = "Tarvik";
        program.partNumber = "VLM-01107-00";
        program.buildType = "Release";
        program.version[0] = 5;
    }
};

void UpdateCheck(const support::TestCa_t& ca)
{
    support::HttpsServer_t server(ca.serverCert, ca.serverKey, [](const support::HttpRequest_t&) {
        support::HttpResponse_t response;
        response.body = kNoUpdateReply;
        return response;
    });
    UpdateTarget_t target(server.Port());
    const upd::Settings_t& settings = *target.settings;
    const upd::Program_t& program = target.program;
    std::vector<double> times;
    for (int round = 0; round < 10; ++round) {
        // A new object each round resets the last message, so an earlier "no update" cannot hide a
        // round that ended without one.
        Ui_t ui;
        const auto start = Clock_t::now();
        upd::CheckForUpdates(settings, std::nullopt, program, ui, ca.caCert);
        times.push_back(1000 * Seconds(Clock_t::now() - start));
        // Guards the meaning of the median: a check that failed early would otherwise pass for a
        // fast one.
        if (ui.last != upd::kNoUpdateString) std::printf("the check did not end in \"no update\" (%u)\n", ui.last);
    }
    std::printf("update check on loopback (request, TLS, validated reply, \"no update\"): median %.1f ms of 10 "
                "(goal < 50 ms: %s)\n", Median(times), Median(times) < 50 ? "met" : "NOT met");
}

// A server that takes the request and holds its answer back, and one that sends its answer a
// byte every two seconds (a megabyte announced): the check's own time limit ends both.
void UpdateGiveUp(const support::TestCa_t& ca)
{
    for (const bool dripping : {false, true}) {
        // Declared before the server, whose handler holds a reference to it, so it outlives the
        // server.
        std::atomic<bool> released{false};
        support::HttpsServer_t server(ca.serverCert, ca.serverKey, [&released, dripping](const support::HttpRequest_t&) {
            support::HttpResponse_t response;
            if (dripping) {
                // 1048576 bytes at two seconds each would take about 24 days, so the reply cannot
                // complete before the limit. Bytes keep arriving, so a timeout on silence alone
                // would not end this case.
                response.generated = 1u << 20;
                response.blockSize = 1;
                response.blockDelayMs = 2000;
                return response;
            }
            // Holds the answer for up to 180 s, well past the limit, but looks at the flag every
            // 100 ms so that the handler ends soon after the measurement.
            for (int i = 0; i < 1800 && !released; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            response.body = kNoUpdateReply;
            return response;
        });
        UpdateTarget_t target(server.Port());
        Ui_t ui;
        const auto start = Clock_t::now();
        upd::CheckForUpdates(*target.settings, std::nullopt, target.program, ui, ca.caCert);
        const double took = Seconds(Clock_t::now() - start);
        // Set only after the time is taken, and before the server is stopped; otherwise a silent
        // handler could go on sleeping for the rest of its three minutes.
        released = true;
        // The goal is the updater's own limit, so it follows when that constant changes. The
        // verdict allows one second more for winding up.
        const double goal = static_cast<double>(upd::kCheckTimeLimit.count());
        std::printf("update check against a %s server: gave up after %.1f s, %u request(s) (goal within %.0f s: %s)\n",
                    dripping ? "dripping (a byte every 2 s)" : "silent", took, server.Requests(), goal,
                    took <= goal + 1 ? "met" : "NOT met");
        server.Stop();
    }
}

} // namespace

// Runs the measurements one after another so that they do not compete for the machine. The exit
// code tells only whether the certificates could be made; a missed goal shows in the printed text
// and still returns 0.
int main()
{
    // Comes first because the report log and the update check both need the schemas.
    ServeSchemas();
    support::TempDir_t folder;
    const std::optional<support::TestCa_t> ca = support::TestCa_t::Make(folder.Path());
    if (!ca) {
        std::printf("openssl could not make the test certificates\n");
        return 1;
    }
    // Downloads and the report get separate folders below the temporary one, which also holds the
    // certificates.
    std::filesystem::create_directories(folder / "files");
    std::filesystem::create_directories(folder / "report");
    Download(*ca, folder / "files");
    CancelLatency(*ca, folder / "files");
    ThousandthError(folder / "report");
    UpdateCheck(*ca);
    UpdateGiveUp(*ca);
    return 0;
}
