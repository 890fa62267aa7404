#ifndef TESTS_SUPPORT_TESTSUPPORT_H
#define TESTS_SUPPORT_TESTSUPPORT_H
// TestSupport.h - small helpers every test program shares: scratch folders and environment overrides.

#include <string>
#include <vector>

namespace support {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it on destruction.
class TempDir_t {
public:
    TempDir_t();
    ~TempDir_t();
    TempDir_t(const TempDir_t&) = delete;
    TempDir_t& operator=(const TempDir_t&) = delete;

    const std::string& Path() const { return path_; }
    // Path of a child entry: Path() + "/" + name.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Sets an environment variable for the life of the object and restores the old value.
class ScopedEnv_t {
public:
    ScopedEnv_t(const std::string& name, const std::string& value);
    ~ScopedEnv_t();
    ScopedEnv_t(const ScopedEnv_t&) = delete;
    ScopedEnv_t& operator=(const ScopedEnv_t&) = delete;

private:
    std::string name_;
    std::string old_;
    bool hadOld_;
};

// Writes bytes to a file, replacing it; throws std::runtime_error on failure.
void WriteFile(const std::string& path, const std::string& bytes);
// Reads a whole file; throws std::runtime_error on failure.
std::string ReadFile(const std::string& path);

// Runs a program (found on PATH) with these arguments, never through a shell: no name or folder
// in them can change what runs. Its standard output into *output when given, its error output
// dropped. True when it ran and ended with status 0.
bool RunProgram(const std::vector<std::string>& arguments, std::string* output = nullptr);

} // namespace support

#endif
