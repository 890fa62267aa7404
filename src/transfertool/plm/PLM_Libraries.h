#ifndef PLM_LIBRARIES_H
#define PLM_LIBRARIES_H
// PLM_Libraries.h - the program's only road to the Palm desktop: its HotSync users, their install
// locations, the queue of files the handheld takes at its next HotSync, the conduits, and the
// per-user setting where the track conduit keeps the path of its user-data file.
//
// A live Libraries_t is the scope in which the desktop may be used: every operation below but
// GetHotSyncUserId and LibrariesAvailable expects the caller to hold one (an assertion
// otherwise). The scope may be held on one thread while another makes the calls.

#include "PLM_Desktop.h"
#include "PLM_Exceptions.h"
#include "glo/GLO_NonCopyable.h"
#include "glo/GLO_Optional.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace plm {

class Libraries_t : public glo::NonCopyable_t {
public:
    // Throws PalmMissing_t, UserDataMissing_t or InstaideMissing_t.
    Libraries_t();
    virtual ~Libraries_t();

private:
    std::unique_ptr<Desktop_t> desktop_;
};

// True when a Libraries_t can be made now.
bool LibrariesAvailable();

// One conduit of the desktop; throws ConError_t with the desktop's code when there is none.
class Conduit_t : public glo::NonCopyable_t {
public:
    explicit Conduit_t(const std::string& creator);
    virtual ~Conduit_t() = default;
};

bool IsConduitInstalled(const std::string& creator);

using UserMap_t = std::map<std::string, std::uint32_t>;      // user name -> id
using LocationMap_t = std::map<std::string, std::uint32_t>;  // location name -> id

UserMap_t ListHotSyncUsers();
std::uint32_t GetHotSyncUserId(const std::string& user);
LocationMap_t ListInstallLocations(const std::string& user);
std::uint32_t FindInstallLocation(std::uint32_t user, const std::string& location);
// The desktop takes the file (moved or copied into its queue); the caller may delete its path.
void InstallToHandheld(const std::string& user, const std::string& path);
void InstallToLocation(std::uint32_t user, std::uint32_t location, const std::string& path);

// The desktop's settings of one HotSync user; objects live until the program ends.
class UserSettings_t {
public:
    explicit UserSettings_t(std::uint32_t id) : id_(id) {}
    // The track conduit's user-data file; absent when the setting is empty.
    glo::Optional_t<std::string> GetTrackFileName() const;

private:
    std::uint32_t id_;
};

UserSettings_t& GetUserSettings(const std::string& user);

constexpr const char* kTrackConduitCreator = "PTRK";

} // namespace plm

#endif
