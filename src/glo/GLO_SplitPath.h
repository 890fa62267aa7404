#ifndef GLO_SPLITPATH_H
#define GLO_SPLITPATH_H
// GLO_SplitPath.h - a path split into drive, directory, file name and extension.
//
// Paths here have no drives, but paths kept from Windows (registry values, imported files) do:
// a second character ':' makes the first two characters the drive, as on Windows, and both "/" and
// "\" end a directory. A native path therefore has an empty drive and splits at its "/".

#include <string>

namespace win {

class SplitPath_t {
public:
    explicit SplitPath_t(const std::string& path);

    const std::string& GetDrive() const noexcept { return drive_; }
    // With its final separator.
    const std::string& GetDirectory() const noexcept { return directory_; }
    const std::string& GetFileName() const noexcept { return fileName_; }
    // With its leading dot.
    const std::string& GetExtension() const noexcept { return extension_; }
    // Drive, directory, file name and extension concatenated: the path as given.
    std::string Join() const { return drive_ + directory_ + fileName_ + extension_; }

private:
    std::string drive_;
    std::string directory_;
    std::string fileName_;
    std::string extension_;
};

} // namespace win

#endif
