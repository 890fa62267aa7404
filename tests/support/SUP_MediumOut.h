#ifndef TESTS_SUPPORT_SUP_MEDIUMOUT_H
#define TESTS_SUPPORT_SUP_MEDIUMOUT_H
// A map file or folder on a removable medium that is out: the path is renamed away, and every
// path below the medium's root counts as one on a removable drive of that root (the scratch
// folders of tests are on a fixed disk). Put back on request and at the end.

#include "dsk/DSK_MediaResolver.h"

#include <filesystem>
#include <string>
#include <utility>

namespace support {

class MediumOut_t {
public:
    MediumOut_t(std::string path, std::string root)
        : path_(std::move(path)), previous_(dsk::SetDriveLocator([root](const std::string& p) {
              const bool onMedium = p.compare(0, root.size(), root) == 0;
              return dsk::Drive_t{onMedium ? root : "/", onMedium};
          }))
    {
        std::filesystem::rename(path_, path_ + ".away");
    }
    ~MediumOut_t()
    {
        PutBack();
        dsk::SetDriveLocator(previous_);
    }
    MediumOut_t(const MediumOut_t&) = delete;
    MediumOut_t& operator=(const MediumOut_t&) = delete;

    void PutBack()
    {
        if (std::filesystem::exists(path_ + ".away")) std::filesystem::rename(path_ + ".away", path_);
    }

private:
    std::string path_;
    dsk::DriveLocator_t previous_;
};

} // namespace support

#endif
