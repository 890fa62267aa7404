#ifndef DSK_MEDIA_H
#define DSK_MEDIA_H
// DSK_Media.h - the medium a map image lives on: sequential reads and writes at a position,
// its size and name; and the interface that asks the user for a missing removable medium.

#include <cstdint>
#include <string>

namespace dsk {

// Positions and sizes are 32-bit: an image is at most 4 GiB. Any operation may throw; the
// file layer lets every failure of the medium pass unchanged.
class Media_t {
public:
    virtual ~Media_t() = default;

    virtual std::uint32_t GetSize() = 0;
    // Writes all count bytes at the position and advances it.
    virtual void Write(const std::uint8_t* bytes, std::uint32_t count) = 0;
    // Reads up to count bytes at the position; fewer only at the end of the medium.
    virtual std::uint32_t Read(std::uint8_t* bytes, std::uint32_t count) = 0;
    virtual void Seek(std::uint32_t position) = 0;
    virtual const std::string& GetName() const = 0;
    virtual bool IsReadOnly() const = 0;
};

class MediaPrompterIntf_t {
public:
    virtual ~MediaPrompterIntf_t() = default;
    // Asks for the medium; returns the button pressed, kPromptCancel when the user refuses.
    virtual int Prompt(const std::string& text, const std::string& mediaName) = 0;
    // Whether the user can be asked from the calling thread now; when not, the medium fails as
    // one without a prompter does.
    virtual bool CanPrompt() const { return true; }
    // Whether the owner of the calling thread has stopped it (a worker whose dialog was
    // cancelled): a medium waiting to be put back then ends as its terminate event ends it.
    virtual bool Stopped() const { return false; }
};

constexpr int kPromptOk = 1;
constexpr int kPromptCancel = 2;

} // namespace dsk

#endif
