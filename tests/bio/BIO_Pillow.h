#ifndef BIO_PILLOW_H
#define BIO_PILLOW_H
// Reading our bitmaps and pictures with Pillow: the bitmap written as a BMP file (or a picture
// file as it is) and Pillow's pixels back as text, one line per row from the top, each pixel
// "r,g,b".

#include "transfertool/bio/BIO_Screen.h"

#include "support/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace biotest {

inline bool HavePillow()
{
    return std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") == 0;
}

// The pixels of an image file as Pillow reads them.
inline std::vector<std::vector<std::string>> ReadFileWithPillow(const std::string& image, const support::TempDir_t& dir)
{
    const std::string script = dir / "read.py", text = dir / "pixels.txt";
    std::ofstream(script) << "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB')\n"
                             "w, h = im.size\nwith open(sys.argv[2], 'w') as out:\n"
                             "    for y in range(h):\n"
                             "        out.write(' '.join('%d,%d,%d' % im.getpixel((x, y)) for x in range(w)) + '\\n')\n";
    std::vector<std::vector<std::string>> rows;
    if (std::system(("/usr/bin/python3 " + script + " " + image + " " + text).c_str()) != 0) return rows;
    std::ifstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        rows.emplace_back();
        for (std::string w; words >> w;) rows.back().push_back(w);
    }
    return rows;
}

inline std::vector<std::vector<std::string>> ReadWithPillow(const bio::Bitmap_t& bitmap, const support::TempDir_t& dir)
{
    const std::string bmp = dir / "picture.bmp";
    std::vector<std::uint8_t> file{'B', 'M'};
    const auto put = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put(static_cast<std::uint32_t>(14 + bitmap.info.size() + bitmap.pixels.size()));
    put(0);
    put(static_cast<std::uint32_t>(14 + bitmap.info.size()));
    file.insert(file.end(), bitmap.info.begin(), bitmap.info.end());
    file.insert(file.end(), bitmap.pixels.begin(), bitmap.pixels.end());
    std::ofstream(bmp, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return ReadFileWithPillow(bmp, dir);
}

} // namespace biotest

#endif
