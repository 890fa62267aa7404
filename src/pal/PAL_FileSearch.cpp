/*
 * Splits a path into folder and wildcard, reads the whole folder once in the constructor and keeps
 * the matching entries sorted by name. Next only walks that list, so later changes on disk do not
 * show up. Matching and sorting share Fold, which lowers ASCII letters and leaves other bytes as
 * they are.
 */
#include "pal/PAL_FileSearch.h"

#include "pal/PAL_Error.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace pal {

namespace {

char Fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

FileTime_t ToFileTime(const struct timespec& ts)
{
    return static_cast<FileTime_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool LessByName(const FoundEntry_t& a, const FoundEntry_t& b)
{
    const auto less = [](char x, char y) { return Fold(x) < Fold(y); };
    if (std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(), less))
        return true;
    if (std::lexicographical_compare(b.name.begin(), b.name.end(), a.name.begin(), a.name.end(), less))
        return false;
    return a.name < b.name;
}

struct DirCloser_t {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

} // namespace

bool MatchWildcard(const std::string& pattern, const std::string& name)
{
    // Without this case the dot would be literal and README would not match.
    if (pattern == "*.*") return true;
    // Greedy match with one backtrack point: linear in practice, never exponential.
    std::size_t p = 0, n = 0;
    std::size_t starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string::npos) {
            // On a mismatch the last star takes one more character and the pattern restarts just
            // after it. With *.img and a.b.img the first dot matches, b fails against i, and the
            // star grows until it covers a.b.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

FileSearch_t::FileSearch_t(const std::string& path)
{
    const std::size_t cut = path.find_last_of("/\\");
    std::string folder = cut == std::string::npos ? "." : path.substr(0, cut);
    const std::string pattern = cut == std::string::npos ? path : path.substr(cut + 1);
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (folder.empty()) folder = "/";

    std::unique_ptr<DIR, DirCloser_t> dir(::opendir(folder.c_str()));
    if (!dir) ThrowLastError("search " + folder);
    // A path ending in a separator matches nothing, but a folder that cannot be opened has already
    // thrown.
    if (pattern.empty()) return;
    for (;;) {
        // readdir returns null both at the end and on failure; only an errno cleared beforehand
        // tells them apart.
        errno = 0;
        const dirent* item = ::readdir(dir.get());
        if (item == nullptr) {
            if (errno != 0) ThrowLastError("search " + folder);
            break;
        }
        const std::string name = item->d_name;
        if (name == "." || name == ".." || !MatchWildcard(pattern, name)) continue;
        struct stat st{};
        const std::string full = folder == "/" ? "/" + name : folder + "/" + name;
        // A dangling link is listed as itself.
        if (::stat(full.c_str(), &st) != 0 && ::lstat(full.c_str(), &st) != 0) continue;
        FoundEntry_t entry;
        entry.name = name;
        if (S_ISDIR(st.st_mode)) entry.attributes |= kAttributeDirectory;
        if (name[0] == '.') entry.attributes |= kAttributeHidden;
        // Only EACCES sets the flag; a dangling link fails with ENOENT and stays unmarked.
        if (::access(full.c_str(), W_OK) != 0 && errno == EACCES) entry.attributes |= kAttributeReadOnly;
        if (entry.attributes == 0) entry.attributes = kAttributeNormal;
        entry.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
        entry.creationTime = ToFileTime(st.st_ctim);
        entry.lastAccessTime = ToFileTime(st.st_atim);
        entry.lastWriteTime = ToFileTime(st.st_mtim);
        matches_.push_back(std::move(entry));
    }
    std::sort(matches_.begin(), matches_.end(), LessByName);
}

bool FileSearch_t::Next(FoundEntry_t& entry)
{
    if (next_ >= matches_.size()) return false;
    entry = matches_[next_++];
    return true;
}

} // namespace pal
