#ifndef UPD_INSTALLER_H
#define UPD_INSTALLER_H
// UPD_Installer.h - the downloaded installer: its place (a private folder of the program), its
// checks (the size the server announced and a detached Ed25519 signature by the release key)
// and its start. The file that is started is the very file that was checked: it is opened once,
// checked through that descriptor and started from it (fexecve) with the one argument
// "restart", never through a shell.

#include "glo/GLO_Exception.h"
#include "win/WIN_Exception.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace upd {

using PublicKey_t = std::array<unsigned char, 32>;

// The outcomes on which the update command ends quietly (after the message, if any, the step
// showed). Thrown itself when the installer could not be started.
class UpdaterException_t : public glo::Exception_t {
public:
    UpdaterException_t(const char* sourceFile, unsigned line, std::string message = {});
};
class UserDeclinedUpdateException_t : public UpdaterException_t {
public:
    UserDeclinedUpdateException_t(const char* sourceFile, unsigned line);
};
class UpdateNotDownloadedException_t : public UpdaterException_t {
public:
    UpdateNotDownloadedException_t(const char* sourceFile, unsigned line);
};
class UpdateAvailabilityUnknownException_t : public UpdaterException_t {
public:
    UpdateAvailabilityUnknownException_t(const char* sourceFile, unsigned line);
};
// The download failed its checks; the file was deleted.
class UpdateRefusedException_t : public UpdaterException_t {
public:
    UpdateRefusedException_t(const char* sourceFile, unsigned line, std::string why);
};
// The installer's folder or the move into it failed (errno).
class UpdateFailure_t : public win::Error_t {
public:
    UpdateFailure_t(const char* sourceFile, unsigned line);
};

// The key built into the program (the build setting VELMOR_UPDATE_PUBLIC_KEY, 64 hexadecimal
// digits); none in a build without one, which installs no update.
std::optional<PublicKey_t> ReleaseKey();
// 64 hexadecimal digits as a key; none otherwise.
std::optional<PublicKey_t> ParsePublicKey(const std::string& hex);
// Whether signature (64 bytes) is the key's Ed25519 signature of the bytes.
bool VerifySignature(const unsigned char* data, std::size_t size, const std::string& signature, const PublicKey_t& key);

// What an update's signature covers: the product, the version offered and the installer's
// SHA-256 (64 lower-case hexadecimal digits), as this text:
//   "Velmor update\nproduct=<product>\nversion=<a.b.c.d>\nsha256=<digest>\n"
// An installer signed for another product or version (an older one offered as new) fails.
std::string SignedUpdateText(const std::string& product, const std::string& version, const std::string& sha256);

// $XDG_DATA_HOME/VELMOR/<product>/Updates (made private) and the installer in it.
std::string GetInstallerFolder();
std::string GetInstallerPath();
// At the start: deletes a left-over installer and its signature, and the temporary files of a
// download that was cut short; errors are ignored.
void DeleteOldInstaller();
void DeleteOldInstaller(const std::string& path);

// The installer and its signature as the download left them (in this order) moved to the
// installer's place, the left-over ones deleted first; UpdateFailure_t when a move fails.
// Returns the two new paths.
std::pair<std::string, std::string> PlaceDownload(const std::string& installer, const std::string& signature,
                                                  const std::string& target);

// Opens the installer at path (a plain file of this user, no link), checks it against the size
// in KiB (the whole KiB count must match, rounded either way) and the signature of the update
// (SignedUpdateText of product, version and the file), makes it executable and starts it with
// "restart"; returns the child's process id. A file that fails a check is deleted with its
// signature: UpdateRefusedException_t. A start that fails: UpdaterException_t.
int VerifyAndLaunch(const std::string& path, std::uint64_t sizeKiB, const std::string& product, const std::string& version,
                    const std::string& signature, const PublicKey_t& key);

// No installer is larger: a bigger file is refused before it is read.
constexpr std::uint64_t kMaxInstallerBytes = 1ull << 30;

} // namespace upd

#endif
