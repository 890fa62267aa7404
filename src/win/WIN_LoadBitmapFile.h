#ifndef WIN_LOADBITMAPFILE_H
#define WIN_LOADBITMAPFILE_H
// WIN_LoadBitmapFile.h - reads a bitmap (.bmp) file into its bitmap information and its pixels.
//
//   offset 0   "BM"
//   offset 2   u32 file size
//   offset 6   u32 reserved
//   offset 10  u32 offset of the pixel data
//   offset 14  bitmap information: header (its u32 size first) and colour table, up to the pixels

#include <cstdint>
#include <string>
#include <vector>

namespace win {

// info receives the bytes from offset 14 to the pixel data, pixels the bytes from there to the
// header's file size. The header's fields are checked against the real file before they size
// anything: a short, malformed or inconsistent file throws glo::FileError_t naming the path.
void LoadBitmapFile(const std::string& path, std::vector<std::uint8_t>& info,
                    std::vector<std::uint8_t>& pixels);

} // namespace win

#endif
