/*
 * Carries progress calls over a channel as argument stacks. The proxy methods push their arguments
 * and pass the stack to Call with a selector; on the dialog's side ProgressDlgRef_t::Call unpacks
 * it and runs the matching method of its target. Both sides depend on the same selector numbers
 * and argument order.
 */
#include "tui/TUI_ProgressDlgIntf.h"

#include "dio/DIO_Exception.h"

namespace tui {

void ProgressDlgRef_t::Call(dio::Stack_t& stack)
{
    // Selectors 3 to 12.
    static void (ProgressDlgIntf_t::*const kSimple[])() = {
        &ProgressDlgIntf_t::HideBar,     &ProgressDlgIntf_t::StartIndefinite, &ProgressDlgIntf_t::StopIndefinite,
        &ProgressDlgIntf_t::DisableCancel, &ProgressDlgIntf_t::EnableCancel, &ProgressDlgIntf_t::HideCancel,
        &ProgressDlgIntf_t::ShowCancel,  &ProgressDlgIntf_t::SetDone,         &ProgressDlgIntf_t::End,
        &ProgressDlgIntf_t::ShowBar,
    };
    // The table is indexed by selector minus 3, so its order must follow the kSel values: selector
    // 11 picks entry 8, End.
    ServeProgressCall(stack, *target_, kSimple);
}

void ProgressProxyBase_t::CallSetItemText(std::int32_t itemId, const std::string& text, bool posted)
{
    dio::Stack_t stack;
    stack.oneWay = stack.posted = posted;
    // The id goes below the text because the serving side pops the text first.
    stack.PushInt32(itemId);
    stack.PushString(text);
    Call(0, stack);
}

void ProgressProxyBase_t::CallSetPos(std::int32_t position, bool posted)
{
    dio::Stack_t stack;
    stack.oneWay = stack.posted = posted;
    stack.PushInt32(position);
    Call(1, stack);
}

void ProgressProxyBase_t::CallSetTitle(const std::string& text)
{
    dio::Stack_t stack;
    stack.PushString(text);
    Call(2, stack);
}

void ProxyProgressDlg_t::PostEnd()
{
    dio::Stack_t stack;
    stack.oneWay = true;
    stack.posted = true;
    Call(kSelEnd, stack);
}

void ProgressProxyBase_t::CallSimple(std::uint32_t selector)
{
    dio::Stack_t stack;
    Call(selector, stack);
}

} // namespace tui
