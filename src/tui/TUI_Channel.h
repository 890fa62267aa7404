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

namespace tui {

constexpr std::uint32_t kChannelMessage = pal::gui::kMsgApp + 1;

// Posts calls to the window with that id.
dio::Post_t MakeChannelPost(pal::gui::WindowId_t window);

// True when the message is a channel call (and then serves it). The call record travels as the
// message's payload; a channel message without one is a dio::Assert failure.
bool ServeChannelMessage(dio::UIServer_t& server, const pal::gui::Message_t& message);

} // namespace tui

#endif
