#ifndef PAL_UNIQUEFD_H
#define PAL_UNIQUEFD_H
// PAL_UniqueFd.h - a file descriptor closed when its holder goes.

#include <unistd.h>

namespace pal {

class UniqueFd_t {
public:
    explicit UniqueFd_t(int fd = -1) noexcept : fd_(fd) {}
    ~UniqueFd_t()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    UniqueFd_t(const UniqueFd_t&) = delete;
    UniqueFd_t& operator=(const UniqueFd_t&) = delete;
    int Get() const noexcept { return fd_; }

private:
    int fd_;
};

} // namespace pal

#endif
