/*
 * Joins the version strings of the program file with facts fixed at compile time, and builds
 * display texts from them. The build type decides how much those texts tell. GetAppMetaData reads
 * the running module once and hands out the same object afterwards.
 */
#include "win/WIN_AppMetaData.h"

#include "win/WIN_FileMetaData.h"
#include "win/WIN_Resource.h"

#ifndef VELMOR_BUILDER
// Lets a build that does not define the builder's name still compile.
#define VELMOR_BUILDER "unknown"
#endif

namespace win {

AppMetaData_t::AppMetaData_t(const FileMetaData_t& program, std::uint16_t resourceLanguage)
    : productName_(program.GetString("ProductName")),
      fileVersion_(program.GetVersion()),
      partNumber_(program.GetString("PartNumber")),
      betaContact_(program.GetString("BetaEmail")),
      buildDate_(__DATE__),
      buildTime_(__TIME__),
      builder_(VELMOR_BUILDER),
      resourceLanguage_(resourceLanguage),
      classNameGuid_(program.GetString("ClassNameGuid")),
      buildType_(program.GetString("BuildType"))
{
}

std::string AppMetaData_t::GetVersionText() const
{
    std::string text = std::to_string(fileVersion_.GetMajor()) + "." + std::to_string(fileVersion_.GetMinor()) + "." +
                       std::to_string(fileVersion_.GetBuild());
    if (buildType_ != "Release") text += "." + std::to_string(fileVersion_.GetRevision()) + " " + buildType_;
    return text;
}

glo::Optional_t<std::string> AppMetaData_t::GetBuildDateTimeText() const
{
    if (buildType_ == "Internal" || buildType_ == "Alpha") return buildDate_ + " " + buildTime_;
    return {};
}

glo::Optional_t<std::string> AppMetaData_t::GetBuilderText() const
{
    if (buildType_ == "Internal") return "(" + builder_ + ")";
    return {};
}

const AppMetaData_t& GetAppMetaData()
{
    // Never deleted, so the reference stays valid even in destructors that run at program exit.
    static const AppMetaData_t* metaData =
        new AppMetaData_t(FileMetaData_t(GetModuleFileName(GetModuleHandle())), GetResourceModuleLanguage());
    return *metaData;
}

} // namespace win
