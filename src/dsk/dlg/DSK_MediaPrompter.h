#ifndef DSK_DLG_MEDIAPROMPTER_H
#define DSK_DLG_MEDIAPROMPTER_H
// DSK_MediaPrompter.h - asks the user, in a warning message box, to put back the removable
// medium a map image lives on.

#include "dsk/DSK_Media.h"
#include "pal/gui/PAL_GuiTypes.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace dsk {

// The caption of the box.
constexpr std::uint32_t kInsertMediumCaption = 4600;

class MediaPrompter_t : public MediaPrompterIntf_t {
public:
    explicit MediaPrompter_t(pal::gui::WindowId_t owner = pal::gui::kNoWindow) : owner_(owner) {}

    // Shows text with "%s" standing for rootPath ("%%" for a percent sign), OK and Cancel, on top
    // of everything; from a worker it waits for the user-interface thread. Cancel throws
    // dsk::MediaUnavailable_t with rootPath; any other answer is returned, and the medium retries.
    // For kDeclinedMs after a Cancel the same medium is not asked for again: the next image of
    // one route or one picture on it fails at once as if Cancel had been pressed again. A worker
    // stopped by its owner while the box shows (pal::gui::UserWayEnded) ends the box and throws
    // glo::Terminate_t.
    int Prompt(const std::string& text, const std::string& rootPath) override;
    // The user-interface thread, and workers with a way to the user (pal::gui::HasWayToUser).
    bool CanPrompt() const override;
    // A worker whose way to the user has ended (pal::gui::UserWayEnded).
    bool Stopped() const override;

    // The text of the box.
    static std::string Format(const std::string& text, const std::string& rootPath);

    static constexpr std::chrono::milliseconds kDeclinedMs{20000};

private:
    pal::gui::WindowId_t owner_;
    std::mutex mutex_;
    std::map<std::string, std::chrono::steady_clock::time_point> declined_;  // by root path
};

} // namespace dsk

#endif
