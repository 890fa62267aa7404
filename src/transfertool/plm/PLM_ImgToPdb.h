#ifndef PLM_IMGTOPDB_H
#define PLM_IMGTOPDB_H
// PLM_ImgToPdb.h - a device map image wrapped as a Palm OS record database ("VMAPSUPP", type
// "data", creator "VLMR"), so that the handheld takes the whole image into its memory at the
// next HotSync: one record of 6 bytes giving the image's size, then the image unchanged in
// records of 32768 bytes.

#include <cstdint>
#include <string>

namespace plm {

constexpr std::uint32_t kPdbRecordBytes = 32768;
// The record count is 16 bits wide: 65534 data records behind record 0.
constexpr std::uint64_t kPdbMaxImageBytes = 65534ull * kPdbRecordBytes;

// The record count of an image of imageBytes (record 0 and the data records).
std::uint64_t PdbRecordCount(std::uint64_t imageBytes);

// Writes outputPath (made anew: an old file there is removed first, a link is never followed)
// from the image at imagePath. Throws glo::OutOfRange_t for an image above kPdbMaxImageBytes
// (the output then holds the header only) and glo::FileError_t when the image cannot be read or
// the output cannot be written; the caller removes the output in every case. now1970 is the time
// stamped into the header, in seconds since 1970 (0: the current time).
void ImageToPdb(const std::string& imagePath, const std::string& outputPath, std::int64_t now1970 = 0);

} // namespace plm

#endif
