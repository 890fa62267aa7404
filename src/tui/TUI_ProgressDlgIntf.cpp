#include "tui/TUI_ProgressDlgIntf.h"

#include "dio/DIO_Exception.h"

namespace tui {

void ProgressDlgRef_t::CallDirect(dio::Stack_t&)
{
    throw dio::Exception_t(__FILE__, __LINE__);
}

void ProgressDlgRef_t::Call(dio::Stack_t& stack)
{
    const std::uint32_t selector = stack.PopUInt32(__FILE__, __LINE__);
    switch (selector) {
    case kSelSetItemText: {
        const std::string text = stack.PopString();
        const std::int32_t item = stack.PopInt32(__FILE__, __LINE__);
        dio::Assert(stack.IsEmpty(), __FILE__, __LINE__);
        target_->SetItemText(item, text);
        break;
    }
    case kSelSetPos: {
        const std::int32_t position = stack.PopInt32(__FILE__, __LINE__);
        dio::Assert(stack.IsEmpty(), __FILE__, __LINE__);
        target_->SetPos(position);
        break;
    }
    case kSelSetTitle: {
        const std::string text = stack.PopString();
        dio::Assert(stack.IsEmpty(), __FILE__, __LINE__);
        target_->SetTitle(text);
        break;
    }
    default: {
        void (ProgressDlgIntf_t::*call)() = nullptr;
        switch (selector) {
        case kSelHideBar: call = &ProgressDlgIntf_t::HideBar; break;
        case kSelStartIndefinite: call = &ProgressDlgIntf_t::StartIndefinite; break;
        case kSelStopIndefinite: call = &ProgressDlgIntf_t::StopIndefinite; break;
        case kSelDisableCancel: call = &ProgressDlgIntf_t::DisableCancel; break;
        case kSelEnableCancel: call = &ProgressDlgIntf_t::EnableCancel; break;
        case kSelHideCancel: call = &ProgressDlgIntf_t::HideCancel; break;
        case kSelShowCancel: call = &ProgressDlgIntf_t::ShowCancel; break;
        case kSelSetDone: call = &ProgressDlgIntf_t::SetDone; break;
        case kSelEnd: call = &ProgressDlgIntf_t::End; break;
        case kSelShowBar: call = &ProgressDlgIntf_t::ShowBar; break;
        default: throw dio::Exception_t(__FILE__, __LINE__);
        }
        dio::Assert(stack.IsEmpty(), __FILE__, __LINE__);
        (target_->*call)();
    }
    }
    stack.PushUInt32(selector);
}

void ProxyProgressDlg_t::SetItemText(std::int32_t itemId, const std::string& text)
{
    dio::Stack_t stack;
    stack.PushInt32(itemId);
    stack.PushString(text);
    Call(kSelSetItemText, stack);
}

void ProxyProgressDlg_t::SetPos(std::int32_t position)
{
    dio::Stack_t stack;
    stack.PushInt32(position);
    Call(kSelSetPos, stack);
}

void ProxyProgressDlg_t::SetTitle(const std::string& text)
{
    dio::Stack_t stack;
    stack.PushString(text);
    Call(kSelSetTitle, stack);
}

void ProxyProgressDlg_t::PostEnd()
{
    dio::Stack_t stack;
    stack.oneWay = true;
    stack.posted = true;
    Call(kSelEnd, stack);
}

void ProxyProgressDlg_t::Simple(std::uint32_t selector)
{
    dio::Stack_t stack;
    Call(selector, stack);
}

} // namespace tui
