#ifndef UPD_UPDATE_H
#define UPD_UPDATE_H
// UPD_Update.h - what the server said about this program: the newest update that fits its build
// (a release build takes only releases, any other build releases and betas) and is newer than
// it.

#include "upd/UPDPC2_Update.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace upd {

// The program the updates are for.
struct Program_t {
    std::string productName;
    std::string partNumber;
    std::uint16_t version[4] = {0, 0, 0, 0};
    std::string buildType;
    std::uint16_t languageId = 0;
};
Program_t RunningProgram();

class UpdateFile_t {
public:
    explicit UpdateFile_t(const updpc2::Update_t& update);
    // "5.2.0.0".
    std::string GetVersionText() const;
    // The size as the system writes byte sizes ("4.39 MB", "900 KB").
    std::string GetSizeText() const;
    bool IsNewerThan(const std::uint16_t version[4]) const;

    std::optional<std::string> additionalInfo;
    std::uint16_t version[4] = {0, 0, 0, 0};
    std::string changeDescription;
    std::uint32_t sizeKiB = 0;
    std::string location;
    std::string buildType;
};

struct UpdateFilesList_t {
    std::vector<UpdateFile_t> files;
    std::uint64_t totalKiB = 0;
    // Appends the newest of the updates that apply to the program; nothing when none does.
    void AddNewest(const std::vector<updpc2::Update_t>& updates, const Program_t& program);
};

struct UpdateInfo_t {
    // InvalidResponse_t when the response is for another part number.
    UpdateInfo_t(const updpc2::Response_t& response, const Program_t& program);
    std::string productName;
    std::optional<std::string> additionalInfo;
    UpdateFilesList_t list;
};

// The request of the program (its part number and build type checked).
updpc2::Requests_t MakeRequests(const Program_t& program);

// "4.39 MB", "900 KB", "1.20 GB": two decimals from a megabyte on, in 64 bits.
std::string FormatByteSize(std::uint64_t bytes);
// The estimated download time of so many KiB at 4608 bytes a second: string 9809, 9810 or 9819.
std::string FormatDownloadTime(std::uint64_t kib);

} // namespace upd

#endif
