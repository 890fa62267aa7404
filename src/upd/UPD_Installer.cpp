// UPD_Installer.cpp - checking and starting the installer.
#include "upd/UPD_Installer.h"

#include "pal/PAL_Error.h"
#include "pal/PAL_Folders.h"
#include "pal/PAL_PrivateFolder.h"
#include "pal/PAL_UniqueFd.h"
#include "win/WIN_AppMetaData.h"

#include <openssl/evp.h>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <thread>

extern char** environ;

#ifndef VELMOR_UPDATE_PUBLIC_KEY
#define VELMOR_UPDATE_PUBLIC_KEY ""
#endif

namespace upd {

UpdaterException_t::UpdaterException_t(const char* sourceFile, unsigned line, std::string message)
    : glo::Exception_t(sourceFile, line, std::move(message), std::string())
{
}
UserDeclinedUpdateException_t::UserDeclinedUpdateException_t(const char* f, unsigned l)
    : UpdaterException_t(f, l, "User declined update")
{
}
UpdateNotDownloadedException_t::UpdateNotDownloadedException_t(const char* f, unsigned l)
    : UpdaterException_t(f, l, "Update Download Not Completed")
{
}
UpdateAvailabilityUnknownException_t::UpdateAvailabilityUnknownException_t(const char* f, unsigned l)
    : UpdaterException_t(f, l, "Update availability could not be determined")
{
}
UpdateRefusedException_t::UpdateRefusedException_t(const char* f, unsigned l, std::string why)
    : UpdaterException_t(f, l, std::move(why))
{
}
UpdateFailure_t::UpdateFailure_t(const char* f, unsigned l) : win::Error_t(f, l) {}

std::optional<PublicKey_t> ParsePublicKey(const std::string& hex)
{
    if (hex.size() != 64) return std::nullopt;
    PublicKey_t key{};
    for (std::size_t i = 0; i < 32; ++i) {
        unsigned value = 0;
        for (int j = 0; j < 2; ++j) {
            const char c = hex[2 * i + static_cast<std::size_t>(j)];
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0) return std::nullopt;
            value = value * 16 + static_cast<unsigned>(digit);
        }
        key[i] = static_cast<unsigned char>(value);
    }
    return key;
}

std::optional<PublicKey_t> ReleaseKey() { return ParsePublicKey(VELMOR_UPDATE_PUBLIC_KEY); }

bool VerifySignature(const unsigned char* data, std::size_t size, const std::string& signature, const PublicKey_t& key)
{
    if (signature.size() != 64) return false;
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> publicKey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()), &EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!publicKey || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(), data,
                            size) == 1;
}

std::string SignedUpdateText(const std::string& product, const std::string& version, const std::string& sha256)
{
    return "Velmor update\nproduct=" + product + "\nversion=" + version + "\nsha256=" + sha256 + "\n";
}

namespace {

// SHA-256 of the bytes in lower-case hexadecimal; empty when it cannot be made.
std::string Sha256Hex(const unsigned char* data, std::size_t size)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data, size, digest, &length, EVP_sha256(), nullptr) != 1) return {};
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 15];
    }
    return hex;
}

} // namespace

std::string GetInstallerFolder()
{
    try {
        return pal::EnsurePrivateFolder(pal::UserDataFolder(), "VELMOR/" + win::GetAppMetaData().GetProductName() + "/Updates");
    } catch (const pal::SystemError_t& e) {
        errno = e.Code();
        throw UpdateFailure_t("UPD_Utilities", 42);
    }
}

std::string GetInstallerPath() { return GetInstallerFolder() + "/" + win::GetAppMetaData().GetProductName() + "-installer"; }

void DeleteOldInstaller(const std::string& path)
{
    ::unlink(path.c_str());
    ::unlink((path + ".sig").c_str());
}

void DeleteOldInstaller()
{
    // Where the folder was never made nothing was left; it is not made for this (a data folder
    // that cannot be written would only bring an error about an installer that never was).
    const std::string unmade = pal::UserDataFolder() + "VELMOR/" + win::GetAppMetaData().GetProductName() + "/Updates";
    struct stat status {};
    if (::lstat(unmade.c_str(), &status) != 0 && errno == ENOENT) return;
    DeleteOldInstaller(GetInstallerPath());
    // What a download cut short by a kill or a crash left: its temporary files ("vcd" and six
    // letters), in this folder that only the program writes to.
    const std::string folder = GetInstallerFolder();
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() == 9 && name.compare(0, 3, "vcd") == 0) ::unlinkat(::dirfd(dir), name.c_str(), 0);
        }
        ::closedir(dir);
    }
}

std::pair<std::string, std::string> PlaceDownload(const std::string& installer, const std::string& signature,
                                                  const std::string& target)
{
    DeleteOldInstaller(target);
    const std::string signatureTarget = target + ".sig";
    // No replace: whatever stands there now was not deleted and is not ours to overwrite.
    if (::renameat2(AT_FDCWD, installer.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0 ||
        ::renameat2(AT_FDCWD, signature.c_str(), AT_FDCWD, signatureTarget.c_str(), RENAME_NOREPLACE) != 0)
        throw UpdateFailure_t("UPD_SoftwareUpdatesDialog", 145);
    return {target, signatureTarget};
}

namespace {


[[noreturn]] void Refuse(const std::string& path, const char* why)
{
    // Neither the refused file nor its signature stays behind.
    ::unlink(path.c_str());
    ::unlink((path + ".sig").c_str());
    throw UpdateRefusedException_t("UPD_Installer", __LINE__, why);
}

bool SizeMatches(std::uint64_t bytes, std::uint64_t kib) { return bytes / 1024 == kib || (bytes + 1023) / 1024 == kib; }

// Starts the file of fd with "restart"; the child's id, or -1 with errno.
int StartFrom(int fd, const std::string& name)
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        // Only calls that are safe after a fork in a program with threads.
        ::close(report[0]);
        ::fcntl(fd, F_SETFD, 0);  // a script's interpreter opens it through /proc/self/fd
        char* const arguments[] = {const_cast<char*>(name.c_str()), const_cast<char*>("restart"), nullptr};
        ::fexecve(fd, arguments, environ);
        const int code = errno;
        (void)!::write(report[1], &code, sizeof code);
        ::_exit(127);
    }
    ::close(report[1]);
    if (child < 0) {
        ::close(report[0]);
        return -1;
    }
    int code = 0;
    ssize_t n;
    while ((n = ::read(report[0], &code, sizeof code)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (n == static_cast<ssize_t>(sizeof code)) {
        ::waitpid(child, nullptr, 0);
        errno = code;
        return -1;
    }
    // The installer runs on; its end is collected so that it leaves no zombie.
    std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
    return child;
}

} // namespace

int VerifyAndLaunch(const std::string& path, std::uint64_t sizeKiB, const std::string& product, const std::string& version,
                    const std::string& signature, const PublicKey_t& key)
{
    const pal::UniqueFd_t file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    // A link (never followed) goes as any refused file does: the link, not what it names.
    if (file.Get() < 0) Refuse(path, "the installer cannot be opened");
    struct stat info{};
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        Refuse(path, "the installer is not a file of this user");
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size == 0) Refuse(path, "the installer is empty");
    if (size > kMaxInstallerBytes) Refuse(path, "the installer is larger than any installer is");
    if (!SizeMatches(size, sizeKiB)) Refuse(path, "the installer does not have the size the server announced");
    bool good = false;
    if (size > 0) {
        void* bytes = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.Get(), 0);
        if (bytes == MAP_FAILED) Refuse(path, "the installer cannot be read");
        const std::string digest = Sha256Hex(static_cast<const unsigned char*>(bytes), size);
        const std::string text = SignedUpdateText(product, version, digest);
        good = !digest.empty() && VerifySignature(reinterpret_cast<const unsigned char*>(text.data()), text.size(), signature, key);
        ::munmap(bytes, size);
    }
    if (!good) Refuse(path, "the installer's signature is not the release key's for this product and version");
    if (::fchmod(file.Get(), 0700) != 0) throw UpdaterException_t("UPD_Installer", __LINE__, "the installer cannot be made executable");
    const int child = StartFrom(file.Get(), path);
    if (child < 0) throw UpdaterException_t("UPD_Updater", 108);
    return child;
}

} // namespace upd
