#ifndef DSK_FILE_H
#define DSK_FILE_H
// DSK_File.h - an open file inside a map image: reading, writing, seeking, a view of the bytes
// at the position, and copies between image files and host files.

#include "glo/GLO_NonCopyable.h"
#include "glo/GLO_Optional.h"
#include "glo/GLO_SmartPtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dsk {

class Directory_t;
class FileBuffer_t;

class FileIntf_t : public glo::RefCounter_t {
public:
    // Needs the file's state, not an open handle.
    virtual std::uint32_t GetSize() const = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    virtual void Read(std::uint8_t* bytes, std::uint32_t count) = 0;
    virtual void Write(const std::uint8_t* bytes, std::uint32_t count) = 0;
    virtual std::uint32_t Tell() const = 0;
    virtual void SeekRelative(std::int32_t offset) = 0;
    virtual void SeekAbsolute(std::uint32_t position) = 0;
    // A view of the bytes from the position on without copying; returns how many there are
    // (0 with a null pointer when there is none). count, when given, receives the offset of the
    // position in the view plus 1. Throws nothing but dsk::MediaUnavailable_t.
    virtual std::uint32_t Peek(const std::uint8_t** bytes, std::uint32_t* count = nullptr) = 0;
};

using FilePtr_t = glo::SmartPtr_t<FileIntf_t>;

class File_t : public FileIntf_t, private glo::NonCopyable_t {
public:
    enum Mode_t : int {
        kRead = 0,
        kWrite = 1,    // from position 0
        kAppend = 2,   // from the end
    };

    File_t() = default;
    // Refers to the state without opening it (its name and size can be read).
    explicit File_t(FileBuffer_t& state);
    // Opens the state.
    File_t(FileBuffer_t& state, int mode);
    // Finds the file in the directory; a missing one is dsk::FileNotFound_t for reading and
    // created for writing. Opening for writing never shortens a file.
    File_t(const std::string& name, Directory_t& directory, int mode);
    // Closes, swallowing every failure: call Close to learn of them.
    ~File_t() noexcept override;

    std::uint32_t GetSize() const override;
    bool IsOpen() const override { return open_; }
    // The last close of a changed file writes its directory back and throws what that throws.
    void Close() override;
    void Read(std::uint8_t* bytes, std::uint32_t count) override;
    void Write(const std::uint8_t* bytes, std::uint32_t count) override;
    std::uint32_t Tell() const override;
    void SeekRelative(std::int32_t offset) override;
    void SeekAbsolute(std::uint32_t position) override;
    std::uint32_t Peek(const std::uint8_t** bytes, std::uint32_t* count = nullptr) override;

    const std::string& GetName() const;
    bool IsReadOnly() const;
    bool IsDirectory() const;
    bool IsAtEnd() const;
    // Cuts the file at the position.
    void TruncateHere();
    FileBuffer_t* GetState() const { return state_; }

    // Copies the whole source into this file from position 0; afterwards this file holds exactly
    // the source's bytes. A closed source is opened for reading and closed again.
    void CopyFrom(File_t& source);
    // Copies a host file into this file from position 0, the same way.
    void ImportFrom(const std::string& hostPath);
    // Writes this file to a host file, through a temporary file renamed into place.
    void ExportTo(const std::string& hostPath);
    void SaveAs(const std::string& hostPath) { ExportTo(hostPath); }

private:
    void Open(FileBuffer_t& state, int mode);
    FileBuffer_t& State() const;
    void RequireOpen() const;
    void RequireWritable() const;
    // Writes the piece at the position and cuts off what an older, longer content left.
    void FinishCopy(std::uint32_t length);

    FileBuffer_t* state_ = nullptr;
    std::uint32_t position_ = 0;
    int mode_ = kRead;
    bool open_ = false;
    glo::Optional_t<std::uint32_t> windowStart_;
    std::vector<std::uint8_t> window_;
};

} // namespace dsk

#endif
