#ifndef MPL_FILEMEDIA_H
#define MPL_FILEMEDIA_H
// MPL_FileMedia.h - a medium over a host file. Read-only media open an existing file with shared
// reading; writable ones open or create it for reading and writing, for this opener alone. A
// medium given a prompter asks for a removable medium that went away (dsk/DSK_MediaResolver.h).

#include "dsk/DSK_Media.h"
#include "dsk/DSK_MediaResolver.h"
#include "glo/GLO_NonCopyable.h"
#include "glo/GLO_SmartPtr.h"
#include "pal/PAL_File.h"

#include <cstdint>
#include <memory>
#include <string>

namespace thr {
class Event_t;
}

namespace mpl {

class FileMedia_t : public dsk::Media_t, public glo::RefCounter_t, private glo::NonCopyable_t {
public:
    // A missing file, or one that cannot be opened, throws dsk::FileNotFound_t with the path.
    // Read, Write and Seek throw glo::Terminate_t once terminate (when given) is set.
    FileMedia_t(const std::string& path, bool readOnly, const thr::Event_t* terminate = nullptr);
    // A failed read, or a read-only open that fails, on a removable or optical drive asks
    // prompter (null or an empty text: never) with promptText and the drive's root path, then
    // opens the file and reads again; on other drives it throws dsk::FileNotFound_t. The
    // prompter's dsk::MediaUnavailable_t passes unchanged.
    FileMedia_t(const std::string& path, bool readOnly, const std::string& promptText, dsk::MediaPrompterIntf_t* prompter,
                const thr::Event_t* terminate = nullptr);
    ~FileMedia_t() noexcept override = default;

    std::uint32_t GetSize() override;
    // Throws win::Error_t when the write fails (a full disk, a medium gone).
    void Write(const std::uint8_t* bytes, std::uint32_t count) override;
    // The size is known from the open (and each reopen), and a seek only sets the position:
    // of the three only a read touches the file.
    std::uint32_t Read(std::uint8_t* bytes, std::uint32_t count) override;
    void Seek(std::uint32_t position) override;
    const std::string& GetName() const override { return path_; }
    bool IsReadOnly() const override { return readOnly_; }

    // Forces the written bytes to the device; win::Error_t on failure.
    void Flush();

private:
    void CheckTerminate() const;
    void Open(pal::Disposition_t disposition);

    std::string path_;
    bool readOnly_;
    const thr::Event_t* terminate_;
    pal::File_t file_;
    std::unique_ptr<dsk::MediaResolver_t> resolver_;
    std::uint64_t position_ = 0;
    std::uint64_t size_ = 0;
};

using FileMediaPtr_t = glo::SmartPtr_t<FileMedia_t>;

} // namespace mpl

#endif
