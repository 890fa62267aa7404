// DemoUpdateServer.cpp - velmor-demo update-server: the update server of a demonstration.
//
// In DIR it makes (once) a test certificate authority with a certificate for 127.0.0.1, an
// Ed25519 release key and a stand-in installer (a shell script that writes what it was started
// with to DIR/installed), signs the installer, registers the server in the machine hive of
// VELMOR_REGISTRY_DIR, and serves the exchange and the files over HTTPS until it is ended.
#include "DemoUpdateServer.h"

#include "support/SUP_HttpsServer.h"
#include "support/TestSupport.h"
#include "upd/UPD_Installer.h"
#include "win/WIN_RegKey.h"

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace demo {

namespace {

namespace fs = std::filesystem;

struct Options_t {
    std::string folder;
    std::uint16_t port = 0;
    std::string version = "9.0.0.0";
    bool tamper = false, noUpdate = false, slow = false;
    unsigned seconds = 3600;
};

// Written by the signal handlers and polled by the wait loop of RunUpdateServer. volatile
// std::sig_atomic_t is the type the language lets a handler store to while ordinary code reads it.
volatile std::sig_atomic_t g_stop = 0;

// Reads in binary, so that the bytes served are the bytes that were signed. A file that cannot be
// opened gives an empty string, not an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Text for the inside of single quotes of a shell script: a quote in it closes, escapes and
// opens again, so that a folder's name stays a name.
std::string ShellQuoted(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        // Inside single quotes a shell gives no character but the quote itself a meaning, so it
        // alone needs replacing. A folder named it's becomes it'\''s.
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out;
}

// A program's standard output (no shell: the folder's name is only ever an argument).
std::string Output(const std::vector<std::string>& arguments)
{
    std::string out;
    // A failed program gives an empty string even if it printed something, so the callers' length
    // checks catch failures too.
    return support::RunProgram(arguments, &out) ? out : std::string();
}

std::string Hex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    // The bytes are taken as unsigned: with a signed char, 0xAF would be negative and its shift
    // would index before the table. Here 0xAF gives 10 and 15, the digits "af".
    for (const unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

// Undoes form encoding: "a+b%3C" becomes "a b<". A percent sign with fewer than two characters
// after it is copied as it stands.
std::string UrlDecode(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') out += ' ';
        else if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else out += text[i];
    }
    return out;
}

// Gives the text between the first open mark and the first close mark after it, or an empty string
// if either is absent. With the part number tags, "<PartNumber>006</PartNumber>" gives "006".
std::string Between(const std::string& text, const std::string& open, const std::string& close)
{
    const std::size_t a = text.find(open);
    if (a == std::string::npos) return {};
    const std::size_t b = text.find(close, a + open.size());
    return b == std::string::npos ? std::string() : text.substr(a + open.size(), b - a - open.size());
}

// The reply to a request: the update for the part number asked about.
std::string Responses(const std::string& request, const Options_t& options, const std::string& location, std::uintmax_t bytes)
{
    const std::string part = Between(request, "<PartNumber>", "</PartNumber>");
    // Parts the version text lacks stay zero, so "9.1" is offered as 9.1.0.0. Prepare parses it in
    // the same way, which keeps the version in this reply equal to the signed one.
    unsigned v[4] = {0, 0, 0, 0};
    std::sscanf(options.version.c_str(), "%u.%u.%u.%u", &v[0], &v[1], &v[2], &v[3]);
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Responses xmlns=\"http://www.velmor.example/xmlschemas/"
                       "PcSoftwareUpdate/v2\">\n  <Response>\n    <RequestedPartNumber>" + part + "</RequestedPartNumber>\n";
    // Without an update the reply still holds a Response that names the part number, but no Update
    // element. The size in it is in units of 1024 bytes, rounded up: 1025 bytes are given as 2.
    if (!options.noUpdate)
        text += "    <Update>\n      <Version><VersionMajor>" + std::to_string(v[0]) + "</VersionMajor><VersionMinor>" +
                std::to_string(v[1]) + "</VersionMinor><BuildMajor>" + std::to_string(v[2]) + "</BuildMajor><BuildMinor>" +
                std::to_string(v[3]) + "</BuildMinor><BuildType>Release</BuildType></Version>\n"
                "      <ChangeDescriptionFile>Version " + options.version + " of the demonstration.\n"
                "- Routes avoid more ferries.\n- The map draws faster.</ChangeDescriptionFile>\n"
                "      <UpdateFile><Location>" + location + "</Location><Size>" + std::to_string((bytes + 1023) / 1024) +
                "</Size></UpdateFile>\n    </Update>\n";
    return text + "  </Response>\n</Responses>\n";
}

// Makes what the server needs in the folder and hands back the release key's public half as hex.
// The authority and the key are kept from run to run, while the installer and its signature are
// written anew each time, because the options can change both. False means that a step with
// openssl or the certificates failed.
bool Prepare(const Options_t& o, std::string& publicKey)
{
    fs::create_directories(o.folder);
    // An existing certificate is used again, so a program that was told to trust this folder's
    // ca.pem can go on doing so in later runs.
    if (!fs::exists(o.folder + "/server.pem") && !support::TestCa_t::Make(o.folder)) return false;
    const std::string key = o.folder + "/release.key";
    // The key too is made only once: a program built with the printed public key would reject
    // signatures made with a new one.
    if (!fs::exists(key) && !support::RunProgram({"openssl", "genpkey", "-algorithm", "ed25519", "-out", key})) return false;
    const std::string der = Output({"openssl", "pkey", "-in", key, "-pubout", "-outform", "DER"});
    if (der.size() < 32) return false;
    // The DER form of an Ed25519 public key is a short header followed by the 32 raw key bytes, so
    // the last 32 bytes are the key, 64 hex digits in all.
    publicKey = Hex(der.substr(der.size() - 32));
    const std::string installer = o.folder + "/installer.sh";
    std::ofstream script(installer);
    script << "#!/bin/sh\n# The stand-in installer of the update demonstration.\n"
              "printf '%s started with: %s\\n' \"$(date -u +%FT%TZ)\" \"$*\" >> '" << ShellQuoted(o.folder) << "/installed'\nexit 0\n";
    // A slow demonstration has an installer of some size, so that the download can be watched.
    if (o.slow)
        for (int i = 0; i < 40000; ++i) script << "# padding of the demonstration's installer, line " << i << "\n";
    // Closed before the digest is taken: text still in the stream's buffer would be missing from
    // the file that openssl hashes, and the signature would not fit the installer served later.
    script.close();
    ::chmod(installer.c_str(), 0755);
    // The signature covers the product, the version offered and the installer's SHA-256, as
    // the program checks them (upd::SignedUpdateText).
    unsigned v[4] = {0, 0, 0, 0};
    std::sscanf(o.version.c_str(), "%u.%u.%u.%u", &v[0], &v[1], &v[2], &v[3]);
    const std::string version = std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." + std::to_string(v[3]);
    std::string digest = Output({"openssl", "dgst", "-sha256", installer});
    while (!digest.empty() && (digest.back() == '\n' || digest.back() == '\r')) digest.pop_back();
    // openssl prints a label with the file's name and then the digest, so the digest is what
    // follows the last space. This holds for folder names with spaces too. The length check below
    // rejects empty or unexpected output.
    digest = digest.substr(digest.rfind(' ') + 1);
    if (digest.size() != 64) return false;
    const std::string text = installer + ".signed-text";
    // The unnamed stream is destroyed at the end of this statement, which writes the text out
    // before openssl reads it.
    std::ofstream(text, std::ios::trunc) << upd::SignedUpdateText("Tarvik", version, digest);
    // -rawin makes openssl take the file as the message itself and not as a digest made
    // beforehand. The text file is only an input to this step and is removed whether or not
    // signing worked.
    const bool signedOk = support::RunProgram({"openssl", "pkeyutl", "-sign", "-rawin", "-inkey", key, "-in", text, "-out", installer + ".sig"});
    fs::remove(text);
    return signedOk;
}

// Tells programs that share this machine hive where the server is. The port is stored as two
// bytes, the low one first: 8443 (0x20FB) becomes FB 20.
void Register(std::uint16_t port)
{
    win::RegKey_t key(win::LocalMachineKey(), "Software\\Velmor", win::RegKey_t::KeyCreator_t());
    key.SetString("UpdateWebServer", "127.0.0.1");
    const unsigned char bytes[2] = {static_cast<unsigned char>(port), static_cast<unsigned char>(port >> 8)};
    key.SetValue("UpdateServerPort", 3, bytes, 2);
}

// The first word is the folder, made absolute so that later paths do not depend on the working
// directory. An option that takes a value counts only if another word follows; otherwise it is
// refused like an unknown word and the usage is shown.
bool ParseOptions(int argc, char** argv, Options_t& o)
{
    if (argc < 1) return false;
    o.folder = fs::absolute(argv[0]).string();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--tamper") o.tamper = true;
        else if (a == "--no-update") o.noUpdate = true;
        else if (a == "--slow") o.slow = true;
        else if (a == "--version" && i + 1 < argc) o.version = argv[++i];
        else if (a == "--port" && i + 1 < argc) o.port = static_cast<std::uint16_t>(std::stoi(argv[++i]));
        else if (a == "--seconds" && i + 1 < argc) o.seconds = static_cast<unsigned>(std::stoul(argv[++i]));
        else return false;
    }
    return true;
}

} // namespace

// Prepares the folder, starts the server, registers its port and then waits while the server
// answers through the handler below. Exit code 2 means wrong arguments, 1 a failed start and 0 an
// ended run.
int RunUpdateServer(int argc, char** argv)
{
    Options_t o;
    if (!ParseOptions(argc, argv, o)) {
        std::cerr << "usage: velmor-demo update-server DIR [--version 9.0.0.0] [--no-update] [--tamper] [--slow] [--seconds N]\n";
        return 2;
    }
    std::string publicKey;
    if (!Prepare(o, publicKey)) {
        std::cerr << "velmor-demo update-server: openssl could not make the keys in " << o.folder << "\n";
        return 1;
    }
    // The extra line is added only in memory, after Prepare has signed the file on disk. The
    // signature served therefore covers the installer without that line, and a program that checks
    // it should refuse the download.
    const std::string installer = ReadFile(o.folder + "/installer.sh") + (o.tamper ? "# changed after signing\n" : "");
    const std::string signature = ReadFile(o.folder + "/installer.sh.sig");
    std::uint16_t port = 0;
    // The handler refers to port, the options and both file contents by reference. They are
    // declared before the server, so they outlive it. The port in particular is known only once
    // the server exists, and the handler reads it when a request comes.
    support::HttpsServer_t server(o.folder + "/server.pem", o.folder + "/server.key", [&](const support::HttpRequest_t& r) {
        support::HttpResponse_t response;
        if (r.method == "POST" && r.path == "/support/PCSoftwareUpdate.jsp") {
            // The rfind call with position 0 tests only whether the body begins with "req=". That
            // prefix is dropped before decoding; a body without it is decoded whole.
            const std::string request = UrlDecode(r.body.substr(r.body.rfind("req=", 0) == 0 ? 4 : 0));
            response.body = Responses(request, o, "https://127.0.0.1:" + std::to_string(port) + "/files/installer", installer.size());
            std::cout << "exchange: " << Between(request, "<PartNumber>", "</PartNumber>") << " asked" << std::endl;
        } else if (r.path == "/files/installer") {
            response.body = installer;
            if (o.slow) {
                // The padded installer is about 2.2 MB, so blocks of 32 KiB make about 67 pieces,
                // and the pauses add up to some four seconds.
                response.blockSize = 32 * 1024;
                response.blockDelayMs = 60;
            }
        } else if (r.path == "/files/installer.sig") {
            response.body = signature;
        } else {
            response.status = 404;
        }
        std::cout << r.method << " " << r.path << " -> " << response.status << std::endl;
        return response;
    }, 100000, o.seconds);
    port = server.Port();
    // Port 0 counts as a failed start. Leaving here keeps a useless address out of the registry.
    if (port == 0) return 1;
    Register(port);
    std::cout << "Update server on https://127.0.0.1:" << port << " (registered in the machine hive)\n"
              << "  trust:        SSL_CERT_FILE=" << o.folder << "/ca.pem\n"
              << "  release key:  -DVELMOR_UPDATE_PUBLIC_KEY=" << publicKey << "\n"
              << "  offers:       " << (o.noUpdate ? "no update" : "version " + o.version) << (o.tamper ? ", tampered" : "")
              << "\n  installer log: " << o.folder << "/installed" << std::endl;
    // The handlers only set the flag. The loop below looks at it every 100 milliseconds, so the
    // end comes shortly after the signal, by a normal return that destroys the server.
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    // The steady clock keeps the running time right even if the system's time of day is changed
    // meanwhile.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(o.seconds);
    while (!g_stop && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}

} // namespace demo
