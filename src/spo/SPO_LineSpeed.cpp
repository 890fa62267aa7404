// SPO_LineSpeed.cpp - any speed on a serial line: termios2 with BOTHER, so that rates without a
// termios constant (14400) are set exactly. Kept apart from <termios.h>, whose struct termios
// the kernel's headers define again.

#include "spo/SPO_LineSpeed.h"

#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

namespace spo {

int SetLineSpeed(int fd, std::uint32_t bitsPerSecond)
{
    struct termios2 line {};
    if (ioctl(fd, TCGETS2, &line) != 0) return errno;
    line.c_cflag &= ~static_cast<tcflag_t>(CBAUD);
    line.c_cflag |= BOTHER;
    line.c_ispeed = bitsPerSecond;
    line.c_ospeed = bitsPerSecond;
    if (ioctl(fd, TCSETS2, &line) != 0) return errno;
    return 0;
}

std::uint32_t GetLineSpeed(int fd)
{
    struct termios2 line {};
    if (ioctl(fd, TCGETS2, &line) != 0) return 0;
    return line.c_ospeed;
}

} // namespace spo
