// MPL_Exception.cpp - the library's exceptions and the engine status check.

#include "mpl/MPL_Exception.h"

namespace mpl {

Exception_t::Exception_t(const char* sourceFile, unsigned line, std::string message)
    : glo::Exception_t(sourceFile, line, std::move(message), std::string())
{
}

Exception_t::Exception_t(const char* sourceFile, unsigned line, std::string message, std::string detail)
    : glo::Exception_t(sourceFile, line, std::move(message), std::move(detail))
{
}

void Exception_t::AppendContext(const std::string& label, const std::string& value)
{
    // The old text is copied into a new string before SetMessage replaces it. With "Error code:
    // 1\n", label "Map" and value "7", the message becomes "Error code: 1\nMap: 7\n".
    SetMessage(std::string(what()) + label + ": " + value + "\n");
}

void Exception_t::AppendMessage(const std::string& text)
{
    SetMessage(std::string(what()) + text);
}

// The trailing true only selects the protected overload that takes a finished message; without it
// the constructor would delegate to itself.
MdbException_t::MdbException_t(const char* sourceFile, unsigned line, int status, const std::string& context)
    : MdbException_t(sourceFile, line, status, context + "Error code: " + std::to_string(status) + "\n", true)
{
}

MdbException_t::MdbException_t(const char* sourceFile, unsigned line, int status, std::string message, bool)
    : Exception_t(sourceFile, line, std::move(message), std::to_string(status)), status_(status)
{
}

// Builds the whole message itself, since the public base constructor would put the error code
// after the text.
SearchException_t::SearchException_t(const char* sourceFile, unsigned line, int status, const std::string& text)
    : MdbException_t(sourceFile, line, status,
                     "Error code: " + std::to_string(status) + "\nString: " + text + "\n", true)
{
}

MapException_t::MapException_t(const char* sourceFile, unsigned line, std::string message)
    : Exception_t(sourceFile, line, std::move(message))
{
}

bool IsAcceptedStatus(int status, MdbCheck_t mode) noexcept
{
    switch (mode) {
    case MdbCheck_t::kStrict: return status == 0;
    case MdbCheck_t::kEndAllowed: return status == 0 || status == 3 || status == 4;
    // Status 2, for instance, passes here but is refused by the other two modes.
    case MdbCheck_t::kBadDataOnly: return status != 1;
    }
    // Reached only with a mode outside the enumeration, which accepts nothing.
    return false;
}

void CheckNonZeroMdbStatus(int status, const char* sourceFile, unsigned line, MdbCheck_t mode, std::uint32_t mapId)
{
    if (IsAcceptedStatus(status, mode)) return;
    // A mapId of 0 means no map to name, so the message then starts with the error code.
    const std::string context = mapId != 0 ? "Map: " + std::to_string(mapId) + "\n" : std::string();
    throw MdbException_t(sourceFile, line, status, context);
}

} // namespace mpl
