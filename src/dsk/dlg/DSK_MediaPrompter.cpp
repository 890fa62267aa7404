/*
 * Turns a request for a missing medium into a message box and remembers which root paths the user
 * has just refused. Prompt looks the path up in declined_, builds the text with Format, shows the
 * box, and then either records a Cancel or removes the old entry. mutex_ guards declined_ in both
 * steps but is not held while the box is open, so other threads can still check their own paths
 * meanwhile.
 */
#include "dsk/dlg/DSK_MediaPrompter.h"

#include "dsk/DSK_Exceptions.h"
#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_CommonDialogs.h"

namespace dsk {

std::string MediaPrompter_t::Format(const std::string& text, const std::string& rootPath)
{
    // The root path is put in as it stands: a "%" in a folder name is not read again.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "%" at the very end, or before any other character, is copied unchanged. "%%s" gives
        // "%s", because the pair is consumed before the "s" is looked at.
        if (text[i] == '%' && i + 1 < text.size()) {
            if (text[i + 1] == 's') {
                out += rootPath;
                ++i;
                continue;
            }
            if (text[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool MediaPrompter_t::CanPrompt() const
{
    return pal::gui::HasWayToUser();
}

bool MediaPrompter_t::Stopped() const
{
    return pal::gui::UserWayEnded();
}

int MediaPrompter_t::Prompt(const std::string& text, const std::string& rootPath)
{
    using Clock_t = std::chrono::steady_clock;
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        const auto found = declined_.find(rootPath);
        // With kDeclinedMs at 20000, a Cancel 5 seconds ago throws here without a box, while one
        // 20 seconds old asks again. The steady clock keeps this span right when the system time
        // is changed.
        if (found != declined_.end() && Clock_t::now() - found->second < kDeclinedMs)
            throw MediaUnavailable_t(__FILE__, __LINE__, rootPath);
    }
    pal::gui::MessageBoxRequest_t request;
    request.owner = owner_;
    request.text = Format(text, rootPath);
    request.caption = glo::LoadString(kInsertMediumCaption);
    request.flags = pal::gui::kMbOkCancel | pal::gui::kMbIconWarning | pal::gui::kMbTopmost | pal::gui::kMbTaskModal;
    const int answer = pal::gui::AskUser(request);
    // The worker was stopped while it asked: it ends, and the user declined nothing.
    if (pal::gui::UserWayEnded()) throw glo::Terminate_t(__FILE__, __LINE__);
    const std::lock_guard<std::mutex> hold(mutex_);
    if (answer == pal::gui::kIdCancel) {
        declined_[rootPath] = Clock_t::now();
        throw MediaUnavailable_t(__FILE__, __LINE__, rootPath);
    }
    declined_.erase(rootPath);
    return answer;
}

} // namespace dsk
