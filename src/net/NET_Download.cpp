// NET_Download.cpp - downloads into temporary files.
#include "net/NET_Download.h"

#include "net/NET_Utilities.h"

#include "pal/PAL_UniqueFd.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

namespace net {

SmartTempFileList_t::~SmartTempFileList_t() { Clear(); }

std::string SmartTempFileList_t::Create(const std::string& folder, const std::string& prefix, int& fd)
{
    std::string path = folder + "/" + prefix + "XXXXXX";
    fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) throw glo::FileError_t("WIN_SmartTempFileList", 77, folder);
    const std::lock_guard<std::mutex> hold(lock_);
    paths_.push_back(path);
    return path;
}

void SmartTempFileList_t::Release(const std::string& path)
{
    const std::lock_guard<std::mutex> hold(lock_);
    for (auto it = paths_.begin(); it != paths_.end(); ++it)
        if (*it == path) {
            paths_.erase(it);
            return;
        }
}

void SmartTempFileList_t::Remove(const std::string& path)
{
    Release(path);
    ::unlink(path.c_str());
}

void SmartTempFileList_t::Clear()
{
    const std::lock_guard<std::mutex> hold(lock_);
    for (const std::string& path : paths_) ::unlink(path.c_str());
    paths_.clear();
}

std::vector<std::string> SmartTempFileList_t::GetPaths() const
{
    const std::lock_guard<std::mutex> hold(lock_);
    return paths_;
}

std::size_t SmartTempFileList_t::Size() const
{
    const std::lock_guard<std::mutex> hold(lock_);
    return paths_.size();
}

NotEnoughSpace_t::NotEnoughSpace_t(const char* sourceFile, unsigned line, std::string folder)
    : glo::Exception_t(sourceFile, line, "Not enough free space in " + folder, std::string()), folder_(std::move(folder))
{
}

Downloader_t::Downloader_t(const Connection_t& settings, std::vector<XferFile_t> files, std::string folder)
    : settings_(settings), files_(std::move(files)), folder_(std::move(folder))
{
}

std::uint64_t Downloader_t::GetTotalKiB() const noexcept
{
    std::uint64_t total = 0;
    for (const XferFile_t& file : files_) total += file.sizeKiB;
    return total;
}

void Downloader_t::Cancel() noexcept
{
    cancelled_ = true;
    const std::lock_guard<std::mutex> hold(lock_);
    if (running_) running_->Cancel();
}

void Downloader_t::Run(SmartTempFileList_t& list, const std::function<void(const DownloadProgress_t&)>& progress)
{
    DownloadProgress_t done;
    done.totalKiB = GetTotalKiB();
    struct statvfs space{};
    if (::statvfs(folder_.c_str(), &space) != 0) throw glo::FileError_t("NET_Download", __LINE__, folder_);
    if (static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize < done.totalKiB * 1024)
        throw NotEnoughSpace_t("NET_Download", __LINE__, folder_);
    for (const XferFile_t& file : files_) Fetch(file, list, done, progress);
}

namespace {


bool SizeMatches(std::uint64_t bytes, std::uint64_t kib) { return bytes / 1024 == kib || (bytes + 1023) / 1024 == kib; }

} // namespace

void Downloader_t::Fetch(const XferFile_t& file, SmartTempFileList_t& list, DownloadProgress_t& done,
                         const std::function<void(const DownloadProgress_t&)>& progress)
{
    if (cancelled_) throw HttpCommError_t("NET_HttpXferThrd", 417, file.url, kCancelled);
    const CrackedUrl_t parts = CrackUrl(file.url);
    if (!parts.ok || parts.scheme != "https") throw HttpCommError_t("NET_HttpXferThrd", 410, file.url, kBadUrl);
    Connection_t connection(parts.host, parts.port);
    connection.caFile = settings_.caFile;
    connection.userAgent = settings_.userAgent;
    connection.proxyCredentials = settings_.proxyCredentials;
    connection.SetProxyPrompt(settings_.GetProxyPrompt());
    int raw = -1;
    const std::string path = list.Create(folder_, "vcd", raw);
    const pal::UniqueFd_t out(raw);
    BinaryHttpFile_t request(connection, file.url);
    {
        const std::lock_guard<std::mutex> hold(lock_);
        running_ = &request;
    }
    if (cancelled_) request.Cancel();
    const std::uint64_t limit = (static_cast<std::uint64_t>(file.sizeKiB) + 1) * 1024;
    const std::uint64_t startKiB = done.doneKiB;
    std::uint64_t written = 0;
    try {
        request.Download(
            [&](const char* data, std::size_t size) {
                if (written + size > limit) throw HttpCommError_t("NET_HttpXferThrd", __LINE__, file.url, kReplyTooLarge);
                for (std::size_t at = 0; at < size;) {
                    const ssize_t n = ::write(out.Get(), data + at, size - at);
                    if (n < 0 && errno == EINTR) continue;
                    if (n < 0) throw glo::FileError_t("NET_HttpXferThrd", 404, path);
                    at += static_cast<std::size_t>(n);
                }
                written += size;
                const std::uint64_t kib = startKiB + std::min<std::uint64_t>(written / 1024, file.sizeKiB);
                if (kib != done.doneKiB) {
                    done.doneKiB = kib;
                    if (progress) progress(done);
                }
            },
            nullptr);
    } catch (...) {
        const std::lock_guard<std::mutex> hold(lock_);
        running_ = nullptr;
        list.Remove(path);
        throw;
    }
    {
        const std::lock_guard<std::mutex> hold(lock_);
        running_ = nullptr;
    }
    if (file.exactSize && !SizeMatches(written, file.sizeKiB)) {
        list.Remove(path);
        throw HttpCommError_t("NET_HttpXferThrd", __LINE__, file.url, kReplyShort);
    }
    if (::fsync(out.Get()) != 0) {
        list.Remove(path);
        throw glo::FileError_t("NET_HttpXferThrd", 404, path);
    }
    done.doneKiB = startKiB + file.sizeKiB;
    if (progress) progress(done);
}

} // namespace net
