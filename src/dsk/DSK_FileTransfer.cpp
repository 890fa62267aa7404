// Copies between files of an image and host files, in pieces of at most 256 KiB: memory stays
// the same whatever the size of the file, and a map image's files move in few large reads and
// writes of the media rather than one per 2048 bytes.
#include "dsk/DSK_Exceptions.h"
#include "dsk/DSK_File.h"
#include "dsk/DSK_FileBuffer.h"
#include "pal/PAL_Error.h"
#include "pal/PAL_File.h"
#include "pal/PAL_FileReplace.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace dsk {

namespace {

constexpr std::uint32_t kPiece = 256u << 10;

} // namespace

void File_t::FinishCopy(std::uint32_t length)
{
    // A destination that held a longer file keeps nothing of it.
    if (state_->GetSize() > length) state_->Truncate(length);
}

void File_t::CopyFrom(File_t& source)
{
    RequireWritable();
    bool opened = false;
    if (!source.IsOpen()) {
        source.Open(source.State(), kRead);
        opened = true;
    }
    try {
        source.SeekAbsolute(0);
        SeekAbsolute(0);
        std::vector<std::uint8_t> piece(std::min(kPiece, source.GetSize()));
        while (!source.IsAtEnd()) {
            const std::uint32_t n = std::min(kPiece, source.GetSize() - source.Tell());
            source.Read(piece.data(), n);
            RequireWritable();
            Write(piece.data(), n);
        }
        FinishCopy(position_);
    } catch (...) {
        if (opened) {
            try {
                source.Close();
            } catch (...) {
            }
        }
        throw;
    }
    if (opened) source.Close();
}

void File_t::ImportFrom(const std::string& hostPath)
{
    RequireWritable();
    pal::File_t host;
    try {
        host = pal::File_t(hostPath, pal::kAccessRead, pal::Disposition_t::OpenExisting, pal::kShareRead);
    } catch (const pal::SystemError_t&) {
        throw FileError_t(__FILE__, __LINE__, hostPath);
    }
    SeekAbsolute(0);
    std::vector<std::uint8_t> piece(kPiece);
    for (;;) {
        std::size_t n = 0;
        try {
            n = host.Read(piece.data(), kPiece);
        } catch (const pal::SystemError_t&) {
            // A read error is not the end of the file.
            throw FileError_t(__FILE__, __LINE__, hostPath);
        }
        if (n > 0) Write(piece.data(), static_cast<std::uint32_t>(n));
        if (n < kPiece) break;
    }
    FinishCopy(position_);
}

void File_t::ExportTo(const std::string& hostPath)
{
    RequireOpen();
    // A new host file is readable by others as any saved file is; a replaced one keeps its mode.
    std::unique_ptr<pal::FileReplacement_t> host;
    try {
        host = std::make_unique<pal::FileReplacement_t>(hostPath, 0666);
    } catch (const pal::SystemError_t&) {
        throw FileError_t(__FILE__, __LINE__, hostPath);
    }
    SeekAbsolute(0);
    std::vector<std::uint8_t> piece(std::min(kPiece, GetSize()));
    while (!IsAtEnd()) {
        const std::uint32_t n = std::min(kPiece, GetSize() - position_);
        Read(piece.data(), n);
        try {
            host->Write(piece.data(), n);
        } catch (const pal::SystemError_t&) {
            throw FileError_t(__FILE__, __LINE__, hostPath);
        }
    }
    try {
        host->Commit();
    } catch (const pal::SystemError_t&) {
        throw FileError_t(__FILE__, __LINE__, hostPath);
    }
}

} // namespace dsk
