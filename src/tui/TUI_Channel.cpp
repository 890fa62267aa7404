#include "tui/TUI_Channel.h"

#include "dio/DIO_Exception.h"

namespace tui {

dio::Post_t MakeChannelPost(pal::gui::WindowId_t window)
{
    return [window](std::shared_ptr<dio::CallRecord_t> call) {
        pal::gui::Message_t message;
        message.message = kChannelMessage;
        message.payload = std::move(call);
        return pal::gui::Window_t::Post(window, std::move(message));
    };
}

bool ServeChannelMessage(dio::UIServer_t& server, const pal::gui::Message_t& message)
{
    if (message.message != kChannelMessage) return false;
    auto call = std::static_pointer_cast<dio::CallRecord_t>(message.payload);
    dio::Assert(call != nullptr, __FILE__, __LINE__);
    server.Serve(call);
    return true;
}

} // namespace tui
