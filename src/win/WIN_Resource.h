#ifndef WIN_RESOURCE_H
#define WIN_RESOURCE_H
// WIN_Resource.h - the language resource file beside the program: finding it through the
// program's "ResourceFilename", checking its version against the program's, loading it once per
// process, and reading its string table.

#include "pal/PAL_ResourceFile.h"
#include "win/WIN_Version.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

// A loaded file the program knows by handle: the program itself or its resource file.
class Module_t {
public:
    virtual ~Module_t() = default;
    virtual const std::string& GetPath() const noexcept = 0;
};
using ModuleHandle_t = const Module_t*;

// The running program (its path from /proc/self/exe, read once).
ModuleHandle_t GetModuleHandle();
// The module's full path; an unknown (null) handle throws win::Error_t.
std::string GetModuleFileName(ModuleHandle_t module);

// A language resource file, read as data only and checked.
class ResourceModule_t : public Module_t {
public:
    // Reads the file and refuses it when it is missing, damaged, carries no version
    // information, or when its version differs from expected in any part:
    // win::EnvironmentError_t naming the file.
    static std::unique_ptr<ResourceModule_t> Open(const std::string& path, const Version_t& expected);

    const std::string& GetPath() const noexcept override { return file_.Name(); }
    const pal::ResourceFile_t& GetFile() const noexcept { return file_; }
    Version_t GetVersion() const { return Version_t(file_.Version()); }
    // Of the file's only translation entry (assertion failure when there is not exactly one).
    std::uint16_t GetLanguage() const;
    std::uint16_t GetCodePage() const;

private:
    explicit ResourceModule_t(pal::ResourceFile_t file) : file_(std::move(file)) {}
    pal::ResourceFile_t file_;
};

// The program's folder + its "ResourceFilename" (a plain file name; anything with a "/" or
// ".." is refused).
std::string GetResourceModulePath();

// Loaded and checked on the first call, cached for the process afterwards; from then on
// glo::LoadString resolves ids through it. Throws win::EnvironmentError_t.
const ResourceModule_t& GetResourceModule();
std::uint16_t GetResourceModuleLanguage();
std::uint16_t GetResourceModuleCodePage();

// What a program's main calls before anything else: loads the resource file and returns ""
// when it is usable, else a message for the user naming the file and what is wrong with it.
std::string CheckResourceModule();

// One string-table entry: its id and UTF-8 text, which may hold "%0"-"%9".
class ResourceString_t {
public:
    ResourceString_t(std::uint32_t id, std::string text) : id_(id), text_(std::move(text)) {}

    std::uint32_t GetId() const noexcept { return id_; }
    const std::string& GetText() const noexcept { return text_; }
    // A resource string stands for its text wherever one is expected.
    operator const std::string&() const noexcept { return text_; }

    // The text with its placeholders replaced (glo::StringReplace; misuse is reported with
    // the caller's file and line).
    std::string Format(const std::vector<std::string>& args, const char* sourceFile, unsigned line) const;
    std::string Format(const std::string& arg, const char* sourceFile, unsigned line) const;
    // Format({"a", "b"}, ...): without it two literals would also fit std::string's iterator pair.
    std::string Format(std::initializer_list<std::string> args, const char* sourceFile, unsigned line) const
    {
        return Format(std::vector<std::string>(args), sourceFile, line);
    }

private:
    std::uint32_t id_;
    std::string text_;
};

// The entry of the loaded resource file. No entry, or an empty one, throws
// win::EnvironmentError_t carrying the caller's file and line.
ResourceString_t LoadResourceString(std::uint32_t id, const char* sourceFile, unsigned line);
// The same against a given resource file.
ResourceString_t LoadResourceString(const ResourceModule_t& module, std::uint32_t id, const char* sourceFile,
                                    unsigned line);

} // namespace win

#endif
