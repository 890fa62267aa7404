#ifndef FUZZ_PLM_PALMFOLDERFUZZ_H
#define FUZZ_PLM_PALMFOLDERFUZZ_H
// PLM_PalmFolderFuzz.h - the Palm folder of the Palm fuzz targets: one HotSync user "Alice" with
// an install folder and one install location "Card", made once in the process's scratch folder
// and read through the handheld library as Moravel's Palm target reads it.

#include "FUZZ_Scratch.h"
#include "glo/GLO_Exception.h"
#include "transfertool/plm/PLM_Libraries.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzplm {

inline const std::string& PalmFolder()
{
    static const std::string folder = [] {
        const std::string palm = fuzzsupport::Scratch_t::Path() + "/palm";
        for (const std::string& f : {palm, palm + "/Users", palm + "/Users/Alice", palm + "/Users/Alice/Install",
                                     palm + "/Users/Alice/Locations", palm + "/Users/Alice/Locations/Card"})
            ::mkdir(f.c_str(), 0700);
        plm::SetPalmFolder(palm);
        return palm;
    }();
    return folder;
}

// Replaces the file at path (below the Palm folder) with the input.
inline void WriteInput(const std::string& relative, const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::Scratch_t::Write("palm/" + relative, data, size);
}

// What the Palm target asks of the folder: the users and their ids, the user's track file
// setting, the install locations (their kinds decide which are offered) and a location by name.
inline void ReadAsTheTarget()
{
    try {
        const plm::Libraries_t libraries;
        for (const auto& [name, id] : plm::ListHotSyncUsers()) {
            (void)plm::GetHotSyncUserId(name);
            (void)plm::UserSettings_t(id).GetTrackFileName();
            for (const auto& [place, location] : plm::ListInstallLocations(name)) (void)location;
            (void)plm::FindInstallLocation(id, "Card");
        }
    } catch (const glo::Exception_t&) {
    }
}

} // namespace fuzzplm

#endif
