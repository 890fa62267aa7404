#ifndef PAL_MENU_H
#define PAL_MENU_H
// PAL_Menu.h - popup menus from menu items (the resource file's menus or built in code), and
// accelerator tables that turn key presses into commands.

#include "pal/PAL_ResourceTemplates.h"
#include "pal/gui/PAL_GuiTypes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pal::gui {

class Window_t;

// Shows the menu at a screen point and returns the chosen command id, 0 when the menu was
// dismissed. Texts use "&" for the mnemonic and "&&" for an ampersand; "\t" starts the key text.
std::uint32_t TrackPopupMenu(Window_t* owner, Point_t screenPoint, const std::vector<MenuItem_t>& items);
// A handler answers instead of the user (tests); it runs on the user-interface thread.
using PopupMenuHandler_t = std::function<std::uint32_t(Point_t, const std::vector<MenuItem_t>&)>;
PopupMenuHandler_t SetPopupMenuHandler(PopupMenuHandler_t handler);

class AcceleratorTable_t {
public:
    AcceleratorTable_t() = default;
    // Entries with a key name the table does not know are left out.
    explicit AcceleratorTable_t(const std::vector<Accelerator_t>& entries);

    // The command of the key press, if the table has one.
    std::optional<std::uint32_t> Translate(const KeyInput_t& key) const;
    bool IsEmpty() const noexcept { return entries_.empty(); }

    // The virtual key of a key name of the resource sources ("A", "F5", "PageUp", "Plus" ...); 0 when unknown.
    static std::uint32_t KeyFromName(const std::string& name);

private:
    struct Entry_t {
        std::uint32_t key;
        std::uint16_t modifiers;
        std::uint32_t command;
    };
    std::vector<Entry_t> entries_;
};

} // namespace pal::gui

#endif
