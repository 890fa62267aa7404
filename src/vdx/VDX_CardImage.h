#ifndef VDX_CARDIMAGE_H
#define VDX_CARDIMAGE_H
// VDX_CardImage.h - the device map image on a removable drive: "vmapsupp.img" in the folder
// "velmor" at the drive's root (both matched without case, as a FAT card may hold them in any
// case). A new image is copied under a temporary name beside the old one and renamed over it,
// so that a failed, cancelled or killed copy leaves the old image whole.

#include "glo/GLO_Exception.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vdx {

// A drive that cannot take or give the image; the message says why, with the path.
class DriveError_t : public glo::Exception_t {
public:
    DriveError_t(const char* sourceFile, unsigned line, std::string message);
};

// Not enough room on the drive for the image (the caller shows the space message).
class DriveFull_t : public DriveError_t {
public:
    DriveFull_t(const char* sourceFile, unsigned line, std::uint64_t needed, std::uint64_t available);
    std::uint64_t Needed() const noexcept { return needed_; }
    std::uint64_t Available() const noexcept { return available_; }

private:
    std::uint64_t needed_, available_;
};

constexpr const char* kImageFolder = "velmor";
constexpr const char* kImageName = "vmapsupp.img";

// The image folder of the drive mounted at mountPoint: a real folder on the drive's own file
// system (never a link, nor another file system mounted there). Without create, "" when the
// drive has none; with it, the folder is made.
std::string ImageFolder(const std::string& mountPoint, bool create);
// The image on the drive, "" when there is none.
std::string FindImage(const std::string& mountPoint);

// Bytes free for the user on the file system that holds path.
std::uint64_t FreeSpace(const std::string& path);
// What FreeSpace answers instead of the file system (tests of full drives and staging folders);
// an empty probe gives the file system's figure back.
using FreeSpaceProbe_t = std::function<std::uint64_t(const std::string& path)>;
void SetFreeSpaceProbe(FreeSpaceProbe_t probe);
// A 64-bit size for a 32-bit figure: held at the largest value, never cut.
std::uint32_t ClampToUint32(std::uint64_t value);

// Called after each piece with the bytes copied and the total; false cancels the copy.
using CopyProgress_t = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// Puts the staged image on the drive. The old image stays until the new one is complete; only
// when the drive has no room for both is the old one removed first. A cancel removes the
// partial copy and throws glo::Terminate_t; read, write and space failures throw DriveError_t.
void CopyImageToDrive(const std::string& stagedImage, const std::string& mountPoint, const CopyProgress_t& progress,
                      std::size_t pieceBytes = 1u << 20);

} // namespace vdx

#endif
