/*
 * Binary file streams that report failure through failbit. Reading and appending work on the file
 * itself, while other output goes to a temporary that close() commits over the target, so the old
 * content stays until the new is completely written. The destructor closes a good stream but
 * discards it after an error or during exception unwinding. A caller who must know whether the
 * file was stored has to call close() and test the state, as the destructor cannot report it.
 */
#include "bin/BIN_FileStream.h"

#include "pal/PAL_Error.h"
#include "pal/PAL_FileReplace.h"

#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>

namespace bin {

namespace {

// A FIFO or socket where a file is expected makes the open wait for the other end, and a
// character device (/dev/zero, a terminal) may never end or may block: none is a file of ours.
bool IsStreamDevice(const std::string& path)
{
    // stat follows symbolic links, so a link to a FIFO is caught too. A path that does not exist
    // gives false and is left to the open itself.
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 &&
           (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode));
}

} // namespace

basic_ifstream::basic_ifstream()
{
    // The buffer is a member and is built after the stream's bases, so it can be attached only
    // here.
    init(&buffer_);
}

basic_ifstream::basic_ifstream(const std::string& path, std::ios_base::openmode mode)
{
    init(&buffer_);
    open(path, mode);
}

void basic_ifstream::open(const std::string& path, std::ios_base::openmode mode)
{
    // The device test must stand first, since the open itself could block. Success clears the
    // state, so a stream that had reached the end of one file can read the next.
    if (IsStreamDevice(path) ||
        buffer_.open(path, mode | std::ios_base::in | std::ios_base::binary) == nullptr)
        setstate(std::ios_base::failbit);
    else
        clear();
}

void basic_ifstream::close()
{
    // Closing a stream that is not open sets failbit here, whereas basic_ofstream::close ignores
    // it.
    if (buffer_.close() == nullptr) setstate(std::ios_base::failbit);
}

// The count is remembered rather than a flag: a stream created while one exception is already
// unwinding starts at 1 and is still stored, and only a higher count at its end discards it.
basic_ofstream::basic_ofstream() : uncaught_(std::uncaught_exceptions())
{
    init(&buffer_);
}

basic_ofstream::basic_ofstream(const std::string& path, std::ios_base::openmode mode)
    : uncaught_(std::uncaught_exceptions())
{
    init(&buffer_);
    open(path, mode);
}

basic_ofstream::~basic_ofstream()
{
    // With stream exceptions enabled, setstate in close() can throw, and nothing may leave a
    // destructor.
    try {
        if (std::uncaught_exceptions() > uncaught_ || !good())
            discard();
        else
            close();
    } catch (...) {
    }
}

bool basic_ofstream::is_open() const
{
    return replacing_ ? replacing_->is_open() : buffer_.is_open();
}

void basic_ofstream::open(const std::string& path, std::ios_base::openmode mode)
{
    if (is_open()) {
        setstate(std::ios_base::failbit);
        return;
    }
    mode |= std::ios_base::out | std::ios_base::binary;
    // Appending needs the existing content, so it bypasses the temporary and writes in place.
    if ((mode & std::ios_base::app) != 0) {
        if (IsStreamDevice(path) || buffer_.open(path, mode) == nullptr) {
            setstate(std::ios_base::failbit);
            return;
        }
        rdbuf(&buffer_);
        return;
    }
    try {
        auto replacement = std::make_unique<pal::FileReplacement_t>(path, 0666);
        // The buffer writes through its own descriptor of the temporary: it closes that one,
        // the replacement syncs and renames through the other.
        const int fd = ::fcntl(replacement->Fd(), F_DUPFD_CLOEXEC, 0);
        if (fd < 0) pal::ThrowLastError("duplicate the descriptor of " + path);
        replacing_ = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, mode & ~std::ios_base::trunc);
        // Handed over only once the buffer exists; if a step above throws, the local object goes
        // and the members stay as they were.
        replacement_ = std::move(replacement);
    } catch (const pal::SystemError_t&) {
        setstate(std::ios_base::failbit);
        return;
    }
    // Changing the buffer also clears the error state left from earlier use.
    rdbuf(replacing_.get());
}

void basic_ofstream::close()
{
    // Makes the destructor harmless after an explicit close, with no second commit.
    if (!is_open()) return;
    if (!replacing_) {
        const bool written = good() && buffer_.pubsync() == 0;
        if (buffer_.close() == nullptr || !written) setstate(std::ios_base::failbit);
        return;
    }
    // good() brings in earlier failed writes and pubsync flushes the rest. Commit needs both this
    // and a clean close, or a shortened file could replace the complete one.
    const bool written = good() && replacing_->pubsync() == 0;
    const bool closed = replacing_->close() != nullptr;
    bool committed = false;
    if (written && closed) {
        try {
            replacement_->Commit();
            committed = true;
        } catch (const pal::SystemError_t&) {
        }
    }
    replacement_.reset();
    if (!committed) setstate(std::ios_base::failbit);
}

// Leaves the target untouched when a temporary is in use. In append mode, what was written stays
// in the file, and closing the buffer even flushes the remainder.
void basic_ofstream::discard()
{
    if (!is_open()) return;
    if (replacing_) {
        replacing_->close();
        replacement_.reset();
    } else {
        buffer_.close();
    }
}

} // namespace bin
