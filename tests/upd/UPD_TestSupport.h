#ifndef TESTS_UPD_TESTSUPPORT_H
#define TESTS_UPD_TESTSUPPORT_H
// A stand-in update server: the reply of the exchange, an installer and its signature made with
// the openssl program from a key of the test; and a user interface that records what the update
// says and downloads without dialogs.

#include "net/NET_Download.h"
#include "support/SUP_HttpsServer.h"
#include "support/TestSupport.h"
#include "upd/UPD_Updater.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace updtest {

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text, unsigned mode = 0644);
// Runs a program with these arguments (no shell); its standard output, none when it failed.
std::optional<std::string> Output(const std::vector<std::string>& arguments);

// An Ed25519 key made by openssl: the private key file and the public key.
struct SigningKey_t {
    std::string keyFile;
    upd::PublicKey_t publicKey;
    // The signature of the file by the openssl program.
    // The Ed25519 signature of the file's bytes, by openssl.
    std::string Sign(const std::string& file) const;
    // The signature of an update: of upd::SignedUpdateText for the product, the version and the
    // file's SHA-256 (made by openssl dgst, not by the program's own code).
    std::string SignUpdate(const std::string& file, const std::string& product, const std::string& version) const;
    static std::optional<SigningKey_t> Make(const std::string& folder);
};

// A Responses document with one response for the part number and the given updates.
struct Offer_t {
    std::string version;  // "5.2.0.0"
    std::string buildType;
    std::string location;
    std::uint32_t sizeKiB = 1;
};
std::string ResponsesText(const std::string& partNumber, const std::vector<Offer_t>& offers);

// Posts directly (no dialog): the reply of a 200, none otherwise.
class DirectPoster_t : public upd::TextPosterIntf_t {
public:
    std::optional<std::string> Post(net::Connection_t& connection, const std::string& objectPath,
                                    const std::string& body) override;
    std::string lastBody;
};

class RecordingUi_t : public upd::UpdateUiIntf_t {
public:
    void ShowMessage(std::uint32_t stringId, const std::vector<std::string>& arguments) override;
    upd::TextPosterIntf_t& GetPoster() override { return poster; }
    bool RunUpdatesDialog(const upd::UpdateInfo_t& info, net::Connection_t& connection,
                          std::optional<upd::Downloaded_t>& downloaded) override;
    void CloseProgram() override { closed = true; }

    DirectPoster_t poster;
    std::vector<std::uint32_t> messages;
    std::vector<std::vector<std::string>> arguments;
    bool accept = true;
    bool dialogShown = false;
    bool closed = false;
    std::string target;  // where the installer goes
};

} // namespace updtest

#endif
