#ifndef FUZZ_SUPPORT_FUZZ_SCRATCH_H
#define FUZZ_SUPPORT_FUZZ_SCRATCH_H
// FUZZ_Scratch.h - the one scratch folder of a fuzz process: made on first use under $TMPDIR (or
// /dev/shm, else /tmp), emptied and removed when the process exits. Harnesses that need a real file write it here.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

namespace fuzzsupport {

class Scratch_t {
public:
    static const std::string& Path()
    {
        static Scratch_t* scratch = new Scratch_t;
        return scratch->path_;
    }

    // Replaces the file name in the scratch folder with bytes; the path is returned.
    static std::string Write(const std::string& name, const std::uint8_t* data, std::size_t size)
    {
        const std::string path = Path() + "/" + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) throw std::runtime_error("fuzz scratch: cannot write " + path);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(fd, data + done, size - done);
            if (n <= 0) {
                ::close(fd);
                throw std::runtime_error("fuzz scratch: cannot write " + path);
            }
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
        return path;
    }

private:
    Scratch_t()
    {
        // In memory where the system has a memory file system and no TMPDIR says otherwise:
        // the harnesses' files (a settings store each run, with the syncs its journal makes)
        // need no disk, and a sync on a disk costs more than the run itself.
        const char* base = std::getenv("TMPDIR");
        const bool shm = (base == nullptr || *base != '/') && ::access("/dev/shm", W_OK | X_OK) == 0;
        std::string pattern = std::string(base != nullptr && *base == '/' ? base : shm ? "/dev/shm" : "/tmp") + "/velmor-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("fuzz scratch: mkdtemp failed");
        path_ = pattern;
        std::atexit(Remove);
    }

    static int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }
    static void Remove() { ::nftw(Path().c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

    std::string path_;
};

} // namespace fuzzsupport

#endif
