// Random sessions of writes against a plain model of the files: after every session the image,
// reopened, holds exactly the model's bytes, and the checksum byte kept the image's byte sum.
#include "dsk/DSK_Directory.h"
#include "dsk/DSK_Disk.h"
#include "dsk/DSK_File.h"
#include "dsk/DSK_FileBuffer.h"
#include "support/SUP_ImageBuilder.h"
#include "support/SUP_ImageMedia.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// XORs the mask out of each byte and adds the results modulo 256, so bytes 0xFF and 0x02 under
// mask 0 give 0x01. The test takes this sum before and after a session and expects no change.
std::uint8_t ModelUnmaskedSum(const std::string& image, std::uint8_t mask)
{
    std::uint8_t sum = 0;
    for (char c : image) sum = static_cast<std::uint8_t>(sum + (static_cast<std::uint8_t>(c) ^ mask));
    return sum;
}

TEST(DskModel, RandomSessionsKeepEveryByte)
{
    for (std::uint8_t mask : {0, 0xA7}) {
        for (int exponent : {0, 2}) {
            support::ImageOptions_t options;
            options.mask = mask;
            options.blockExponent = exponent;
            options.spareRecords = 12;
            // Both exponents get the same room: 600 blocks of 512 bytes or 150 of 2048, 307200
            // bytes either way. Model and image grow over all six sessions, so more steps or
            // larger pieces need more blocks here.
            options.spareBlocks = 600 >> exponent;
            std::string image = support::BuildImage({}, options);
            std::map<std::string, std::string> model;
            // The seed depends on the combination alone, so a failing one can be run again with
            // the same draws.
            std::mt19937 random(static_cast<unsigned>(mask + exponent));

            for (int session = 0; session < 6; ++session) {
                support::MemoryMedia_t media(image);
                {
                    // A small cache, so that blocks leave and come back within a session.
                    dsk::Disk_t disk(media, 2);
                    dsk::Directory_t& root = disk.GetPartition(0).GetRootDirectory();
                    for (int step = 0; step < 25; ++step) {
                        const std::string name = "F" + std::to_string(random() % 6) + ".DAT";
                        std::string& bytes = model[name];
                        const int mode = random() % 2 ? dsk::File_t::kWrite : dsk::File_t::kAppend;
                        dsk::File_t file(name, root, mode);
                        // Appends start at the end. An empty file also starts at 0, which keeps
                        // the modulo away from a zero size.
                        const std::uint32_t at = mode == dsk::File_t::kAppend || bytes.empty()
                                                     ? static_cast<std::uint32_t>(bytes.size())
                                                     : static_cast<std::uint32_t>(random() % bytes.size());
                        const std::string piece = support::PatternBytes(1 + random() % 3000, random());
                        file.SeekAbsolute(at);
                        file.Write(reinterpret_cast<const std::uint8_t*>(piece.data()), static_cast<std::uint32_t>(piece.size()));
                        // Opening with kWrite keeps the old content, so the model grows but does
                        // not shrink: 50 bytes at 80 turn 100 bytes into 130, while a 200-byte
                        // file keeps its tail from 130 on.
                        if (bytes.size() < at + piece.size()) bytes.resize(at + piece.size());
                        bytes.replace(at, piece.size(), piece);
                        file.Close();
                    }
                    disk.Close();
                }
                // image still holds the state from before the session; it is replaced only after
                // this comparison.
                EXPECT_EQ(ModelUnmaskedSum(media.Bytes(), mask), ModelUnmaskedSum(image, mask)) << "session " << session;
                image = media.Bytes();

                support::MemoryMedia_t check(image, true);
                dsk::Disk_t disk(check, 3);
                dsk::Directory_t& root = disk.GetPartition(0).GetRootDirectory();
                for (const auto& [name, bytes] : model) {
                    dsk::File_t file(name, root, dsk::File_t::kRead);
                    std::string stored(file.GetSize(), '\0');
                    file.Read(reinterpret_cast<std::uint8_t*>(&stored[0]), file.GetSize());
                    // Stops at the first difference, because later sessions would build on the
                    // wrong image.
                    ASSERT_EQ(stored, bytes) << name << " mask " << int(mask) << " session " << session;
                }
            }
        }
    }
}

} // namespace
