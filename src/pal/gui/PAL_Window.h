#ifndef PAL_WINDOW_H
#define PAL_WINDOW_H
// PAL_Window.h - one window object per widget, with the handlers the toolkit overrides, a
// stable id, thread-safe posting by id, and a retained off-screen image for windows that draw
// themselves.
//
// Painting: a window that draws itself (Kind_t::kCustom) keeps an image of its client area.
// Invalidate marks a part of it; the layer then calls OnEraseBackground and OnPaint with a device
// context over the image, outside the toolkit's own paint event, which only copies the image to
// the screen. A ClientDc may draw on the image at any time (tool feedback, progressive copies);
// what it drew reaches the screen when it ends. UpdateNow runs a pending paint at once.
//
// Threads: every call here belongs to the user-interface thread except Post, which any thread
// may call. A post to a window that is gone (or goes before the post is delivered) is dropped.

#include "pal/gui/PAL_GuiTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QWidget;
class QImage;

namespace pal::gui {

class Dc_t;
class Region_t;
class WindowBridge_t;

// A posted or sent message. payload carries shared data with the message (call records of
// the cross-thread layer): the poster and the receiver both keep it alive, never a raw pointer.
struct Message_t {
    std::uint32_t message = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
    std::shared_ptr<void> payload;
};

// What a command's user interface shows (toolbar buttons, menu items).
struct CommandState_t {
    bool enabled = true;
    bool checked = false;
};

enum class ScrollBar_t : std::uint8_t { kHorizontal = 0, kVertical = 1 };
// What the user did with a scroll bar; the window then sets the new position itself.
enum class ScrollCode_t : std::uint8_t {
    kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5,
    kTop = 6, kBottom = 7, kEndScroll = 8,
};
// A scroll bar's range: positions min to max, page the visible part, pos the thumb.
struct ScrollInfo_t {
    std::int32_t min = 0, max = 0, page = 0, pos = 0;
};

struct MinMaxInfo_t {
    Size_t minTrackSize;   // 0, 0: no minimum
    Size_t maxTrackSize;   // 0, 0: no maximum
};

// Window style flags the toolkit reads or changes.
enum WindowStyle_t : std::uint32_t {
    kWsChild = 1u << 0,
    kWsVisible = 1u << 1,
    kWsDisabled = 1u << 2,
    kWsBorder = 1u << 3,
    kWsTabStop = 1u << 4,
    kWsThickFrame = 1u << 5,     // resizable
    kWsCaption = 1u << 6,
    kWsSysMenu = 1u << 7,        // the close box: without it a close request is ignored
    kWsVScroll = 1u << 8,
    kWsHScroll = 1u << 9,
    kWsClipChildren = 1u << 10,  // kept for the toolkit's benefit; children are always clipped
    kWsClipSiblings = 1u << 11,
    kWsPopup = 1u << 12,         // a top-level window
    kWsExToolWindow = 1u << 16,
    kWsExControlParent = 1u << 17,
    kWsExTopmost = 1u << 18,
};

class Window_t {
public:
    enum class Kind_t { kCustom, kNative };

    Window_t();
    virtual ~Window_t();
    Window_t(const Window_t&) = delete;
    Window_t& operator=(const Window_t&) = delete;

    // --- life
    // Creates a window that draws itself: a child of parent (kWsChild) at rect in the parent's
    // client coordinates, or a top-level window (parent may be null) at rect in screen
    // coordinates. False when this object already has a window.
    bool Create(Window_t* parent, const Rect_t& rect, std::uint32_t style, std::int32_t controlId = 0);
    // Binds this object to an existing widget that no window object owns yet, or takes it over
    // from the object that owns it (the dialog's default object for a control). The widget's
    // life stays with its parent widget. False when this object already has a window.
    bool Attach(QWidget* widget);
    // Destroys the window: OnDestroy, then the widget; children go with it.
    void Destroy();
    // The same, but the widget, hidden at once, is deleted by the event loop once it runs
    // again: the object is free of it now, the cost of freeing it comes later.
    void DestroyLater();
    bool HasWindow() const noexcept;
    WindowId_t Id() const noexcept { return id_; }

    // The window object of an id, or null (user-interface thread only).
    static Window_t* FromId(WindowId_t id) noexcept;
    // The window object that owns a widget, or null.
    static Window_t* FromWidget(const QWidget* widget) noexcept;

    // --- messages
    // Queues a message for the window with that id; any thread. False when no such window
    // exists now; a message whose window is gone by the time it is delivered is dropped.
    static bool Post(WindowId_t id, Message_t message);
    static bool Post(WindowId_t id, std::uint32_t message, std::uint64_t wParam = 0, std::int64_t lParam = 0);
    // Delivers at once on the user-interface thread and returns OnMessage's result
    // (0 when the window does not exist). kMsgCommand, posted or sent, reaches OnCommand with
    // the id in the low 16 bits of wParam and the code in the next 16 (1: handled).
    static std::int64_t Send(WindowId_t id, const Message_t& message);

    // --- tree
    Window_t* GetParent() const noexcept;
    QWidget* GetWidget() const noexcept { return widget_; }
    std::int32_t GetControlId() const noexcept;
    void SetControlId(std::int32_t id);
    // The child window (any depth below this one, nearest first) with that control id, or null.
    Window_t* GetDlgItem(std::int32_t id) const;
    // The top-level window this one lies in.
    Window_t* GetTopLevel() const noexcept;

    // --- geometry
    // Window rectangle in screen coordinates, and in the parent's client coordinates.
    Rect_t GetWindowRect() const;
    Rect_t GetRectInParent() const;
    // Client rectangle: left and top 0.
    Rect_t GetClientRect() const;
    Point_t ClientToScreen(Point_t p) const;
    Point_t ScreenToClient(Point_t p) const;
    Rect_t ClientToScreen(const Rect_t& r) const;
    Rect_t ScreenToClient(const Rect_t& r) const;
    // Moves and sizes: a child in its parent's client coordinates, a top level in screen ones.
    void MoveWindow(const Rect_t& rect, bool repaint = true);
    void SetSize(Size_t size);
    // Asks OnGetMinMaxInfo again and applies its window sizes to a top-level window (done
    // when it is shown; call it after the limits change).
    void ApplyMinMaxInfo();

    // --- state
    void Show(bool show);
    bool IsVisible() const;
    void Enable(bool enable);
    bool IsEnabled() const;
    void SetText(const std::string& text);
    std::string GetText() const;
    std::uint32_t GetStyle() const noexcept { return style_; }
    void ModifyStyle(std::uint32_t remove, std::uint32_t add);
    void SetFocus();
    bool HasFocus() const;
    void BringToTop();

    // --- painting
    void Invalidate(bool erase = true);
    void InvalidateRect(const Rect_t& rect, bool erase = true);
    void InvalidateRegion(const Region_t& region, bool erase = true);
    // Runs a pending OnPaint now and shows the image at once.
    void UpdateNow();
    // The retained image of a window that draws itself (null for native controls).
    QImage* Surface() noexcept;
    // Copies a part of the retained image to the screen (after drawing on it directly).
    void Flush(const Rect_t& rect);

    // --- command states
    // The state the window gives the command's buttons (OnUpdateCommand; enabled by default).
    CommandState_t QueryCommandState(std::int32_t commandId);

    // --- scroll bars of a window that draws itself (kWsVScroll, kWsHScroll at creation or by
    // ShowScrollBar). They stand at the right and bottom edges, outside the client area.
    void ShowScrollBar(ScrollBar_t bar, bool show);
    bool HasScrollBar(ScrollBar_t bar) const;
    void SetScrollInfo(ScrollBar_t bar, const ScrollInfo_t& info);
    ScrollInfo_t GetScrollInfo(ScrollBar_t bar) const;
    void EnableScrollBar(ScrollBar_t bar, bool enable);
    bool IsScrollBarEnabled(ScrollBar_t bar) const;

    // --- timers, mouse capture
    void SetTimer(std::uint32_t timerId, std::uint32_t milliseconds);
    void KillTimer(std::uint32_t timerId);
    void SetCapture();
    void ReleaseCapture();
    bool HasCapture() const;
    // Asks for one OnMouseLeave when the mouse next leaves the window.
    void TrackMouseLeave();

protected:
    // --- handlers; a bool result true means handled (the default handling is skipped).
    virtual void OnCreate() {}
    virtual void OnPaint(Dc_t& dc, const Rect_t& update);
    // Erases the invalid part; the default fills it with the button face colour.
    virtual bool OnEraseBackground(Dc_t& dc);
    virtual void OnSize(std::int32_t width, std::int32_t height);
    virtual void OnGetMinMaxInfo(MinMaxInfo_t& info);
    virtual void OnMove(Point_t) {}
    virtual bool OnMouse(const MouseInput_t&) { return false; }
    virtual void OnMouseLeave() {}
    virtual bool OnMouseWheel(const WheelInput_t&) { return false; }
    virtual bool OnKeyDown(const KeyInput_t&) { return false; }
    virtual bool OnKeyUp(const KeyInput_t&) { return false; }
    virtual bool OnChar(const std::string&) { return false; }
    virtual void OnTimer(std::uint32_t) {}
    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}
    virtual void OnActivate(bool) {}
    virtual void OnActivateApp(bool) {}
    virtual void OnShowWindow(bool) {}
    // The user moved a scroll bar (position: the thumb's for kThumbTrack and kThumbPosition).
    virtual void OnScroll(ScrollBar_t, ScrollCode_t, std::int32_t) {}
    // A command from a child control or a menu (sourceId the control id, code the
    // notification). Returns true when handled; unhandled commands go on to the parent.
    virtual bool OnCommand(std::int32_t sourceId, std::uint32_t code);
    // Sets the state of a command's buttons and menu items; called while the program is idle.
    virtual void OnUpdateCommand(std::int32_t, CommandState_t&) {}
    // A control's own notification, offered to the control before its parent sees it.
    virtual bool OnReflectCommand(std::uint32_t) { return false; }
    virtual bool OnNotify(std::int32_t sourceId, std::int32_t code, std::int64_t detail);
    // The close box or Alt+F4; the default destroys the window.
    virtual void OnClose();
    virtual void OnDestroy() {}
    // Posted and sent messages, and the program's own.
    virtual std::int64_t OnMessage(const Message_t&) { return 0; }
    // Offered every key press before the focused window sees it; true consumes it.
    virtual bool PreTranslateKey(const KeyInput_t&) { return false; }

    // Sends a command or notification from this control to its parent, reflected first.
    void NotifyParentCommand(std::uint32_t code);
    void NotifyParent(std::int32_t code, std::int64_t detail = 0);

    // For subclasses that build their own widget (controls, dialogs).
    void AdoptWidget(QWidget* widget, Kind_t kind, bool owned);

private:
    friend class WindowBridge_t;
    friend class Dc_t;
    void DestroyWindow(bool later);

    std::unique_ptr<WindowBridge_t> bridge_;
    QWidget* widget_ = nullptr;
    WindowId_t id_ = kNoWindow;
    std::uint32_t style_ = 0;
};

} // namespace pal::gui

#endif
