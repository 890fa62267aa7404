#include "tui/TUI_MessageBox.h"

#include "dio/DIO_Exception.h"
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "win/WIN_AppMetaData.h"

namespace tui {

namespace {

enum : std::uint32_t { kSelShow = 0, kSelPost = 1 };

std::string Caption()
{
    try {
        return win::GetAppMetaData().GetProductName();
    } catch (...) {
        return {};
    }
}

} // namespace

std::int32_t MessageBox_t::Show(const std::string& text, std::uint32_t type, std::uint32_t)
{
    pal::gui::WindowId_t owner = owner_;
    if (owner == pal::gui::kNoWindow && pal::gui::Application_t::Instance() != nullptr) {
        owner = pal::gui::Application_t::Instance()->GetMainWindow();
    }
    return pal::gui::MessageBox(owner, text, Caption(), type);
}

void MessageBox_t::Post(const std::string& text, std::uint32_t type, std::uint32_t helpId)
{
    Show(text, type, helpId);
}

void MessageBoxRef_t::Call(dio::Stack_t& stack)
{
    const std::uint32_t selector = stack.PopUInt32(__FILE__, __LINE__);
    const bool oneWay = stack.oneWay;
    if (selector != kSelShow && selector != kSelPost) throw dio::Exception_t(__FILE__, __LINE__);
    const std::uint32_t helpId = stack.PopUInt32(__FILE__, __LINE__);
    const std::uint32_t type = stack.PopUInt32(__FILE__, __LINE__);
    const std::string text = stack.PopString();
    dio::Assert(stack.IsEmpty(), __FILE__, __LINE__);
    if (selector == kSelShow) {
        stack.PushInt32(target_->Show(text, type, helpId));
    } else {
        // The worker goes on as soon as the arguments are taken; the stack is its own again.
        stack.SignalReply();
        target_->Post(text, type, helpId);
        return;
    }
    if (!oneWay) stack.PushUInt32(selector);
}

std::int32_t ProxyMessageBox_t::Show(const std::string& text, std::uint32_t type, std::uint32_t helpId)
{
    dio::Stack_t stack;
    stack.PushString(text);
    stack.PushUInt32(type);
    stack.PushUInt32(helpId);
    Call(kSelShow, stack);
    return stack.PopInt32(__FILE__, __LINE__);
}

void ProxyMessageBox_t::Post(const std::string& text, std::uint32_t type, std::uint32_t helpId)
{
    dio::Stack_t stack;
    stack.oneWay = true;
    stack.PushString(text);
    stack.PushUInt32(type);
    stack.PushUInt32(helpId);
    Call(kSelPost, stack);
}

} // namespace tui
