#ifndef MPL_EXCEPTION_H
#define MPL_EXCEPTION_H
// MPL_Exception.h - the map product library's exceptions and the one check of every map engine
// status.

#include "glo/GLO_Exception.h"

#include <cstdint>
#include <string>

namespace mpl {

class Exception_t : public glo::Exception_t {
public:
    Exception_t(const char* sourceFile, unsigned line, std::string message);

    // Catchers that know more append it ("label: value" and a line break) and throw on.
    void AppendContext(const std::string& label, const std::string& value);
    // Appends the text as it stands.
    void AppendMessage(const std::string& text);

protected:
    Exception_t(const char* sourceFile, unsigned line, std::string message, std::string detail);
};

// A failing engine status. The message is the context followed by "Error code: <status>" and
// a line break; the detail is the status in decimal.
class MdbException_t : public Exception_t {
public:
    MdbException_t(const char* sourceFile, unsigned line, int status, const std::string& context);
    int GetStatus() const noexcept { return status_; }

protected:
    MdbException_t(const char* sourceFile, unsigned line, int status, std::string message, bool);

private:
    int status_;
};

// A failing search of the search index, with the text searched for.
class SearchException_t : public MdbException_t {
public:
    SearchException_t(const char* sourceFile, unsigned line, int status, const std::string& text);
};

// Thrown when a map or a map image of a product cannot be located.
class MapException_t : public Exception_t {
public:
    MapException_t(const char* sourceFile, unsigned line, std::string message);
};

// Which engine statuses a caller accepts.
enum class MdbCheck_t : int {
    kStrict = 0,       // only 0
    kEndAllowed = 1,   // 0, 3 (not found, end of a search) and 4 (stopped)
    kBadDataOnly = 2,  // everything but 1
};

bool IsAcceptedStatus(int status, MdbCheck_t mode) noexcept;

// The check of a status other than 0 (which every mode accepts).
void CheckNonZeroMdbStatus(int status, const char* sourceFile, unsigned line, MdbCheck_t mode, std::uint32_t mapId);

// Returns when the status is accepted in the mode, else throws MdbException_t from the given
// site; the context names the map ("Map: <id>") when mapId is not 0.
inline void ThrowOnMdbError(int status, const char* sourceFile, unsigned line, MdbCheck_t mode, std::uint32_t mapId)
{
    if (status != 0) CheckNonZeroMdbStatus(status, sourceFile, line, mode, mapId);
}

} // namespace mpl

#endif
