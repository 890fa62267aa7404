// UPD_Update.cpp - the update that applies.
#include "upd/UPD_Update.h"

#include "upd/UPD_ServerSession.h"
#include "win/WIN_AppMetaData.h"
#include "win/WIN_Resource.h"

#include <algorithm>
#include <cstdio>

namespace upd {

Program_t RunningProgram()
{
    const win::AppMetaData_t& meta = win::GetAppMetaData();
    Program_t program;
    program.productName = meta.GetProductName();
    program.partNumber = meta.GetPartNumber();
    const win::Version_t& v = meta.GetFileVersion();
    program.version[0] = v.GetMajor();
    program.version[1] = v.GetMinor();
    program.version[2] = v.GetBuild();
    program.version[3] = v.GetRevision();
    program.buildType = meta.GetBuildType();
    program.languageId = meta.GetResourceLanguage();
    return program;
}

UpdateFile_t::UpdateFile_t(const updpc2::Update_t& update)
    : additionalInfo(update.additionalInfo),
      changeDescription(update.changeDescription),
      sizeKiB(update.updateFile.sizeKiB),
      location(update.updateFile.location),
      buildType(update.version.buildType)
{
    version[0] = update.version.versionMajor;
    version[1] = update.version.versionMinor;
    version[2] = update.version.buildMajor;
    version[3] = update.version.buildMinor;
}

std::string UpdateFile_t::GetVersionText() const
{
    return std::to_string(version[0]) + "." + std::to_string(version[1]) + "." + std::to_string(version[2]) + "." +
           std::to_string(version[3]);
}

std::string UpdateFile_t::GetSizeText() const { return FormatByteSize(static_cast<std::uint64_t>(sizeKiB) * 1024); }

bool UpdateFile_t::IsNewerThan(const std::uint16_t other[4]) const
{
    return std::lexicographical_compare(other, other + 4, version, version + 4);
}

void UpdateFilesList_t::AddNewest(const std::vector<updpc2::Update_t>& updates, const Program_t& program)
{
    std::vector<UpdateFile_t> kept;
    for (const updpc2::Update_t& update : updates) {
        UpdateFile_t file(update);
        const bool fits = program.buildType == "Release" ? file.buildType == "Release"
                                                         : file.buildType == "Release" || file.buildType == "Beta";
        if (fits && file.IsNewerThan(program.version)) kept.push_back(std::move(file));
    }
    if (kept.empty()) return;
    const auto newest = std::max_element(kept.begin(), kept.end(), [](const UpdateFile_t& a, const UpdateFile_t& b) {
        return b.IsNewerThan(a.version);
    });
    totalKiB += newest->sizeKiB;
    files.push_back(*newest);
}

UpdateInfo_t::UpdateInfo_t(const updpc2::Response_t& response, const Program_t& program)
{
    if (response.requestedPartNumber != program.partNumber)
        throw InvalidResponse_t("UPD_Update", 34, response.requestedPartNumber);
    productName = program.productName;
    additionalInfo = response.additionalInfo;
    list.AddNewest(response.updates, program);
}

updpc2::Requests_t MakeRequests(const Program_t& program)
{
    const updpc2::Version_t version = updpc2::MakeVersion(program.version[0], program.version[1], program.version[2],
                                                          program.version[3], program.buildType);
    return updpc2::Requests_t({updpc2::MakeRequest(program.partNumber, version, program.languageId)});
}

std::string FormatByteSize(std::uint64_t bytes)
{
    char text[64];
    if (bytes < 1024 * 1024) {
        std::snprintf(text, sizeof text, "%llu KB", static_cast<unsigned long long>((bytes + 1023) / 1024));
    } else if (bytes < 1024ull * 1024 * 1024) {
        std::snprintf(text, sizeof text, "%.2f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    } else {
        std::snprintf(text, sizeof text, "%.2f GB", static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0));
    }
    return text;
}

std::string FormatDownloadTime(std::uint64_t kib)
{
    const double seconds = static_cast<double>(kib * 1024) / 4608.0;
    const double minutes = seconds / 60.0;
    const double hours = minutes / 60.0;
    if (hours > 0.999999)
        return win::LoadResourceString(9809, __FILE__, __LINE__)
            .Format({std::to_string(static_cast<std::uint64_t>(minutes)), std::to_string(static_cast<std::uint64_t>(hours))},
                    __FILE__, __LINE__);
    if (minutes > 0.999999)
        return win::LoadResourceString(9810, __FILE__, __LINE__)
            .Format(std::to_string(static_cast<std::uint64_t>(minutes)), __FILE__, __LINE__);
    return win::LoadResourceString(9819, __FILE__, __LINE__).GetText();
}

} // namespace upd
