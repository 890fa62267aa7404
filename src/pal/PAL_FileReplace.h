#ifndef PAL_FILE_REPLACE_H
#define PAL_FILE_REPLACE_H
// PAL_FileReplace.h - the one way a file the user or the system keeps is written: a private
// temporary file beside the target, fsynced and renamed over it, the folder fsynced.
// Failures throw pal::SystemError_t naming the path and the system error.

#include <sys/types.h>

#include <cstddef>
#include <time.h>
#include <string>
#include <string_view>

namespace pal {

// Replaces a file whole: readers see the old or the new content, never a mix or an empty file.
// The temporary is made by exclusive creation without following links, so a link planted at the
// temporary's or the target's name is never written through: a link at the target is replaced
// by the new file, and what it pointed to stays as it was.
class FileReplacement_t {
public:
    // Creates a temporary file in the target's folder (mkstemp-style exclusive create, O_NOFOLLOW,
    // O_CLOEXEC). A new file gets `newMode` (less the umask); an existing target's permission bits
    // are kept.
    explicit FileReplacement_t(const std::string& target, mode_t newMode = 0600);
    ~FileReplacement_t();            // without Commit: the temporary is removed, the target untouched
    FileReplacement_t(const FileReplacement_t&) = delete;
    FileReplacement_t& operator=(const FileReplacement_t&) = delete;

    // The temporary's descriptor, open for writing; -1 after Commit.
    int Fd() const;
    const std::string& TemporaryPath() const;
    const std::string& TargetPath() const { return target_; }
    void Write(const void* data, size_t size);   // all bytes or throws pal::SystemError_t
    void Commit();   // flush, fsync, rename over the target, fsync the folder; throws on failure

private:
    void Discard() noexcept;

    std::string target_;
    std::string folder_;
    std::string temporary_;
    int fd_ = -1;
    bool committed_ = false;
};

// The whole new content of `target` in one call (through FileReplacement_t).
void ReplaceFileContents(const std::string& target, std::string_view bytes, mode_t newMode = 0600);

// The path a save of `path` replaces: the file a link of the user's own at `path` points to (so
// that the link keeps working after the save), else `path` itself. A link of another owner, or
// one that leads nowhere, is not followed.
std::string ReplaceTargetOf(const std::string& path);

// Removes the temporaries that replacements of `target` left when their process was killed: only
// names of the form FileReplacement_t gives them, plain files of this user, last changed before
// `olderThan` (a writer that is still at work changes its file). Returns how many went; never
// throws.
std::size_t RemoveStaleTemporaries(const std::string& target, const timespec& olderThan);
// When the running program was loaded (the default for the above: nothing of ours is older).
// A forked child keeps its parent's.
timespec ProcessStartTime();

namespace detail {
// Where the random part of temporary names comes from; tests plant links at the names it gives.
// nullptr restores the random source.
using TemporarySuffix_t = std::string (*)();
void SetTemporarySuffixSource(TemporarySuffix_t source);
} // namespace detail

} // namespace pal

#endif
