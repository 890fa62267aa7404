#ifndef NET_DOWNLOAD_H
#define NET_DOWNLOAD_H
// NET_Download.h - files fetched by GET into new private temporary files: the list that owns
// them (and deletes them when cleared), and the download of a list of files with its checks.
//
// A file is used only after its checks: every byte that the reply announced came, and no more
// than the size the caller expects (a file that grows past it is stopped). A file that could not
// be made or written fails the download; nothing of it stays in the list.

#include "glo/GLO_NonCopyable.h"
#include "net/NET_HttpFile.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace net {

struct XferFile_t {
    std::uint32_t sizeKiB = 0;  // units of 1024 bytes
    std::string url;            // absolute https URL
    // The size must match (rounded either way); otherwise it is only an upper bound.
    bool exactSize = true;
};

// Paths of temporary files, deleted when the list is cleared or destroyed. Shared by the
// download worker and the dialog's owner.
class SmartTempFileList_t : public glo::NonCopyable_t {
public:
    SmartTempFileList_t() = default;
    ~SmartTempFileList_t();
    // A new empty file (mode 0600) in folder, recorded before anything is written to it; its
    // descriptor in fd (the caller closes it). glo::FileError_t naming the folder.
    std::string Create(const std::string& folder, const std::string& prefix, int& fd);
    // Forgets a path without deleting it (a file moved away).
    void Release(const std::string& path);
    void Remove(const std::string& path);
    void Clear();
    std::vector<std::string> GetPaths() const;
    std::size_t Size() const;

private:
    mutable std::mutex lock_;
    std::vector<std::string> paths_;
};

// Not enough free space in the folder for the download.
class NotEnoughSpace_t : public glo::Exception_t {
public:
    NotEnoughSpace_t(const char* sourceFile, unsigned line, std::string folder);
    const std::string& GetFolder() const noexcept { return folder_; }

private:
    std::string folder_;
};

struct DownloadProgress_t {
    std::uint64_t doneKiB = 0, totalKiB = 0;
};

// Fetches the files in order into folder, appending one path per file to the list. Each file's
// request goes to its URL's host and port with the settings of the connection given (trust,
// agent, proxy prompt and credentials). Cancel (any thread) ends it with HttpCommError_t
// kCancelled. Failures: NotEnoughSpace_t, HttpCommError_t (kBadUrl for a URL that is not https,
// kReplyShort, kReplyTooLarge for a file past its size), HttpProxyFail_t, glo::FileError_t.
class Downloader_t {
public:
    Downloader_t(const Connection_t& settings, std::vector<XferFile_t> files, std::string folder);
    void Run(SmartTempFileList_t& list, const std::function<void(const DownloadProgress_t&)>& progress);
    void Cancel() noexcept;
    std::uint64_t GetTotalKiB() const noexcept;

private:
    void Fetch(const XferFile_t& file, SmartTempFileList_t& list, DownloadProgress_t& done,
               const std::function<void(const DownloadProgress_t&)>& progress);

    Connection_t settings_;
    std::vector<XferFile_t> files_;
    std::string folder_;
    std::atomic<bool> cancelled_{false};
    std::mutex lock_;
    HttpFile_t* running_ = nullptr;
};

} // namespace net

#endif
