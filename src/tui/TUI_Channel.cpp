#include "tui/TUI_Channel.h"

#include "dio/DIO_Exception.h"

namespace tui {

namespace {

bool PostTicket(pal::gui::WindowId_t window, std::shared_ptr<dio::CallTicket_t> ticket)
{
    pal::gui::Message_t message;
    message.message = kChannelMessage;
    message.payload = std::move(ticket);
    return pal::gui::Window_t::Post(window, std::move(message));
}

} // namespace

dio::Post_t MakeChannelPost(pal::gui::WindowId_t window)
{
    return [window](std::shared_ptr<dio::CallRecord_t> call) {
        return PostTicket(window, std::make_shared<dio::CallTicket_t>(std::move(call)));
    };
}

dio::Post_t LateChannel_t::Post()
{
    return [channel = shared_from_this()](std::shared_ptr<dio::CallRecord_t> call) { return channel->Queue(std::move(call)); };
}

bool LateChannel_t::Queue(std::shared_ptr<dio::CallRecord_t> call)
{
    auto ticket = std::make_shared<dio::CallTicket_t>(std::move(call));
    pal::gui::WindowId_t window{};
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        if (!bound_) {
            waiting_.push_back(std::move(ticket));
            return true;
        }
        window = window_;
    }
    return PostTicket(window, std::move(ticket));
}

void LateChannel_t::Bind(pal::gui::WindowId_t window)
{
    const std::lock_guard<std::mutex> hold(mutex_);
    dio::Assert(!bound_, __FILE__, __LINE__);
    bound_ = true;
    window_ = window;
    // Under the lock: a call posted meanwhile queues behind these.
    for (std::shared_ptr<dio::CallTicket_t>& ticket : waiting_) PostTicket(window_, std::move(ticket));
    waiting_.clear();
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
