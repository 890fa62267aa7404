/*
 * Answers the desktop calls from a folder tree, reading it afresh on each call and keeping nothing
 * but the folder's path. Most calls turn a user id into a folder name by going through the users
 * until one has that id, then work on paths below it. Location ids are places in a sorted listing
 * and hold only while the set of folders stays the same. Queuing for the handheld can first ask
 * for its fallback, which makes the missing folder; after that the same call places the file.
 */
#include "PLM_FolderDesktop.h"

#include "PLM_Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace plm {

namespace {

constexpr std::size_t kUserNameMax = 20;
constexpr std::size_t kConfMax = 64 * 1024;

// A real folder: a link to one does not count.
bool IsFolder(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The names of the real folders in a folder, in byte order.
std::vector<std::string> SubFolders(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened looks the same as an empty one, which is why LocationCount
    // tests for the folder itself first.
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || name.front() == '.') continue;
        if (IsFolder(folder + "/" + name)) names.push_back(name);
    }
    ::closedir(dir);
    // readdir promises no order, while user indexes and location ids are positions in this list;
    // without the sort they could differ between calls.
    std::sort(names.begin(), names.end());
    return names;
}

// A name that stays one entry of its folder.
bool IsPlainName(const std::string& name)
{
    // A zero byte is refused because the system calls stop at it and would act on a shorter name
    // than the one checked here.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// The size counts the ending zero both ways. "abc" needs 4: with a size of 3 nothing is copied,
// size becomes 4 and kBufferTooSmall is returned.
std::int32_t CopyOut(const std::string& text, char* buffer, std::uint32_t& size)
{
    if (text.size() + 1 > size) {
        size = static_cast<std::uint32_t>(text.size() + 1);
        return kBufferTooSmall;
    }
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    size = static_cast<std::uint32_t>(text.size() + 1);
    return 0;
}

// Carriage returns count as blanks, so a file with Windows line ends reads the same.
std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// The value of key under section ("" for the lines before any section) of a user.conf.
bool ReadConf(const std::string& path, const std::string& section, const std::string& key, std::string& value)
{
    // O_NOFOLLOW makes the open fail when user.conf is itself a link, and the settings then count
    // as absent.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    std::string text(kConfMax, '\0');
    // A single read, so only the first 64 KiB of a longer file are looked at.
    const ssize_t n = ::read(fd, text.data(), text.size());
    ::close(fd);
    if (n <= 0) return false;
    text.resize(static_cast<std::size_t>(n));
    std::string current;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trim(text.substr(at, end - at));
        at = end + 1;
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            current = Trim(line.substr(1, line.size() - 2));
            continue;
        }
        const auto eq = line.find('=');
        // The split is at the first equals sign, so "FileName=/a=b" has the value "/a=b". Section
        // and key must match exactly, case included, and the first matching line wins.
        if (eq == std::string::npos || current != section || Trim(line.substr(0, eq)) != key) continue;
        value = Trim(line.substr(eq + 1));
        return true;
    }
    return false;
}

// Moves (same file system) or copies (another) the file into folder under its own name,
// replacing an older one there. 0 or kIoError.
std::int32_t PlaceInto(const std::string& folder, const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!IsPlainName(name) || !IsFolder(folder)) return kIoError;
    const std::string target = folder + "/" + name;
    if (::rename(path.c_str(), target.c_str()) == 0) return 0;
    // Only a move across file systems goes on to the copy; other errors would not be cured by it.
    if (errno != EXDEV) return kIoError;
    const int in = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return kIoError;
    // The copy is built under a temporary name in the target folder itself, so the last rename
    // stays on one file system and the final name appears only with complete contents.
    std::string staged = folder + "/." + name + ".XXXXXX";
    const int out = ::mkostemp(staged.data(), O_CLOEXEC);
    if (out < 0) {
        ::close(in);
        return kIoError;
    }
    bool ok = true;
    std::vector<char> piece(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, piece.data(), piece.size());
        if (n == 0) break;
        if (n < 0 || ::write(out, piece.data(), static_cast<std::size_t>(n)) != n) {
            ok = false;
            break;
        }
    }
    ::close(in);
    // mkostemp creates the file for its owner alone, so the mode is widened to 0644. Syncing
    // before the rename keeps the final name from reaching the disk ahead of the data.
    ok = ::fchmod(out, 0644) == 0 && ::fsync(out) == 0 && ok;
    // The close stands first so that it runs even after a failure, and an error it reports late
    // still spoils the copy.
    ok = ::close(out) == 0 && ok;
    // The source is removed only once the copy has its final name, so a failed copy leaves it in
    // place.
    if (ok && ::rename(staged.c_str(), target.c_str()) == 0) {
        ::unlink(path.c_str());
        return 0;
    }
    ::unlink(staged.c_str());
    return kIoError;
}

} // namespace

FolderDesktop_t::FolderDesktop_t(std::string folder) : folder_(std::move(folder))
{
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    if (folder_.empty()) throw PalmMissing_t(__FILE__, __LINE__);
    struct stat st;
    // stat follows links where IsFolder does not: the Palm folder may itself be a link, but Users
    // inside it must be a real folder.
    if (::stat(folder_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw PalmMissing_t(__FILE__, __LINE__, "The Palm folder " + folder_ + " does not exist");
    if (!IsFolder(folder_ + "/Users"))
        throw UserDataMissing_t(__FILE__, __LINE__, "The Palm folder " + folder_ + " holds no Users folder");
}

std::uint32_t FolderDesktop_t::IdFromName(const std::string& name)
{
    // The 32-bit FNV-1a hash of the name's bytes, so a name gives the same id on every run.
    // Setting the lowest bit keeps the id from being 0, at the price of mapping each even hash
    // onto the odd one after it.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    return hash | 1u;
}

std::string FolderDesktop_t::UserFolder(const std::string& name) const { return folder_ + "/Users/" + name; }

std::vector<std::string> FolderDesktop_t::Users() const { return SubFolders(folder_ + "/Users"); }

std::uint32_t FolderDesktop_t::IdOf(const std::string& name) const
{
    std::string text;
    if (ReadConf(UserFolder(name) + "/user.conf", "", "Id", text)) {
        char* end = nullptr;
        errno = 0;
        const unsigned long long id = std::strtoull(text.c_str(), &end, 10);
        // The whole text must be a number from 1 to 4294967295. "70000" is used, while "12x", "0"
        // and "4294967296" fall back to the id made from the name.
        if (errno == 0 && end && *end == '\0' && !text.empty() && id > 0 && id <= 0xFFFFFFFFull)
            return static_cast<std::uint32_t>(id);
    }
    return IdFromName(name);
}

std::string FolderDesktop_t::NameOf(std::uint32_t id) const
{
    // Should two users have the same id, the first in byte order is found and the other cannot be
    // reached by id.
    for (const std::string& name : Users())
        if (IdOf(name) == id) return name;
    return {};
}

std::vector<std::string> FolderDesktop_t::Locations(const std::string& user) const
{
    return SubFolders(UserFolder(user) + "/Locations");
}

std::int32_t FolderDesktop_t::FindConduit(const std::string& creator)
{
    struct stat st;
    if (!IsPlainName(creator)) return kNoSuchConduit;
    // The entry only has to exist; its kind and contents are not looked at.
    return ::lstat((folder_ + "/Conduits/" + creator).c_str(), &st) == 0 ? 0 : kNoSuchConduit;
}

std::int32_t FolderDesktop_t::UserCount()
{
    // The cap keeps the count positive for callers that take the low 16 bits as a signed number.
    return static_cast<std::int32_t>(std::min<std::size_t>(Users().size(), 0x7FFF));
}

std::int32_t FolderDesktop_t::UserIdAt(std::int32_t index, std::uint32_t& id)
{
    const std::vector<std::string> users = Users();
    if (index < 0 || static_cast<std::size_t>(index) >= users.size()) return kNotFound;
    id = IdOf(users[static_cast<std::size_t>(index)]);
    return 0;
}

std::int32_t FolderDesktop_t::UserName(std::uint32_t id, char* buffer, std::uint32_t& size)
{
    const std::string name = NameOf(id);
    if (name.empty()) return kNotFound;
    if (name.size() > kUserNameMax) return kBufferTooSmall;
    return CopyOut(name, buffer, size);
}

std::int32_t FolderDesktop_t::UserIdByName(const std::string& name, std::uint32_t& id)
{
    // The name becomes part of a path, so it is checked before it is used: "../x" would lead out
    // of the Users folder.
    if (!IsPlainName(name) || !IsFolder(UserFolder(name))) return kNotFound;
    id = IdOf(name);
    return 0;
}

std::int32_t FolderDesktop_t::UserSetting(std::uint32_t id, const std::string& section, const std::string& key,
                                          char* buffer, std::uint32_t& size, const std::string& def)
{
    const std::string name = NameOf(id);
    if (name.empty()) return kNotFound;
    std::string value;
    // The default stands in for a missing line or file only; a line with an empty value gives the
    // empty text.
    if (!ReadConf(UserFolder(name) + "/user.conf", section, key, value)) value = def;
    return CopyOut(value, buffer, size);
}

std::int32_t FolderDesktop_t::LocationCount(std::uint32_t user, std::uint16_t& count)
{
    count = 0;
    const std::string name = NameOf(user);
    if (name.empty()) return kNotFound;
    // No Locations folder is told apart from an empty one, which succeeds with a count of 0.
    if (!IsFolder(UserFolder(name) + "/Locations")) return kNoLocations;
    count = static_cast<std::uint16_t>(std::min<std::size_t>(Locations(name).size(), 0xFFFF));
    return 0;
}

std::int32_t FolderDesktop_t::LocationIds(std::uint32_t user, std::uint32_t* ids, std::uint16_t& count)
{
    const std::string name = NameOf(user);
    if (name.empty()) return kNotFound;
    const std::size_t n = std::min<std::size_t>(Locations(name).size(), count);
    // Ids start at 1, so 0 is no location and the other calls look up location - 1. If "Card" has
    // id 1 and a folder "A" is added, "Card" becomes 2.
    for (std::size_t i = 0; i < n; ++i) ids[i] = static_cast<std::uint32_t>(i + 1);
    count = static_cast<std::uint16_t>(n);
    return 0;
}

std::int32_t FolderDesktop_t::LocationKind(std::uint32_t user, std::uint32_t location, std::uint32_t& kind)
{
    const std::string name = NameOf(user);
    const std::vector<std::string> places = Locations(name);
    if (name.empty() || location == 0 || location > places.size()) return kNotFound;
    kind = 0;
    std::ifstream in(UserFolder(name) + "/Locations/" + places[location - 1] + "/.kind", std::ios::binary);
    char code[4];
    // The first letter ends up in the highest byte: "pose" gives 0x706F7365, which is kKindPose. A
    // missing or shorter file leaves the kind 0 and is still a success.
    if (in.read(code, 4))
        for (char c : code) kind = (kind << 8) | static_cast<unsigned char>(c);
    return 0;
}

std::int32_t FolderDesktop_t::LocationName(std::uint32_t user, std::uint32_t location, char* buffer, std::uint32_t& size)
{
    const std::string name = NameOf(user);
    const std::vector<std::string> places = Locations(name);
    if (name.empty() || location == 0 || location > places.size()) return kNotFound;
    return CopyOut(places[location - 1], buffer, size);
}

std::int32_t FolderDesktop_t::QueueForHandheld(const std::string& user, const std::string& path)
{
    if (!IsPlainName(user) || !IsFolder(UserFolder(user))) return kNotFound;
    const std::string install = UserFolder(user) + "/Install";
    // The missing folder is not made here; the caller is to run QueueForHandheldFallback and then
    // queue again.
    if (!IsFolder(install)) return kQueueNeedsFallback;
    return PlaceInto(install, path);
}

// The fallback makes the user's install folder.
std::int32_t FolderDesktop_t::QueueForHandheldFallback(const std::string& user, const std::string&)
{
    if (!IsPlainName(user) || !IsFolder(UserFolder(user))) return kNotFound;
    const std::string install = UserFolder(user) + "/Install";
    if (IsFolder(install)) return 0;
    // Makes one level only, the user's folder being known to exist. Something else already named
    // Install makes this fail with kIoError.
    return ::mkdir(install.c_str(), 0755) == 0 ? 0 : kIoError;
}

std::int32_t FolderDesktop_t::QueueForLocation(std::uint32_t user, std::uint32_t location, const std::string& path)
{
    const std::string name = NameOf(user);
    const std::vector<std::string> places = Locations(name);
    if (name.empty() || location == 0 || location > places.size()) return kNotFound;
    // Files go straight into the location's folder, without an Install folder below it.
    return PlaceInto(UserFolder(name) + "/Locations/" + places[location - 1], path);
}

// There is nothing to make for a location, so this only tells whether it still exists.
std::int32_t FolderDesktop_t::QueueForLocationFallback(std::uint32_t user, std::uint32_t location, const std::string&)
{
    const std::string name = NameOf(user);
    return name.empty() || location == 0 || location > Locations(name).size() ? kNotFound : 0;
}

} // namespace plm
