#include "PLM_Libraries.h"

#include "PLM_FolderDesktop.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace plm {

namespace {

// Location names the desktop may report as too long for the first buffer are read once more at
// the size it asks for, never above this.
constexpr std::uint32_t kLocationNameMax = 64 * 1024;
constexpr std::uint32_t kFirstNameBuffer = 256;
constexpr std::uint32_t kUserNameBuffer = 21;

struct Scopes_t {
    std::mutex mutex;
    std::vector<Desktop_t*> live;  // innermost last
    DesktopFactory_t factory;
    std::string folder;
};

Scopes_t& Scopes()
{
    static Scopes_t scopes;
    return scopes;
}

// The desktop of the innermost live scope.
Desktop_t& Desktop()
{
    Scopes_t& scopes = Scopes();
    std::lock_guard<std::mutex> hold(scopes.mutex);
    glo::Assert(!scopes.live.empty(), __FILE__, __LINE__);
    return *scopes.live.back();
}

std::unique_ptr<Desktop_t> MakeDesktop()
{
    DesktopFactory_t factory;
    std::string folder;
    {
        Scopes_t& scopes = Scopes();
        std::lock_guard<std::mutex> hold(scopes.mutex);
        factory = scopes.factory;
        folder = scopes.folder;
    }
    if (factory) return factory();
    return std::make_unique<FolderDesktop_t>(folder);
}

void Check(std::int32_t code, const char* file, unsigned line)
{
    if (code != 0) throw Error_t(file, line, code);
}

// A location's name: a first try at 256 bytes, one more at the size the desktop asks for.
std::string LocationNameOf(std::uint32_t user, std::uint32_t location)
{
    std::vector<char> buffer(kFirstNameBuffer, '\0');
    std::uint32_t size = kFirstNameBuffer;
    std::int32_t code = Desktop().LocationName(user, location, buffer.data(), size);
    if (code == kBufferTooSmall) {
        if (size <= kFirstNameBuffer || size > kLocationNameMax) throw Error_t(__FILE__, __LINE__, code);
        buffer.assign(size, '\0');
        code = Desktop().LocationName(user, location, buffer.data(), size);
    }
    Check(code, __FILE__, __LINE__);
    // The name ends at its zero or at the buffer's end, whichever comes first.
    return std::string(buffer.data(), ::strnlen(buffer.data(), buffer.size()));
}

std::vector<std::uint32_t> LocationIdsOf(std::uint32_t user, bool noneIsEmpty)
{
    std::uint16_t count = 0;
    const std::int32_t code = Desktop().LocationCount(user, count);
    if (code == kNoLocations && count == 0 && noneIsEmpty) return {};
    Check(code, __FILE__, __LINE__);
    std::vector<std::uint32_t> ids(count, 0);
    if (count == 0) return ids;
    Check(Desktop().LocationIds(user, ids.data(), count), __FILE__, __LINE__);
    ids.resize(std::min<std::size_t>(ids.size(), count));
    return ids;
}

template <class Queue, class Fallback>
void QueueWithFallback(Queue queue, Fallback fallback)
{
    const std::int32_t first = queue();
    if (first == 0) return;
    if (first != kQueueNeedsFallback) throw Error_t(__FILE__, __LINE__, first);
    Check(fallback(), __FILE__, __LINE__);
    Check(queue(), __FILE__, __LINE__);
}

std::uint32_t UserIdOf(const std::string& user)
{
    std::uint32_t id = 0;
    Check(Desktop().UserIdByName(user, id), __FILE__, __LINE__);
    return id;
}

} // namespace

void SetDesktopFactory(DesktopFactory_t factory)
{
    Scopes_t& scopes = Scopes();
    std::lock_guard<std::mutex> hold(scopes.mutex);
    scopes.factory = std::move(factory);
}

void SetPalmFolder(const std::string& folder)
{
    Scopes_t& scopes = Scopes();
    std::lock_guard<std::mutex> hold(scopes.mutex);
    scopes.folder = folder;
}

const std::string& PalmFolder()
{
    Scopes_t& scopes = Scopes();
    std::lock_guard<std::mutex> hold(scopes.mutex);
    return scopes.folder;
}

Libraries_t::Libraries_t() : desktop_(MakeDesktop())
{
    if (!desktop_) throw PalmMissing_t(__FILE__, __LINE__);
    Scopes_t& scopes = Scopes();
    std::lock_guard<std::mutex> hold(scopes.mutex);
    scopes.live.push_back(desktop_.get());
}

Libraries_t::~Libraries_t()
{
    Scopes_t& scopes = Scopes();
    std::lock_guard<std::mutex> hold(scopes.mutex);
    for (auto it = scopes.live.end(); it != scopes.live.begin();) {
        --it;
        if (*it == desktop_.get()) {
            scopes.live.erase(it);
            break;
        }
    }
}

bool LibrariesAvailable()
{
    try {
        Libraries_t libraries;
        return true;
    } catch (const Exception_t&) {
        return false;
    }
}

Conduit_t::Conduit_t(const std::string& creator)
{
    const std::int32_t code = Desktop().FindConduit(creator);
    if (code != 0) throw ConError_t(__FILE__, __LINE__, code);
}

bool IsConduitInstalled(const std::string& creator)
{
    try {
        Conduit_t conduit(creator);
        return true;
    } catch (const ConError_t&) {
        return false;
    }
}

UserMap_t ListHotSyncUsers()
{
    UserMap_t users;
    const auto count = static_cast<std::int16_t>(Desktop().UserCount() & 0xFFFF);
    for (std::int32_t index = 0; index < count; ++index) {
        std::uint32_t id = 0;
        if (Desktop().UserIdAt(index, id) < 0) continue;
        char name[kUserNameBuffer] = {};
        std::uint32_t size = kUserNameBuffer;
        if (Desktop().UserName(id, name, size) < 0) continue;
        // A name without its zero in the buffer ends at the buffer's last byte.
        name[kUserNameBuffer - 1] = '\0';
        users[name] = id;
    }
    return users;
}

std::uint32_t GetHotSyncUserId(const std::string& user)
{
    Libraries_t libraries;
    return UserIdOf(user);
}

LocationMap_t ListInstallLocations(const std::string& user)
{
    const std::uint32_t id = UserIdOf(user);
    LocationMap_t locations;
    for (std::uint32_t location : LocationIdsOf(id, true)) {
        std::uint32_t kind = 0;
        Check(Desktop().LocationKind(id, location, kind), __FILE__, __LINE__);
        if (kind == kKindPose || kind == kKindPnps) continue;
        locations[LocationNameOf(id, location)] = location;
    }
    return locations;
}

std::uint32_t FindInstallLocation(std::uint32_t user, const std::string& location)
{
    const std::vector<std::uint32_t> ids = LocationIdsOf(user, false);
    if (ids.empty()) throw Exception_t(__FILE__, __LINE__, "The HotSync user has no install locations");
    bool found = false;
    std::uint32_t result = 0;
    for (std::uint32_t id : ids)
        if (LocationNameOf(user, id) == location) {
            result = id;  // the last of several of one name
            found = true;
        }
    if (!found) throw Exception_t(__FILE__, __LINE__, "There is no install location \"" + location + "\"");
    return result;
}

void InstallToHandheld(const std::string& user, const std::string& path)
{
    Desktop_t& desktop = Desktop();
    QueueWithFallback([&] { return desktop.QueueForHandheld(user, path); },
                      [&] { return desktop.QueueForHandheldFallback(user, path); });
}

void InstallToLocation(std::uint32_t user, std::uint32_t location, const std::string& path)
{
    Desktop_t& desktop = Desktop();
    QueueWithFallback([&] { return desktop.QueueForLocation(user, location, path); },
                      [&] { return desktop.QueueForLocationFallback(user, location, path); });
}

glo::Optional_t<std::string> UserSettings_t::GetTrackFileName() const
{
    std::vector<char> buffer(260, '\0');
    std::uint32_t size = static_cast<std::uint32_t>(buffer.size());
    Check(Desktop().UserSetting(id_, "TrackConduit", "FileName", buffer.data(), size, ""), __FILE__, __LINE__);
    const std::string name(buffer.data(), ::strnlen(buffer.data(), buffer.size()));
    if (name.empty()) return {};
    return name;
}

UserSettings_t& GetUserSettings(const std::string& user)
{
    const std::uint32_t id = UserIdOf(user);
    static std::mutex mutex;
    static std::map<std::uint32_t, std::unique_ptr<UserSettings_t>> table;
    std::lock_guard<std::mutex> hold(mutex);
    auto& settings = table[id];
    if (!settings) settings = std::make_unique<UserSettings_t>(id);
    return *settings;
}

} // namespace plm
