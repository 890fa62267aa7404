#include "tui/TUI_Channel.h"

#include "dio/DIO_Exception.h"

namespace tui {

dio::Post_t MakeChannelPost(pal::gui::WindowId_t window)
{
    return [window](std::shared_ptr<dio::CallRecord_t> call) {
        pal::gui::Message_t message;
        message.message = kChannelMessage;
        message.payload = std::make_shared<dio::CallTicket_t>(std::move(call));
        return pal::gui::Window_t::Post(window, std::move(message));
    };
}

bool ServeChannelMessage(dio::UIServer_t& server, const pal::gui::Message_t& message)
{
    if (message.message != kChannelMessage) return false;
    auto ticket = std::static_pointer_cast<dio::CallTicket_t>(message.payload);
    dio::Assert(ticket != nullptr, __FILE__, __LINE__);
    server.Serve(ticket->TakeCall());
    return true;
}

} // namespace tui
