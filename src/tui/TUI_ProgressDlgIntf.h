#ifndef TUI_PROGRESSDLGINTF_H
#define TUI_PROGRESSDLGINTF_H
// TUI_ProgressDlgIntf.h - what a worker drives of its progress dialog, the dialog's
// user-interface-side reference (key 3/1) and the worker-side proxy. Every call is two-way.

#include "dio/DIO_Proxy.h"

#include <cstdint>
#include <string>

namespace tui {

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

class ProgressDlgRef_t : public dio::ReferenceIntf_t {
public:
    explicit ProgressDlgRef_t(ProgressDlgIntf_t& target) : target_(&target) {}
    // Not an entry of this reference: throws dio::Exception_t.
    void CallDirect(dio::Stack_t& stack) override;
    void Call(dio::Stack_t& stack) override;

private:
    ProgressDlgIntf_t* target_;
};

class ProxyProgressDlg_t : public ProgressDlgIntf_t, public dio::Proxy_t {
public:
    using dio::Proxy_t::Proxy_t;
    void SetItemText(std::int32_t itemId, const std::string& text) override;
    void SetPos(std::int32_t position) override;
    void SetTitle(const std::string& text) override;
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

private:
    void Simple(std::uint32_t selector);
};

} // namespace tui

#endif
