/*
 * Finds, checks and caches the language resource file that belongs to the running program. The
 * program's path leads to its metadata, which yields both the resource file's name and the version
 * that file must carry; ResourceModule_t::Open then loads and checks it. GetResourceModule keeps
 * the result in a function-local static that the string, language and code page functions share,
 * and hooks it into glo's string loading. CheckResourceModule runs the same load but turns a
 * failure into text, so a later call finds the module already cached.
 */
#include "win/WIN_Resource.h"

#include "glo/GLO_Exception.h"
#include "glo/GLO_String.h"
#include "pal/PAL_Folders.h"
#include "pal/PAL_ResourceError.h"
#include "win/WIN_EnvironmentError.h"
#include "win/WIN_FileMetaData.h"

#include <cerrno>

namespace win {

namespace {

class ProgramModule_t : public Module_t {
public:
    ProgramModule_t() : path_(pal::ProgramPath()) {}
    const std::string& GetPath() const noexcept override { return path_; }

private:
    std::string path_;
};

const ProgramModule_t& Program()
{
    // The object is never deleted, so handles to it stay valid even while other statics are
    // destroyed at exit. If the constructor throws, the static stays uninitialised and the next
    // call tries again.
    static const ProgramModule_t* program = [] {
        try {
            return new ProgramModule_t();
        } catch (const pal::SystemError_t& e) {
            ThrowEnvironmentError(__FILE__, __LINE__, e);
        }
    }();
    return *program;
}

// "ResourceFilename" names a file beside the program, never a path.
bool IsPlainFileName(const std::string& name)
{
    // "app.res" passes, "../app.res" fails on its slash, and a bare ".." needs its own comparison.
    // A NUL is refused because a C string path would end there and name another file.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// The file the program's "ResourceFilename" names, beside the program or in its prefix's shared folder.
std::string ResourcePathOf(const std::string& program, const FileMetaData_t& meta)
{
    const std::string name = meta.GetString("ResourceFilename");
    if (!IsPlainFileName(name))
        throw EnvironmentError_t(__FILE__, __LINE__, EINVAL,
                                 "The program file " + program + " names no valid language resource file.");
    return pal::FindProgramFile(program, name);
}

std::string ModuleText(const ResourceModule_t& module, std::uint32_t id)
{
    // Never reports a bad id: a missing or empty entry 1203 gives "#1203", whereas
    // LoadResourceString throws for it.
    if (auto text = module.GetFile().FindString(id); text && !text->empty()) return std::string(*text);
    return "#" + std::to_string(id);
}

std::string LoadStringFromResourceModule(std::uint32_t id) { return ModuleText(GetResourceModule(), id); }

std::unique_ptr<ResourceModule_t> LoadResourceModule()
{
    const std::string program = GetModuleFileName(GetModuleHandle());
    std::string path;
    Version_t version;
    try {
        const FileMetaData_t meta(program);
        // One read of the metadata supplies both the version and the file name, so the two belong
        // to the same program file.
        version = meta.GetVersion();
        path = ResourcePathOf(program, meta);
    } catch (const EnvironmentError_t& e) {
        // Keeps the code and puts the failed task before the original text. Open is called after
        // this try block because its messages already name the resource file.
        throw EnvironmentError_t(__FILE__, __LINE__, e.GetCode(),
                                 "The language resource file cannot be found: " + e.GetText());
    }
    return ResourceModule_t::Open(path, version);
}

} // namespace

ModuleHandle_t GetModuleHandle() { return &Program(); }

std::string GetModuleFileName(ModuleHandle_t module)
{
    if (module == nullptr) throw Error_t(__FILE__, __LINE__, EINVAL);
    return module->GetPath();
}

std::unique_ptr<ResourceModule_t> ResourceModule_t::Open(const std::string& path, const Version_t& expected)
{
    const std::string subject = "The language resource file " + path;
    try {
        // The constructor is private, so std::make_unique cannot reach it.
        std::unique_ptr<ResourceModule_t> module(new ResourceModule_t(pal::ResourceFile_t::Load(path)));
        // GetLanguage and GetCodePage assert exactly one entry; refusing other counts here keeps
        // those assertions from firing on a module that Open returned.
        if (module->file_.Version().translations.size() != 1)
            throw EnvironmentError_t(__FILE__, __LINE__, EINVAL, subject + " has no valid translation entry.");
        const Version_t found = module->GetVersion();
        if (found != expected)
            throw EnvironmentError_t(__FILE__, __LINE__, EINVAL,
                                     subject + " has version " + found.ToString() + ", but the program has version " +
                                         expected.ToString() + ".");
        return module;
    } catch (const pal::ResourceError_t& e) {
        // The reason is joined straight after the path and closed with a full stop, so it has to
        // read as the rest of that sentence.
        throw EnvironmentError_t(__FILE__, __LINE__, static_cast<std::uint32_t>(e.Code()),
                                 subject + " " + e.Reason() + ".");
    }
}

std::uint16_t ResourceModule_t::GetLanguage() const
{
    glo::Assert(file_.Version().translations.size() == 1, __FILE__, __LINE__);
    // The low 16 bits hold the language and the high 16 the code page: 0x04B00409 gives language
    // 0x0409 here and code page 0x04B0 (1200) below.
    return static_cast<std::uint16_t>(file_.Version().translations[0] & 0xFFFF);
}

std::uint16_t ResourceModule_t::GetCodePage() const
{
    glo::Assert(file_.Version().translations.size() == 1, __FILE__, __LINE__);
    return static_cast<std::uint16_t>(file_.Version().translations[0] >> 16);
}

std::string GetResourceModulePath()
{
    const std::string program = GetModuleFileName(GetModuleHandle());
    // Reads the metadata anew on each call and does not load the resource file or compare
    // versions.
    return ResourcePathOf(program, FileMetaData_t(program));
}

const ResourceModule_t& GetResourceModule()
{
    // Kept for the life of the process; a failed first load is retried by the next call.
    static const ResourceModule_t& module = [] () -> const ResourceModule_t& {
        // Ownership is released on purpose: the module is never destroyed, so references to it and
        // its texts hold until the process ends.
        const ResourceModule_t& loaded = *LoadResourceModule().release();
        return loaded;
    }();
    // Initialised after the module, so the loader is installed once and only after a successful
    // load. The loader itself calls GetResourceModule, which by then returns the cached module.
    // The comma expression merely gives the static a value.
    static const bool loaderInstalled = (glo::SetStringLoader(&LoadStringFromResourceModule), true);
    (void)loaderInstalled;
    return module;
}

std::uint16_t GetResourceModuleLanguage()
{
    // A load that throws leaves this static unset, so the next call tries again.
    static const std::uint16_t language = GetResourceModule().GetLanguage();
    return language;
}

std::uint16_t GetResourceModuleCodePage()
{
    static const std::uint16_t codePage = GetResourceModule().GetCodePage();
    return codePage;
}

std::string CheckResourceModule()
{
    try {
        GetResourceModule();
        return {};
    } catch (const EnvironmentError_t& e) {
        // This text already describes the failure and is passed on unchanged; other exceptions get
        // an introduction first.
        return e.GetText();
    } catch (const std::exception& e) {
        return std::string("The language resource file cannot be loaded: ") + e.what();
    }
}

std::string ResourceString_t::Format(const std::vector<std::string>& args, const char* sourceFile, unsigned line) const
{
    return glo::StringReplace(text_, args, sourceFile, line);
}

std::string ResourceString_t::Format(const std::string& arg, const char* sourceFile, unsigned line) const
{
    return Format(std::vector<std::string>{arg}, sourceFile, line);
}

ResourceString_t LoadResourceString(std::uint32_t id, const char* sourceFile, unsigned line)
{
    // The caller's position is used for a bad entry only; a failure to load the module carries a
    // position in this source file.
    return LoadResourceString(GetResourceModule(), id, sourceFile, line);
}

ResourceString_t LoadResourceString(const ResourceModule_t& module, std::uint32_t id, const char* sourceFile,
                                    unsigned line)
{
    // An absent entry and an empty one are both refused, but the message tells them apart.
    const auto text = module.GetFile().FindString(id);
    if (!text || text->empty())
        throw EnvironmentError_t(sourceFile, line, ENOENT,
                                 "String " + std::to_string(id) + (text ? " is empty in" : " is missing from") +
                                     " the language resource file " + module.GetPath() + ".");
    return ResourceString_t(id, std::string(*text));
}

} // namespace win
