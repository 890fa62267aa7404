#include "udb/UDB_FileHeader.h"

#include "glo/GLO_Exception.h"

#include <cstring>

#ifndef VELMOR_UDB_BUILDER
#define VELMOR_UDB_BUILDER "unknown"
#endif
#ifndef VELMOR_UDB_VERSION
#define VELMOR_UDB_VERSION 100
#endif
#ifndef VELMOR_UDB_APP_NAME
#define VELMOR_UDB_APP_NAME "Tarvik"
#endif

namespace udb {

namespace {

// "Mmm d yyyy" from the compiler's "Mmm dd yyyy" (a day below 10 comes with a leading blank).
std::string BuildDate()
{
    std::string date = __DATE__;
    const auto doubled = date.find("  ");
    if (doubled != std::string::npos) date.erase(doubled, 1);
    return date;
}

doc::Info_t MakeHeader(std::uint16_t headerVersion, std::uint16_t dataVersion)
{
    doc::Info_t header;
    header.signature = doc::kSignature;
    header.headerVersion = headerVersion;
    header.dataVersion = dataVersion;
    header.build.version = VELMOR_UDB_VERSION;
    header.build.builder = VELMOR_UDB_BUILDER;
    header.build.date = BuildDate();
    header.build.time = __TIME__;
    if (headerVersion >= 101) header.appName.Assign(VELMOR_UDB_APP_NAME);
    return header;
}

} // namespace

const doc::Info_t& FileHeader()
{
    static const doc::Info_t header = MakeHeader(102, 108);
    return header;
}

const doc::Info_t& FileHeaderPrevious()
{
    static const doc::Info_t header = MakeHeader(102, 107);
    return header;
}

const doc::Info_t& FileHeaderOldest()
{
    static const doc::Info_t header = MakeHeader(100, 105);
    return header;
}

std::string FileVersionText(const doc::Info_t& header)
{
    glo::Assert(header.signature == doc::kSignature, "UDB_FileHeader", __LINE__);
    glo::Assert(header.dataVersion == 107 || header.dataVersion == 108, "UDB_FileHeader", __LINE__);
    return header.dataVersion == 107 ? "1" : "2";
}

std::string FileVersionDescription()
{
    std::string text = glo::LoadString(kFileVersionDescriptionString);
    const auto at = text.find("%0");
    if (at != std::string::npos) text.replace(at, 2, FileVersionText(FileHeader()));
    return text;
}

} // namespace udb
