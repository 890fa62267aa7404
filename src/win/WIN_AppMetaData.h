#ifndef WIN_APPMETADATA_H
#define WIN_APPMETADATA_H
// WIN_AppMetaData.h - what the running program says about itself: product name, version, part
// number, build type and date, and the texts built from them.

#include "glo/GLO_Optional.h"
#include "win/WIN_Version.h"

#include <cstdint>
#include <string>

namespace win {

class FileMetaData_t;

class AppMetaData_t {
public:
    // From a program's version information; every string the metadata needs must be there
    // (win::Error_t otherwise). Build date, time and builder are those of this build.
    AppMetaData_t(const FileMetaData_t& program, std::uint16_t resourceLanguage);

    const std::string& GetProductName() const noexcept { return productName_; }
    const Version_t& GetFileVersion() const noexcept { return fileVersion_; }
    const std::string& GetPartNumber() const noexcept { return partNumber_; }
    const std::string& GetBetaContact() const noexcept { return betaContact_; }
    const std::string& GetBuildDate() const noexcept { return buildDate_; }  // "Dec  6 2026"
    const std::string& GetBuildTime() const noexcept { return buildTime_; }  // "18:05:09"
    const std::string& GetBuilder() const noexcept { return builder_; }
    std::uint16_t GetResourceLanguage() const noexcept { return resourceLanguage_; }
    const std::string& GetClassNameGuid() const noexcept { return classNameGuid_; }
    const std::string& GetBuildType() const noexcept { return buildType_; }

    // "1.2.3" for a release build; "1.2.3.4 Internal" for build type Internal.
    std::string GetVersionText() const;
    // Build date and time, only for Internal and Alpha builds.
    glo::Optional_t<std::string> GetBuildDateTimeText() const;
    // "(builder)", only for Internal builds.
    glo::Optional_t<std::string> GetBuilderText() const;

private:
    std::string productName_;
    Version_t fileVersion_;
    std::string partNumber_;
    std::string betaContact_;
    std::string buildDate_;
    std::string buildTime_;
    std::string builder_;
    std::uint16_t resourceLanguage_;
    std::string classNameGuid_;
    std::string buildType_;
};

// The running program's metadata, built on the first call (after the resource file is loaded).
const AppMetaData_t& GetAppMetaData();

} // namespace win

#endif
