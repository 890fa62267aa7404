#ifndef PAL_COMMONDIALOGS_H
#define PAL_COMMONDIALOGS_H
// PAL_CommonDialogs.h - message boxes, file dialogs and opening a link in the desktop's opener.
// Each can be answered by a handler instead of the user (tests, scripted runs).

#include "pal/gui/PAL_GuiTypes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pal::gui {

// Message box buttons and icons.
enum : std::uint32_t {
    kMbOk = 0x0, kMbOkCancel = 0x1, kMbAbortRetryIgnore = 0x2, kMbYesNoCancel = 0x3, kMbYesNo = 0x4,
    kMbRetryCancel = 0x5, kMbTypeMask = 0xF,
    kMbIconError = 0x10, kMbIconQuestion = 0x20, kMbIconWarning = 0x30, kMbIconInformation = 0x40,
    kMbIconMask = 0xF0,
    kMbDefButton2 = 0x100, kMbDefButton3 = 0x200,
    kMbTaskModal = 0x2000, kMbTopmost = 0x40000,
};

struct MessageBoxRequest_t {
    WindowId_t owner = kNoWindow;
    std::string text;
    std::string caption;
    std::uint32_t flags = 0;
};

// Shows a modal message box and returns the id of the chosen button (kIdOk ...). Any thread:
// from a worker the box is shown on the user-interface thread and the worker waits.
// Without an application object it answers kIdCancel for boxes with Cancel, else the first button.
std::int32_t MessageBox(const MessageBoxRequest_t& request);
std::int32_t MessageBox(WindowId_t owner, const std::string& text, const std::string& caption, std::uint32_t flags);

// Whether a switch of the environment (such as the quiet mode of message boxes in tests and
// scripted runs) is on: set to anything but nothing or "0".
bool EnvironmentSwitchOn(const char* name);

// The box of a thread with a way to the user (HasWayToUser): on the user-interface thread shown
// at once; from a worker shown on the user-interface thread once no modal fence holds it (over
// any modal dialog, the worker's own progress dialog say), the worker waiting for the answer.
// Once the terminate event of the worker's UserWayScope_t is set the question ends without a
// choice (kIdCancel for boxes with Cancel): the box closes, or never opens, and the worker
// returns at once (UserWayEnded tells it why).
std::int32_t AskUser(const MessageBoxRequest_t& request);

// A handler answers every box instead of the user (null restores the real boxes). It runs on
// the user-interface thread. Returns the previous handler.
using MessageBoxHandler_t = std::function<std::int32_t(const MessageBoxRequest_t&)>;
MessageBoxHandler_t SetMessageBoxHandler(MessageBoxHandler_t handler);

struct FileDialogRequest_t {
    WindowId_t owner = kNoWindow;
    bool save = false;
    std::string title;
    // Filter as "Text|pattern;pattern|Text|pattern||"; the pairs become the dialog's filters.
    std::string filter;
    std::string initialPath;
    std::string defaultExtension;
    bool mustExist = true;
};

// The chosen path, or nothing when cancelled.
std::optional<std::string> RunFileDialog(const FileDialogRequest_t& request);
using FileDialogHandler_t = std::function<std::optional<std::string>(const FileDialogRequest_t&)>;
FileDialogHandler_t SetFileDialogHandler(FileDialogHandler_t handler);

// Opens an http, https or file link with the desktop's opener (never through a shell).
// Anything else, or a file link to something that does not exist, is refused: false.
bool OpenLink(const std::string& link);
// A handler receives the checked link instead of the desktop opener.
using OpenLinkHandler_t = std::function<bool(const std::string& url)>;
OpenLinkHandler_t SetOpenLinkHandler(OpenLinkHandler_t handler);
// The link as a URL when it may be opened: http and https URLs as they are, file URLs and
// absolute paths of existing files as file URLs; nothing otherwise.
std::optional<std::string> CheckLink(const std::string& link);

} // namespace pal::gui

#endif
