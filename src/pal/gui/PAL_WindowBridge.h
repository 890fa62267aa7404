#ifndef PAL_WINDOWBRIDGE_H
#define PAL_WINDOWBRIDGE_H
// PAL_WindowBridge.h - inside the window layer: the Qt side of one window object (event filter,
// retained image, pending paint, timers) and the widget that shows a retained image.

#include "pal/gui/PAL_Window.h"

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QRegion>
#include <QWidget>

#include <QPointer>
#include <QScrollBar>

#include <map>

namespace pal::gui {

// Custom event types of the layer.
enum : int {
    kPaintRequestEvent = QEvent::User + 0x301,
    kPostedMessageEvent = QEvent::User + 0x302,
    kCallEvent = QEvent::User + 0x303,
};

// Widget of a window that draws itself: paints the retained image.
class SurfaceWidget_t : public QWidget {
public:
    explicit SurfaceWidget_t(QWidget* parent) : QWidget(parent) {}
    QImage surface;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class WindowBridge_t : public QObject {
public:
    WindowBridge_t(Window_t& owner, QWidget* widget, Window_t::Kind_t kind, bool owned);
    ~WindowBridge_t() override;

    Window_t& owner;
    QWidget* widget;
    Window_t::Kind_t kind;
    bool owned;
    bool destroyNotified = false;
    bool trackLeave = false;
    QRegion dirty;
    bool erase = false;
    bool paintPosted = false;
    bool inPaint = false;
    std::map<std::uint32_t, int> timers;  // program id -> Qt timer id

    // Depth of event handling in progress in any window: while it is above 0, a destroyed
    // window's widget and bridge go with deleteLater, never under a running handler.
    static int busy;
    struct Busy_t {
        Busy_t() { ++busy; }
        ~Busy_t() { --busy; }
    };
    // Frees a bridge (and an owned widget) now or, under a running handler, later.
    // later: the widget is hidden and deleted by the event loop, as inside a handler.
    static void Dispose(std::unique_ptr<WindowBridge_t> bridge, QWidget* widget, bool deleteWidget, bool later = false);

    QPointer<QScrollBar> bars[2];
    QScrollBar* Bar(ScrollBar_t which) const { return bars[static_cast<int>(which)]; }
    // The client size: the widget less the visible scroll bars.
    QSize ClientSize() const;
    void PlaceBars();
    static void CallScroll(Window_t& w, ScrollBar_t b, ScrollCode_t c, std::int32_t p) { w.OnScroll(b, c, p); }

    QImage* Surface();
    void Invalidate(const QRegion& region, bool erase);
    void PaintNow();
    void ResizeSurface(QSize size);

    // Calls the protected handlers of a window object.
    static void CallDestroy(Window_t& w) { w.OnDestroy(); }
    static bool CallPreTranslate(Window_t& w, const KeyInput_t& k) { return w.PreTranslateKey(k); }
    static std::int64_t CallMessage(Window_t& w, const Message_t& m) { return w.OnMessage(m); }
    // kMsgCommand (wParam: id in the low 16 bits, code in the next 16) goes to OnCommand.
    static std::int64_t Deliver(Window_t& w, const Message_t& m)
    {
        if (m.message == kMsgCommand)
            return w.OnCommand(static_cast<std::int32_t>(m.wParam & 0xFFFF), static_cast<std::uint32_t>((m.wParam >> 16) & 0xFFFF)) ? 1 : 0;
        return w.OnMessage(m);
    }
    static bool CallCommand(Window_t& w, std::int32_t id, std::uint32_t code) { return w.OnCommand(id, code); }
    static bool CallReflect(Window_t& w, std::uint32_t code) { return w.OnReflectCommand(code); }
    static bool CallNotify(Window_t& w, std::int32_t id, std::int32_t code, std::int64_t d) { return w.OnNotify(id, code, d); }
    static void Command(Window_t& w, std::uint32_t code) { w.NotifyParentCommand(code); }
    static void Notify(Window_t& w, std::int32_t code, std::int64_t detail) { w.NotifyParent(code, detail); }
    static void CallGetMinMax(Window_t& w, MinMaxInfo_t& info) { w.OnGetMinMaxInfo(info); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
};

KeyInput_t KeyFromQt(const QKeyEvent& event);

// Qt hands a key press that its receiver leaves unused on to the receiver's parents, as the same
// event object; only the first window on that way offers it to PreTranslateKey. The application
// counts the key presses it delivers, so that a later press whose event happens to reuse the
// address of an earlier one is still told apart from it.
void CountKeyPressDelivery() noexcept;

} // namespace pal::gui

#endif
