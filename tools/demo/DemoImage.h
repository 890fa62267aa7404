#ifndef TOOLS_DEMO_DEMOIMAGE_H
#define TOOLS_DEMO_DEMOIMAGE_H
// DemoImage.h - a map image file opened through the image file system, serving the files of its
// first partition to the map engine's file services.

#include "mapengine/reading/MDB_Files.h"

#include <memory>
#include <string>
#include <vector>

namespace demo {

class ImageFiles_t : public MDB_map_image {
public:
    // Opens the image read-only; a missing file or a damaged image throws (dsk and glo exceptions).
    explicit ImageFiles_t(const std::string& path);
    ~ImageFiles_t() override;

    std::shared_ptr<const MDB_file_source> OpenFile(const std::string& name) const override;

    // The names of the root directory's files, in its order.
    const std::vector<std::string>& FileNames() const { return names_; }
    // Map names (before the first '.') of the files whose names contain the extension.
    std::vector<std::string> NamesWith(const std::string& extension) const;

private:
    struct Shared_t;
    class Source_t;
    std::shared_ptr<Shared_t> shared_;
    std::vector<std::string> names_;
};

} // namespace demo

#endif
