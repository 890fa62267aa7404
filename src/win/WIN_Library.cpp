#include "win/WIN_Library.h"

#include "win/WIN_EnvironmentError.h"

#include <cerrno>

#include <dlfcn.h>
#include <sys/stat.h>

namespace win {

namespace {

// Where a bare library name is looked for, in order.
const char* const kSystemLibraryFolders[] = {
#if defined(__x86_64__)
    "/lib/x86_64-linux-gnu/", "/usr/lib/x86_64-linux-gnu/",
#elif defined(__aarch64__)
    "/lib/aarch64-linux-gnu/", "/usr/lib/aarch64-linux-gnu/",
#endif
    "/lib64/", "/usr/lib64/", "/lib/", "/usr/lib/",
};

bool IsFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Resolve(const std::string& fileName)
{
    if (fileName.empty() || fileName.find('\0') != std::string::npos)
        throw EnvironmentError_t(__FILE__, __LINE__, EINVAL, "A library needs a name.");
    if (fileName[0] == '/') return fileName;
    if (fileName.find('/') != std::string::npos)
        throw EnvironmentError_t(__FILE__, __LINE__, EINVAL,
                                 "The library " + fileName + " is named by a relative path; it is not loaded.");
    for (const char* folder : kSystemLibraryFolders) {
        const std::string path = folder + fileName;
        if (IsFile(path)) return path;
    }
    throw EnvironmentError_t(__FILE__, __LINE__, ENOENT, "The library " + fileName + " is not installed.");
}

std::string LastDlError()
{
    const char* text = ::dlerror();
    return text ? text : "unknown reason";
}

} // namespace

Library_t::Library_t(const std::string& fileName) : fileName_(fileName), module_(nullptr)
{
    const std::string path = Resolve(fileName);
    module_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module_ == nullptr)
        throw EnvironmentError_t(__FILE__, __LINE__, ENOEXEC,
                                 "The library " + path + " cannot be loaded: " + LastDlError());
}

Library_t::~Library_t()
{
    if (module_ != nullptr) ::dlclose(module_);
}

void* Library_t::GetFunction(const std::string& name) const
{
    ::dlerror();
    void* address = ::dlsym(module_, name.c_str());
    if (address == nullptr)
        throw EnvironmentError_t(__FILE__, __LINE__, ENOENT,
                                 "The library " + fileName_ + " has no function " + name + ".");
    return address;
}

bool CanLoadLibrary(const std::string& fileName)
{
    try {
        Library_t library(fileName);
        return true;
    } catch (const Error_t&) {
        return false;
    }
}

} // namespace win
