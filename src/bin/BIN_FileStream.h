#ifndef BIN_FILESTREAM_H
#define BIN_FILESTREAM_H
// BIN_FileStream.h - byte streams over files. An output file that is not opened for appending is
// written to a temporary file beside it and renamed into place only when closed in a good state,
// so a failed or interrupted write never damages the file that was there.

#include "bin/BIN_Stream.h"

#include <fstream>
#include <memory>
#include <string>

namespace pal {
class FileReplacement_t;
}

namespace bin {

class basic_ifstream : public basic_istream {
public:
    basic_ifstream();
    // Input and binary are always added to mode. A file that cannot be opened leaves the stream
    // failed, and so does a FIFO, socket or character device (it would block or never end).
    explicit basic_ifstream(const std::string& path, std::ios_base::openmode mode = std::ios_base::in);
    basic_ifstream(const basic_ifstream&) = delete;
    basic_ifstream& operator=(const basic_ifstream&) = delete;

    void open(const std::string& path, std::ios_base::openmode mode = std::ios_base::in);
    bool is_open() const { return buffer_.is_open(); }
    void close();

private:
    std::filebuf buffer_;
};

class basic_ofstream : public basic_ostream {
public:
    basic_ofstream();
    // Output and binary are always added to mode. Without std::ios_base::app the file is replaced
    // as a whole on close (see above, through pal::FileReplacement_t: a new file gets 0666 less
    // the umask, a replaced one keeps its permission bits, a link at the name is replaced, not
    // written through); with it, bytes are appended to the file in place.
    // A file that cannot be opened leaves the stream failed; so does appending to a FIFO, socket
    // or character device.
    explicit basic_ofstream(const std::string& path, std::ios_base::openmode mode = std::ios_base::out);
    // Commits like close when the stream is good and no exception is unwinding through the
    // owner's scope; otherwise the target is left as it was.
    ~basic_ofstream() override;
    basic_ofstream(const basic_ofstream&) = delete;
    basic_ofstream& operator=(const basic_ofstream&) = delete;

    void open(const std::string& path, std::ios_base::openmode mode = std::ios_base::out);
    bool is_open() const;
    // Flushes, writes the data to disk and renames the temporary file into place; any failure
    // sets the failed state and leaves the target as it was.
    void close();
    // Drops what was written; the target is left as it was.
    void discard();

private:
    std::filebuf buffer_;                                    // appending in place
    std::unique_ptr<pal::FileReplacement_t> replacement_;  // replacing: the temporary file
    std::unique_ptr<std::filebuf> replacing_;               // and a buffer over its descriptor
    int uncaught_ = 0;
};

} // namespace bin

#endif
