#ifndef WIN_LIBRARY_H
#define WIN_LIBRARY_H
// WIN_Library.h - an optional shared library loaded at run time and its exported functions.
// Libraries are opened by absolute path only: a bare name is looked up in the system library
// folders, never the current folder or a relative path.

#include "glo/GLO_NonCopyable.h"

#include <string>

namespace win {

class Library_t : public glo::NonCopyable_t {
public:
    // Throws win::Error_t when the library cannot be found or loaded, or the name is a
    // relative path ("lib/x.so", "./x.so").
    explicit Library_t(const std::string& fileName);
    ~Library_t();

    const std::string& GetFileName() const noexcept { return fileName_; }
    // The address of an exported function; win::Error_t when there is none of that name.
    void* GetFunction(const std::string& name) const;

private:
    std::string fileName_;
    void* module_;
};

// True when a Library_t of that name can be built.
bool CanLoadLibrary(const std::string& fileName);

} // namespace win

#endif
