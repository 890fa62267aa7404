#ifndef TUI_MESSAGEBOX_H
#define TUI_MESSAGEBOX_H
// TUI_MessageBox.h - the message box a worker shows through its owner window (key 1/1): Show
// waits for the user's answer, Post only until the box has its arguments (one-way).

#include "dio/DIO_Proxy.h"
#include "pal/gui/PAL_GuiTypes.h"

#include <cstdint>
#include <string>

namespace tui {

class MessageBoxIntf_t {
public:
    virtual ~MessageBoxIntf_t() = default;
    // The id of the chosen button.
    virtual std::int32_t Show(const std::string& text, std::uint32_t type, std::uint32_t helpId) = 0;
    virtual void Post(const std::string& text, std::uint32_t type, std::uint32_t helpId) = 0;
};

// The application's message box: the program's name as caption, owned by the given window
// (or the main window).
class MessageBox_t : public MessageBoxIntf_t {
public:
    explicit MessageBox_t(pal::gui::WindowId_t owner = pal::gui::kNoWindow) : owner_(owner) {}
    void SetOwner(pal::gui::WindowId_t owner) noexcept { owner_ = owner; }
    std::int32_t Show(const std::string& text, std::uint32_t type, std::uint32_t helpId) override;
    void Post(const std::string& text, std::uint32_t type, std::uint32_t helpId) override;

private:
    pal::gui::WindowId_t owner_;
};

class MessageBoxRef_t : public dio::ReferenceIntf_t {
public:
    explicit MessageBoxRef_t(MessageBoxIntf_t& target) : target_(&target) {}
    void CallDirect(dio::Stack_t& stack) override { Call(stack); }
    void Call(dio::Stack_t& stack) override;

private:
    MessageBoxIntf_t* target_;
};

class ProxyMessageBox_t : public MessageBoxIntf_t, public dio::Proxy_t {
public:
    using dio::Proxy_t::Proxy_t;
    std::int32_t Show(const std::string& text, std::uint32_t type, std::uint32_t helpId) override;
    void Post(const std::string& text, std::uint32_t type, std::uint32_t helpId) override;
};

} // namespace tui

#endif
