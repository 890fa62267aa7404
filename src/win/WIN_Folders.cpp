#include "win/WIN_Folders.h"

#include "glo/GLO_Exception.h"
#include "pal/PAL_Error.h"
#include "pal/PAL_Folders.h"
#include "win/WIN_EnvironmentError.h"
#include "win/WIN_Resource.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace win {

namespace {

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::string WithSlash(std::string path)
{
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

template <typename F>
auto Pal(const char* sourceFile, unsigned line, F&& call) -> decltype(call())
{
    try {
        return call();
    } catch (const pal::SystemError_t& e) {
        ThrowEnvironmentError(sourceFile, line, e);
    }
}

} // namespace

bool EnsureFolder(const std::string& folder)
{
    glo::Assert(!folder.empty(), __FILE__, __LINE__);
    return Pal(__FILE__, __LINE__, [&] { return pal::EnsureFolder(folder); });
}

std::string GetAppDataFolder(const std::string& name)
{
    glo::Assert(IsPlainName(name), __FILE__, __LINE__);
    const std::string base = Pal(__FILE__, __LINE__, [] {
        const std::string data = pal::UserDataFolder();
        pal::EnsureFolderTree(data);
        return data;
    });
    const std::string maker = base + "VELMOR/";
    EnsureFolder(maker);
    const std::string folder = maker + name + "/";
    EnsureFolder(folder);
    return folder;
}

std::string GetDocumentsFolder(const std::string& name)
{
    glo::Assert(name.empty() || IsPlainName(name), __FILE__, __LINE__);
    const std::string base = Pal(__FILE__, __LINE__, [] {
        const std::string documents = pal::UserDocumentsFolder();
        pal::EnsureFolderTree(documents);
        return documents;
    });
    const std::string sub = LoadResourceString(10100, __FILE__, __LINE__).GetText();
    if (!IsPlainName(sub))
        throw EnvironmentError_t(__FILE__, __LINE__, EINVAL,
                                 "String 10100 of the language resource file is not a plain folder name.");
    std::string folder = base + sub + "/";
    EnsureFolder(folder);
    if (!name.empty()) {
        folder += name + "/";
        EnsureFolder(folder);
    }
    return folder;
}

std::string GetTempPath()
{
    static const std::string temp = pal::TempFolder();
    Pal(__FILE__, __LINE__, [] { pal::EnsureFolderTree(temp); });
    return temp;
}

std::uint32_t GetWindowsDirectory(char* buffer, std::uint32_t size)
{
    std::string folder = pal::ConfiguredWindowsFolder();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const auto length = static_cast<std::uint32_t>(folder.size());
    if (buffer == nullptr || size <= length) return length + 1;
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return length;
}

const std::string& GetWindowsFolder()
{
    static const std::string folder = [] {
        std::vector<char> buffer(260);
        std::uint32_t n = GetWindowsDirectory(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        if (n >= buffer.size()) {
            buffer.resize(n + 1);
            n = GetWindowsDirectory(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        }
        if (n == 0 || n >= buffer.size()) throw Error_t(__FILE__, __LINE__, ENAMETOOLONG);
        return WithSlash(std::string(buffer.data(), n));
    }();
    return folder;
}

const std::string& GetDriversFolder()
{
    static const std::string folder = GetWindowsFolder() + "system32/drivers/";
    return folder;
}

} // namespace win
