#ifndef TUI_PROGRESSDLGINTF_H
#define TUI_PROGRESSDLGINTF_H
// TUI_ProgressDlgIntf.h - what a worker drives of its progress dialog, the dialog's
// user-interface-side reference (key 3/1) and the worker-side proxy. Every call is two-way.

#include "dio/DIO_Exception.h"
#include "dio/DIO_Proxy.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tui {

// The calls every progress interface shares on the channel: SetItemText (0: the item id, then
// the text), SetPos (1: the position) and SetTitle (2: the text); every further selector names
// an operation without arguments. Serve pops a call of that layout off the stack and runs it on
// target; simple[i] is the operation of selector 3 + i. An unknown selector or arguments left
// over are dio::Exception_t. The selector is pushed back for the proxy to check.
template <class Intf, std::size_t N>
void ServeProgressCall(dio::Stack_t& stack, Intf& target, void (Intf::*const (&simple)[N])())
{
    const std::uint32_t selector = stack.PopUInt32(__FILE__, __LINE__);
    if (selector == 0) {
        const std::string text = stack.PopString();
        const std::int32_t item = stack.PopInt32(__FILE__, __LINE__);
        dio::Assert(stack.IsEmpty(), __FILE__, __LINE__);
        target.SetItemText(item, text);
    } else if (selector == 1) {
        const std::int32_t position = stack.PopInt32(__FILE__, __LINE__);
        dio::Assert(stack.IsEmpty(), __FILE__, __LINE__);
        target.SetPos(position);
    } else if (selector == 2) {
        const std::string text = stack.PopString();
        dio::Assert(stack.IsEmpty(), __FILE__, __LINE__);
        target.SetTitle(text);
    } else {
        if (selector - 3 >= N) throw dio::Exception_t(__FILE__, __LINE__);
        dio::Assert(stack.IsEmpty(), __FILE__, __LINE__);
        (target.*simple[selector - 3])();
    }
    stack.PushUInt32(selector);
}

// The user-interface side of a progress interface (key 3/1), bound to one dialog; Call
// dispatches by selector.
template <class Intf>
class ProgressRefBase_t : public dio::ReferenceIntf_t {
public:
    explicit ProgressRefBase_t(Intf& target) : target_(&target) {}
    // Not an entry of this reference.
    void CallDirect(dio::Stack_t&) override { throw dio::Exception_t(__FILE__, __LINE__); }

protected:
    Intf* target_;
};

// The worker side of that layout.
class ProgressProxyBase_t : public dio::Proxy_t {
public:
    using dio::Proxy_t::Proxy_t;

protected:
    // posted: queued without waiting for the dialog (a one-way call).
    void CallSetItemText(std::int32_t itemId, const std::string& text, bool posted = false);
    void CallSetPos(std::int32_t position, bool posted = false);
    void CallSetTitle(const std::string& text);
    void CallSimple(std::uint32_t selector);
};

class ProgressDlgIntf_t {
public:
    virtual ~ProgressDlgIntf_t() = default;
    virtual void SetItemText(std::int32_t itemId, const std::string& text) = 0;
    virtual void SetPos(std::int32_t position) = 0;
    virtual void SetTitle(const std::string& text) = 0;
    virtual void ShowBar() = 0;
    virtual void HideBar() = 0;
    virtual void StartIndefinite() = 0;
    virtual void StopIndefinite() = 0;
    virtual void DisableCancel() = 0;
    virtual void EnableCancel() = 0;
    virtual void HideCancel() = 0;
    virtual void ShowCancel() = 0;
    virtual void SetDone() = 0;
    virtual void End() = 0;
};

// Selectors on the channel.
enum : std::uint32_t {
    kSelSetItemText = 0, kSelSetPos = 1, kSelSetTitle = 2, kSelHideBar = 3, kSelStartIndefinite = 4,
    kSelStopIndefinite = 5, kSelDisableCancel = 6, kSelEnableCancel = 7, kSelHideCancel = 8,
    kSelShowCancel = 9, kSelSetDone = 10, kSelEnd = 11, kSelShowBar = 12,
};

class ProgressDlgRef_t : public ProgressRefBase_t<ProgressDlgIntf_t> {
public:
    using ProgressRefBase_t::ProgressRefBase_t;
    void Call(dio::Stack_t& stack) override;
};

class ProxyProgressDlg_t : public ProgressDlgIntf_t, public ProgressProxyBase_t {
public:
    using ProgressProxyBase_t::ProgressProxyBase_t;
    void SetItemText(std::int32_t itemId, const std::string& text) override { CallSetItemText(itemId, text); }
    void SetPos(std::int32_t position) override { CallSetPos(position); }
    void SetTitle(const std::string& text) override { CallSetTitle(text); }
    void ShowBar() override { Simple(kSelShowBar); }
    void HideBar() override { Simple(kSelHideBar); }
    void StartIndefinite() override { Simple(kSelStartIndefinite); }
    void StopIndefinite() override { Simple(kSelStopIndefinite); }
    void DisableCancel() override { Simple(kSelDisableCancel); }
    void EnableCancel() override { Simple(kSelEnableCancel); }
    void HideCancel() override { Simple(kSelHideCancel); }
    void ShowCancel() override { Simple(kSelShowCancel); }
    void SetDone() override { Simple(kSelSetDone); }
    void End() override { Simple(kSelEnd); }
    // End without waiting for the dialog: the worker's last call, after which it only returns.
    void PostEnd();
    // The text and the position without waiting for the dialog (queued behind the calls before).
    void PostSetItemText(std::int32_t itemId, const std::string& text) { CallSetItemText(itemId, text, true); }
    void PostSetPos(std::int32_t position) { CallSetPos(position, true); }

private:
    void Simple(std::uint32_t selector) { CallSimple(selector); }
};

} // namespace tui

#endif
