#ifndef AFX_DIALOGTOOLBAR_H
#define AFX_DIALOGTOOLBAR_H
// AFX_DialogToolBar.h - a toolbar hosted in a dialog over a placeholder control.
//
// A toolbar resource is a bitmap (its images side by side, each as wide as the bitmap is high)
// and a menu of the same id whose command items are the buttons in order (separators between
// groups). A button's tooltip is its command's string after the first line break, at most 80
// characters. Clicking a button sends its command to the dialog; while the program is idle the
// buttons take their state from the dialog (Window_t::OnUpdateCommand).

#include "pal/gui/PAL_Window.h"

#include <cstdint>
#include <vector>

class QToolBar;

namespace pal {
class ResourceFile_t;
}

namespace afx {

class DialogToolBar_t : public pal::gui::Window_t {
public:
    static constexpr const char* kClassName = "AFX_TOOLBAR_WND";
    static constexpr std::int32_t kToolBarId = 0xE800;

    ~DialogToolBar_t() override;
    // Registers the toolbar's window class once per process.
    static void RegisterWindowClass();
    // Creates the bar in the dialog, loads the toolbar resource, hides the placeholder and
    // takes it out of the tab order, and covers its rectangle.
    void Create(pal::gui::Window_t& dialog, std::uint32_t toolBarId, std::int32_t placeholderId, std::uint32_t style = 0);
    // The same from a given resource file.
    void Create(pal::gui::Window_t& dialog, const pal::ResourceFile_t& file, std::uint32_t toolBarId, std::int32_t placeholderId);
    void PlaceOverControl();
    // The state of every button from the parent dialog (the idle update).
    void UpdateButtons();
    std::vector<std::uint32_t> GetCommands() const { return commands_; }
    QToolBar* Bar() const;

private:
    std::int32_t placeholder_ = 0;
    std::vector<std::uint32_t> commands_;
    int idle_ = 0;
};

} // namespace afx

#endif
