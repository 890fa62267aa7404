#include "UPD_TestSupport.h"

#include "support/TestSupport.h"

#include <fstream>
#include <sstream>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace updtest {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text, unsigned mode)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    ::chmod(path.c_str(), mode);
}

std::optional<std::string> Output(const std::vector<std::string>& arguments)
{
    std::string out;
    if (!support::RunProgram(arguments, &out)) return std::nullopt;
    return out;
}

std::optional<SigningKey_t> SigningKey_t::Make(const std::string& folder)
{
    SigningKey_t key;
    key.keyFile = folder + "/release.key";
    if (!Output({"openssl", "genpkey", "-algorithm", "ed25519", "-out", key.keyFile})) return std::nullopt;
    // The last 32 bytes of the public key's DER form are the raw key.
    const auto der = Output({"openssl", "pkey", "-in", key.keyFile, "-pubout", "-outform", "DER"});
    if (!der || der->size() < 32) return std::nullopt;
    std::copy(der->end() - 32, der->end(), key.publicKey.begin());
    return key;
}

std::string SigningKey_t::Sign(const std::string& file) const
{
    return Output({"openssl", "pkeyutl", "-sign", "-rawin", "-inkey", keyFile, "-in", file}).value_or("");
}

std::string SigningKey_t::SignUpdate(const std::string& file, const std::string& product, const std::string& version) const
{
    // "SHA2-256(file)= <hex>" or "SHA256(file)= <hex>": the digits after the last blank.
    std::string digest = Output({"openssl", "dgst", "-sha256", file}).value_or("");
    while (!digest.empty() && (digest.back() == '\n' || digest.back() == '\r')) digest.pop_back();
    digest = digest.substr(digest.rfind(' ') + 1);
    const std::string text = file + ".signed-text";
    WriteFile(text, "Velmor update\nproduct=" + product + "\nversion=" + version + "\nsha256=" + digest + "\n");
    std::string signature = Sign(text);
    ::unlink(text.c_str());
    return signature;
}

std::string ResponsesText(const std::string& partNumber, const std::vector<Offer_t>& offers)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Responses xmlns=\"http://www.velmor.example/xmlschemas/"
                       "PcSoftwareUpdate/v2\"><Response><RequestedPartNumber>" + partNumber + "</RequestedPartNumber>";
    for (const Offer_t& offer : offers) {
        unsigned v[4] = {0, 0, 0, 0};
        std::sscanf(offer.version.c_str(), "%u.%u.%u.%u", &v[0], &v[1], &v[2], &v[3]);
        text += "<Update><Version><VersionMajor>" + std::to_string(v[0]) + "</VersionMajor><VersionMinor>" +
                std::to_string(v[1]) + "</VersionMinor><BuildMajor>" + std::to_string(v[2]) + "</BuildMajor><BuildMinor>" +
                std::to_string(v[3]) + "</BuildMinor><BuildType>" + offer.buildType + "</BuildType></Version>"
                "<ChangeDescriptionFile>Faster routes.\nNew maps.</ChangeDescriptionFile><UpdateFile><Location>" +
                offer.location + "</Location><Size>" + std::to_string(offer.sizeKiB) + "</Size></UpdateFile></Update>";
    }
    return text + "</Response></Responses>\n";
}

std::optional<std::string> DirectPoster_t::Post(net::Connection_t& connection, const std::string& objectPath,
                                                const std::string& body)
{
    lastBody = body;
    net::TextHttpFile_t file(connection);
    try {
        file.Send(true, net::kPost, objectPath, body);
    } catch (const net::HttpException_t&) {
        return std::nullopt;
    }
    if (file.QueryInfoStatusCode() != 200) return std::nullopt;
    std::string reply;
    while (!file.AtEnd()) reply += file.ReadLine(__FILE__, __LINE__) + "\n";
    return reply;
}

void RecordingUi_t::ShowMessage(std::uint32_t stringId, const std::vector<std::string>& args)
{
    messages.push_back(stringId);
    arguments.push_back(args);
}

bool RecordingUi_t::RunUpdatesDialog(const upd::UpdateInfo_t& info, net::Connection_t& connection,
                                     std::optional<upd::Downloaded_t>& downloaded)
{
    dialogShown = true;
    if (!accept) return false;
    const upd::UpdateFile_t& file = info.list.files.front();
    net::SmartTempFileList_t list;
    net::Downloader_t downloader(connection, {{file.sizeKiB, file.location, true}, {1, file.location + ".sig", false}},
                                 upd::GetInstallerFolder());
    try {
        downloader.Run(list, nullptr);
    } catch (const net::HttpException_t&) {
        return true;
    }
    const std::vector<std::string> paths = list.GetPaths();
    const auto placed = upd::PlaceDownload(paths[0], paths[1], target);
    list.Release(paths[0]);
    list.Release(paths[1]);
    downloaded = upd::Downloaded_t{placed.first, placed.second};
    return true;
}

} // namespace updtest
