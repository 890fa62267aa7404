#ifndef TUI_CHANNEL_H
#define TUI_CHANNEL_H
// TUI_Channel.h - the cross-thread channel over the window layer: a worker's calls reach the
// owner window as the channel message (WM_APP + 1) carrying the shared call record as the
// message's payload (in a ticket), posted by the window's stable id. A window that is gone
// refuses the post; one that goes before the call is delivered drops it, and dropping the
// ticket releases the worker with dio::WindowsError_t.

#include "dio/DIO_LocalAccessPoint.h"
#include "dio/DIO_UIAccessPoint.h"
#include "pal/gui/PAL_Window.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tui {

constexpr std::uint32_t kChannelMessage = pal::gui::kMsgApp + 1;

// Posts calls to the window with that id.
dio::Post_t MakeChannelPost(pal::gui::WindowId_t window);

// A channel whose window is named after its worker has started (a worker that starts while
// its window is still being built): calls posted before Bind wait here and are posted, in
// their order, when Bind names the window; from then on calls go straight to it. Calls that
// never reach a window are dropped when the channel goes, which releases their worker.
class LateChannel_t : public std::enable_shared_from_this<LateChannel_t> {
public:
    // The post of the channel; it holds the channel.
    dio::Post_t Post();
    // Names the window once; the calls waiting so far go to it.
    void Bind(pal::gui::WindowId_t window);

private:
    bool Queue(std::shared_ptr<dio::CallRecord_t> call);

    std::mutex mutex_;
    bool bound_ = false;
    pal::gui::WindowId_t window_{};
    std::vector<std::shared_ptr<dio::CallTicket_t>> waiting_;
};

// True when the message is a channel call (and then serves it). The call record travels as the
// message's payload; a channel message without one is a dio::Assert failure.
bool ServeChannelMessage(dio::UIServer_t& server, const pal::gui::Message_t& message);

} // namespace tui

#endif
