#ifndef PLM_DESKTOP_H
#define PLM_DESKTOP_H
// PLM_Desktop.h - the Palm desktop as the program reaches it: the HotSync users, their install
// locations and settings, the conduits, and the queues of files installed at the next HotSync.
//
// Every call answers a signed 32-bit code, 0 for success unless said otherwise; the operations of
// PLM_Libraries.h turn the codes into results and exceptions. The desktop this program stands on
// is a Palm folder (FolderDesktop_t) that the user names in Moravel's settings and that the
// user's own HotSync tool reads; tests put a desktop of their own in its place.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plm {

// Codes the operations rely on.
constexpr std::int32_t kBufferTooSmall = -504;   // a name's size: the needed size is written back
constexpr std::int32_t kQueueNeedsFallback = -512;
constexpr std::int32_t kNoLocations = -529;
constexpr std::int32_t kNoSuchConduit = -1;
constexpr std::int32_t kNotFound = -2;
constexpr std::int32_t kIoError = -5;

// Location kinds that are never offered as install locations.
constexpr std::uint32_t kKindPose = 0x706F7365;  // 'pose'
constexpr std::uint32_t kKindPnps = 0x706E7073;  // 'pnps'

class Desktop_t {
public:
    virtual ~Desktop_t() = default;
    // 0 when a conduit of the creator code is installed.
    virtual std::int32_t FindConduit(const std::string& creator) = 0;
    // The user count in the low 16 bits (taken as signed; 0 or less: none).
    virtual std::int32_t UserCount() = 0;
    // At least 0 on success.
    virtual std::int32_t UserIdAt(std::int32_t index, std::uint32_t& id) = 0;
    // The name into a buffer of size bytes (21: a name of up to 20 characters and its zero); at
    // least 0 on success.
    virtual std::int32_t UserName(std::uint32_t id, char* buffer, std::uint32_t& size) = 0;
    virtual std::int32_t UserIdByName(const std::string& name, std::uint32_t& id) = 0;
    // The text stored under section and key, or def, into a buffer of size bytes.
    virtual std::int32_t UserSetting(std::uint32_t id, const std::string& section, const std::string& key,
                                     char* buffer, std::uint32_t& size, const std::string& def) = 0;
    virtual std::int32_t LocationCount(std::uint32_t user, std::uint16_t& count) = 0;
    // Fills up to count ids; count becomes the number filled.
    virtual std::int32_t LocationIds(std::uint32_t user, std::uint32_t* ids, std::uint16_t& count) = 0;
    virtual std::int32_t LocationKind(std::uint32_t user, std::uint32_t location, std::uint32_t& kind) = 0;
    // kBufferTooSmall writes the needed size back.
    virtual std::int32_t LocationName(std::uint32_t user, std::uint32_t location, char* buffer, std::uint32_t& size) = 0;
    // Queues a copy of the file for the handheld's own memory; kQueueNeedsFallback asks for the
    // fallback first.
    virtual std::int32_t QueueForHandheld(const std::string& user, const std::string& path) = 0;
    virtual std::int32_t QueueForHandheldFallback(const std::string& user, const std::string& path) = 0;
    virtual std::int32_t QueueForLocation(std::uint32_t user, std::uint32_t location, const std::string& path) = 0;
    virtual std::int32_t QueueForLocationFallback(std::uint32_t user, std::uint32_t location, const std::string& path) = 0;
};

// Makes the desktop for a Libraries_t; throws PalmMissing_t, UserDataMissing_t or
// InstaideMissing_t when there is none.
using DesktopFactory_t = std::function<std::unique_ptr<Desktop_t>()>;

// The factory every Libraries_t uses from now on; an empty one goes back to the Palm folder of
// SetPalmFolder. Call on the user-interface thread while no Libraries_t is alive.
void SetDesktopFactory(DesktopFactory_t factory);
// The Palm folder the default factory opens ("" for none: no Palm desktop).
void SetPalmFolder(const std::string& folder);
const std::string& PalmFolder();

} // namespace plm

#endif
