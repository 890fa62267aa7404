/*
 * Gives tests scratch folders, environment overrides, whole-file reads and writes, and a way to
 * run another program, on plain POSIX and standard library calls. The two classes act in their
 * constructors and undo it in their destructors, so nested overrides of one variable must end in
 * reverse order. The file functions and the folder's constructor report failure by throwing, while
 * running a program reports it by returning false.
 */
#include "support/TestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace support {

TempDir_t::TempDir_t()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/velmor-test-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable buffer with its own terminating
    // zero.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed: " + pattern);
    path_ = buffer.data();
}

TempDir_t::~TempDir_t()
{
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

ScopedEnv_t::ScopedEnv_t(const std::string& name, const std::string& value) : name_(name)
{
    const char* old = std::getenv(name.c_str());
    hadOld_ = old != nullptr;
    // Copied, because the setenv below may invalidate the pointer getenv returned.
    if (hadOld_) old_ = old;
    ::setenv(name.c_str(), value.c_str(), 1);
}

ScopedEnv_t::~ScopedEnv_t()
{
    if (hadOld_)
        ::setenv(name_.c_str(), old_.c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool RunProgram(const std::vector<std::string>& arguments, std::string* output)
{
    if (arguments.empty()) return false;
    int out[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy dup2 makes on its standard
    // output stays open.
    if (::pipe2(out, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    // The output is read to its end before waitpid, since a child that fills the pipe would block
    // while the parent waits. The parent's write end must be closed by now, or the end would never
    // come.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    if (spawned != 0) return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    if (output) *output = std::move(text);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace support
