// Copies between files of an image and host files, in pieces of 2048 bytes.
#include "dsk/DSK_Exceptions.h"
#include "dsk/DSK_File.h"
#include "dsk/DSK_FileBuffer.h"
#include "pal/PAL_Error.h"
#include "pal/PAL_File.h"

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace dsk {

namespace {

constexpr std::uint32_t kPiece = 2048;

// A temporary name beside the target, so that the rename stays on one file system.
std::string TemporaryNameFor(const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    return path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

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
        std::uint8_t piece[kPiece];
        while (!source.IsAtEnd()) {
            const std::uint32_t n = std::min(kPiece, source.GetSize() - source.Tell());
            source.Read(piece, n);
            RequireWritable();
            Write(piece, n);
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
    std::uint8_t piece[kPiece];
    for (;;) {
        std::size_t n = 0;
        try {
            n = host.Read(piece, kPiece);
        } catch (const pal::SystemError_t&) {
            // A read error is not the end of the file.
            throw FileError_t(__FILE__, __LINE__, hostPath);
        }
        if (n > 0) Write(piece, static_cast<std::uint32_t>(n));
        if (n < kPiece) break;
    }
    FinishCopy(position_);
}

void File_t::ExportTo(const std::string& hostPath)
{
    RequireOpen();
    const std::string temporary = TemporaryNameFor(hostPath);
    pal::File_t host;
    try {
        host = pal::File_t(temporary, pal::kAccessWrite, pal::Disposition_t::CreateNew, pal::kShareNone);
    } catch (const pal::SystemError_t&) {
        throw FileError_t(__FILE__, __LINE__, hostPath);
    }
    try {
        SeekAbsolute(0);
        std::uint8_t piece[kPiece];
        while (!IsAtEnd()) {
            const std::uint32_t n = std::min(kPiece, GetSize() - position_);
            Read(piece, n);
            try {
                host.Write(piece, n);
            } catch (const pal::SystemError_t&) {
                throw FileError_t(__FILE__, __LINE__, hostPath);
            }
        }
        try {
            host.Flush();
            host.Close();
        } catch (const pal::SystemError_t&) {
            throw FileError_t(__FILE__, __LINE__, hostPath);
        }
        if (std::rename(temporary.c_str(), hostPath.c_str()) != 0) throw FileError_t(__FILE__, __LINE__, hostPath);
    } catch (...) {
        try {
            host.Close();
        } catch (...) {
        }
        std::remove(temporary.c_str());
        throw;
    }
}

} // namespace dsk
