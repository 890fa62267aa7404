#ifndef MPL_IMAGELOCATION_H
#define MPL_IMAGELOCATION_H
// MPL_ImageLocation.h - where a map image lives: its file media, the opened image disk and the
// partition holding the map files, served to the map engine as the image its file services
// read from; and the process-wide prompter that asks for a removed medium.

#include "geo/GEO_Box.h"
#include "glo/GLO_Optional.h"
#include "glo/GLO_SmartPtr.h"
#include "mapengine/reading/MDB_Files.h"
#include "mapengine/reading/MDB_Status.h"

#include <cstdint>
#include <locale>
#include <memory>
#include <string>
#include <vector>

namespace dsk {
class Disk_t;
class MediaPrompterIntf_t;
}
namespace thr {
class Event_t;
}

namespace mpl {

class FileMedia_t;

// The prompter given to the file media of every image location built from now on; null (the
// start) means a missing file fails at once. Both programs install their message box
// (MediaPrompterScope_t). Returns the previous one.
dsk::MediaPrompterIntf_t* SetMediaPrompter(dsk::MediaPrompterIntf_t* prompter);
dsk::MediaPrompterIntf_t* GetMediaPrompter();

// The prompter of the image locations built while the scope lives; the previous one after.
class MediaPrompterScope_t {
public:
    explicit MediaPrompterScope_t(dsk::MediaPrompterIntf_t& prompter) : previous_(SetMediaPrompter(&prompter)) {}
    ~MediaPrompterScope_t() { SetMediaPrompter(previous_); }
    MediaPrompterScope_t(const MediaPrompterScope_t&) = delete;
    MediaPrompterScope_t& operator=(const MediaPrompterScope_t&) = delete;

private:
    dsk::MediaPrompterIntf_t* previous_;
};

// The disk option the library opens images with (the block cache size of the image disk).
constexpr std::uint32_t kImageDiskOption = 8;

// One map of an image as the position query needs it: its bounds and the range of its level
// resolutions (from coarsest to finest bits).
struct MapEntry_t {
    std::string name;
    geo::Box_t bounds;
    std::uint8_t low = 0;
    std::uint8_t high = 0;
};

class ImageLocation_t {
public:
    // An empty location: no image.
    ImageLocation_t();
    // Opens the image file read-only (or read-write) over file media that prompt for a removed
    // medium with promptText (empty: never) and watch cancel (when given: once it is set, every
    // read throws glo::Terminate_t). A missing file throws dsk::FileNotFound_t, a damaged image
    // dsk::BadStream_t.
    ImageLocation_t(const std::string& path, bool readOnly, const std::string& promptText,
                    const thr::Event_t* cancel, std::uint32_t diskOption = kImageDiskOption);
    // The image already open on the disk over the media (its first partition); shares both,
    // which the opener must not use while the location or a file opened through it reads.
    ImageLocation_t(const glo::SmartPtr_t<FileMedia_t>& media, const glo::SmartPtr_t<dsk::Disk_t>& disk);
    ~ImageLocation_t();
    // Copies share the media and the disk.
    ImageLocation_t(const ImageLocation_t&);
    ImageLocation_t& operator=(const ImageLocation_t&);

    bool IsValid() const noexcept { return image_ != nullptr; }
    // The image file's path ("" when empty).
    const std::string& GetPath() const;
    // The file name without folder and extension, as error texts name the image.
    std::string GetImageName() const;

    // Whether the image keeps its maps in VMP containers: the first root-directory file whose
    // name holds ".VMP" after a non-empty stem decides; computed once per location.
    bool HasContainers() const;
    // The names of the root directory's files, in directory order.
    std::vector<std::string> FileNames() const;
    // The maps of the image: stems of the TRE files and VMP containers, in directory order,
    // each once. An image without maps throws MapException_t naming the image file.
    const std::vector<std::string>& MapNames() const;
    // The stems of the search-index (".MDR") and sort-table (".SRT") files; may be empty.
    std::vector<std::string> MdrNames() const;
    std::vector<std::string> SrtNames() const;
    // The map that covers the position best at the resolution: of the maps whose bounds hold
    // it, the one whose level range suits the resolution best (ChooseLevelRange); the first map
    // when none holds it. The maps' bounds are read once per location (each map opened once).
    std::string MapAt(std::uint32_t mapKey, const MDB_position_type& position, std::uint8_t resolution) const;

    // What the engine's file services read through.
    MDB_map_location EngineLocation() const;

private:
    class Image_t;
    std::shared_ptr<const Image_t> image_;
    mutable glo::Optional_t<bool> containers_;
    mutable glo::Optional_t<std::vector<std::string>> maps_;
    mutable std::vector<MapEntry_t> entries_;
};

// The better of two level ranges [low, high] for a resolution: one that holds it (of two, the
// finer; the candidate at a tie); of two below it the finer, of two above it the coarser (the
// best at a tie), and of one above and one below the one above.
struct LevelRange_t {
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    bool operator==(const LevelRange_t& o) const noexcept { return low == o.low && high == o.high; }
};
LevelRange_t ChooseLevelRange(std::uint8_t resolution, const LevelRange_t& candidate, const LevelRange_t& best);

// An image location with the map's code-page locale and the product it belongs to.
struct MapLocation_t {
    ImageLocation_t image;
    std::locale locale;
    std::uint16_t productId = 0;
};

// A name that may become part of a file name: 1 to maxLength letters, digits or underscores.
bool IsPlainName(const std::string& name, std::size_t maxLength);

} // namespace mpl

#endif
