// PAL_Window.cpp - window objects, their registry of ids, posting, and the retained image.
#include "pal/gui/PAL_Window.h"

#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_ControlWiring.h"
#include "pal/gui/PAL_Dc.h"
#include "pal/gui/PAL_WindowBridge.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace pal::gui {

namespace {

// Ties window objects to Qt widgets: an attached widget carries its window's id as a property, and
// a locked registry leads from the id back to the object. A bridge filters the widget's events
// into the window's handlers, keeps its timers and dirty region, and has custom windows paint into
// a retained image that paintEvent() copies to the screen. Posted messages pass through a
// dispatcher on the application's thread, which looks the id up on arrival. Handlers may destroy
// their own window, so much of the code holds ids or guarded pointers across calls, and bridges
// are deleted later while a handler runs.
const char* const kWindowIdProperty = "palWindowId";
const char* const kControlIdProperty = "palControlId";

// The mutex guards the map alone; the counter is atomic, so NewId() takes no lock.
struct Registry_t {
    std::mutex mutex;
    std::unordered_map<WindowId_t, Window_t*> windows;
    std::atomic<WindowId_t> next{1};
};

Registry_t& Windows()
{
    static Registry_t* registry = new Registry_t;  // outlives every window, also at exit
    return *registry;
}

WindowId_t NewId()
{
    WindowId_t id = Windows().next.fetch_add(1);
    // The counter can come round to the value that means no window, which must not name a real
    // one.
    if (id == kNoWindow) id = Windows().next.fetch_add(1);
    return id;
}

// A posted message on its way; delivered by the dispatcher on the user-interface thread.
class PostedEvent_t : public QEvent {
public:
    PostedEvent_t(WindowId_t target, Message_t message)
        : QEvent(static_cast<QEvent::Type>(kPostedMessageEvent)), target(target), message(std::move(message)) {}
    // An id rather than a pointer: a window destroyed between posting and delivery is then simply
    // not found.
    WindowId_t target;
    Message_t message;
};

class Dispatcher_t : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() != static_cast<QEvent::Type>(kPostedMessageEvent)) return QObject::event(e);
        auto* posted = static_cast<PostedEvent_t*>(e);
        // Marks a handler as running, so that Dispose() puts off deleting a bridge the handler
        // destroys instead of freeing it under the call.
        const WindowBridge_t::Busy_t busyNow;
        if (Window_t* window = Window_t::FromId(posted->target)) {
            if (window->HasWindow()) WindowBridge_t::Deliver(*window, posted->message);
        }
        return true;
    }
};

std::mutex g_dispatcherMutex;
Dispatcher_t* g_dispatcher = nullptr;

Dispatcher_t* Dispatcher()
{
    std::lock_guard<std::mutex> lock(g_dispatcherMutex);
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application there is no thread to deliver on, and Post() then returns false.
    if (!app) return nullptr;
    if (!g_dispatcher) {
        g_dispatcher = new Dispatcher_t;
        // The first post may come from a worker thread. The move has to precede setParent(),
        // because Qt moves no object that has a parent and wants parent and child in one thread.
        g_dispatcher->moveToThread(app->thread());
        g_dispatcher->setParent(app);
        // The application deletes the dispatcher as its child. Clearing the pointer lets a later
        // application get a new one instead of a dangling one.
        QObject::connect(g_dispatcher, &QObject::destroyed, [] {
            std::lock_guard<std::mutex> l(g_dispatcherMutex);
            g_dispatcher = nullptr;
        });
    }
    return g_dispatcher;
}

std::uint32_t MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    std::uint32_t flags = 0;
    if (buttons & Qt::LeftButton) flags |= kMkLButton;
    if (buttons & Qt::RightButton) flags |= kMkRButton;
    if (buttons & Qt::MiddleButton) flags |= kMkMButton;
    if (mods & Qt::ShiftModifier) flags |= kMkShift;
    if (mods & Qt::ControlModifier) flags |= kMkControl;
    return flags;
}

// The key press last offered to PreTranslateKey: its address and the delivery it came with.
const QEvent* g_lastPreTranslated = nullptr;
// An address alone does not identify a key press, as a later event can lie at the same place in
// memory; the delivery number tells the two apart.
std::uint64_t g_lastPreTranslatedDelivery = 0;
std::uint64_t g_keyPressDelivery = 0;

} // namespace

// Starts a new delivery: the next key press the filter sees is offered to PreTranslateKey() even
// if its event has the address of the last one.
void CountKeyPressDelivery() noexcept { ++g_keyPressDelivery; }

// Translates a Qt key into the kVk codes, with letters and digits as their characters. A key
// without a translation gives 0: the filter then skips OnKeyDown(), but still offers the press to
// PreTranslateKey() and its text to OnChar().
KeyInput_t KeyFromQt(const QKeyEvent& event)
{
    KeyInput_t k;
    const int key = event.key();
    k.repeat = event.isAutoRepeat();
    k.shift = event.modifiers() & Qt::ShiftModifier;
    k.control = event.modifiers() & Qt::ControlModifier;
    k.alt = event.modifiers() & Qt::AltModifier;
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    // Qt::Key_C gives 'A' + 2 = 'C', with or without Shift. In the next branch Qt::Key_7 gives '7'
    // from the main keys and kVkNumpad0 + 7 from the keypad.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) k.key = static_cast<std::uint32_t>('A' + key - Qt::Key_A);
    else if (key >= Qt::Key_0 && key <= Qt::Key_9) k.key = keypad ? kVkNumpad0 + static_cast<std::uint32_t>(key - Qt::Key_0) : static_cast<std::uint32_t>('0' + key - Qt::Key_0);
    else if (key >= Qt::Key_F1 && key <= Qt::Key_F24) k.key = kVkF1 + static_cast<std::uint32_t>(key - Qt::Key_F1);
    else switch (key) {
        case Qt::Key_Backspace: k.key = kVkBack; break;
        // Qt reports Shift+Tab as a key of its own; both become kVkTab, and the shift flag tells
        // the direction.
        case Qt::Key_Tab: case Qt::Key_Backtab: k.key = kVkTab; break;
        case Qt::Key_Return: case Qt::Key_Enter: k.key = kVkReturn; break;
        case Qt::Key_Shift: k.key = kVkShift; break;
        case Qt::Key_Control: k.key = kVkControl; break;
        case Qt::Key_Alt: k.key = kVkMenu; break;
        case Qt::Key_Pause: k.key = kVkPause; break;
        case Qt::Key_Escape: k.key = kVkEscape; break;
        case Qt::Key_Space: k.key = kVkSpace; break;
        case Qt::Key_PageUp: k.key = kVkPrior; break;
        case Qt::Key_PageDown: k.key = kVkNext; break;
        case Qt::Key_End: k.key = kVkEnd; break;
        case Qt::Key_Home: k.key = kVkHome; break;
        case Qt::Key_Left: k.key = kVkLeft; break;
        case Qt::Key_Up: k.key = kVkUp; break;
        case Qt::Key_Right: k.key = kVkRight; break;
        case Qt::Key_Down: k.key = kVkDown; break;
        case Qt::Key_Insert: k.key = kVkInsert; break;
        case Qt::Key_Delete: k.key = kVkDelete; break;
        case Qt::Key_Plus: k.key = keypad ? kVkAdd : kVkOemPlus; break;
        case Qt::Key_Minus: k.key = keypad ? kVkSubtract : kVkOemMinus; break;
        case Qt::Key_Asterisk: k.key = kVkMultiply; break;
        case Qt::Key_Slash: k.key = keypad ? static_cast<std::uint32_t>(kVkDivide) : 0xBFu; break;
        case Qt::Key_Comma: k.key = kVkOemComma; break;
        case Qt::Key_Period: k.key = keypad ? kVkDecimal : kVkOemPeriod; break;
        default: k.key = 0; break;
    }
    return k;
}

// --- the surface widget and the bridge

int WindowBridge_t::busy = 0;

// Takes a bridge out of service and then deletes it, with the widget if asked. Timers and filter
// go first and the widget pointer becomes null, so no further event reaches the owner even if the
// bridge itself lives on for a while.
void WindowBridge_t::Dispose(std::unique_ptr<WindowBridge_t> bridge, QWidget* widget, bool deleteWidget, bool later)
{
    if (bridge) {
        for (const auto& t : bridge->timers) bridge->killTimer(t.second);
        bridge->timers.clear();
        if (bridge->widget) bridge->widget->removeEventFilter(bridge.get());
        bridge->widget = nullptr;
        bridge->disconnect();
    }
    // A handler on the stack still returns into the bridge and perhaps the widget, so both are
    // left to the event loop. Hiding the widget makes it vanish at once all the same.
    if (busy > 0 || later) {
        if (bridge) bridge.release()->deleteLater();
        if (widget && deleteWidget) {
            widget->hide();
            widget->deleteLater();
        }
        return;
    }
    bridge.reset();
    if (widget && deleteWidget) delete widget;
}

void SurfaceWidget_t::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (!surface.isNull()) {
        // Copies just the exposed parts of the retained image. No window handler runs here, so
        // uncovering a window does not call OnPaint().
        for (const QRect& r : event->region()) painter.drawImage(r.topLeft(), surface, r);
    }
}

WindowBridge_t::WindowBridge_t(Window_t& owner, QWidget* widget, Window_t::Kind_t kind, bool owned)
    : owner(owner), widget(widget), kind(kind), owned(owned)
{
    widget->installEventFilter(this);
    if (kind == Window_t::Kind_t::kCustom) {
        // The image covers the client area, so Qt need not clear the background first, which would
        // flicker. Mouse tracking below brings moves without a pressed button.
        widget->setAttribute(Qt::WA_OpaquePaintEvent);
        widget->setMouseTracking(true);
        ResizeSurface(ClientSize());
    }
}

// The widget's size less its shown scroll bars: 200 x 100 with a vertical bar 16 wide gives 184 x
// 100. It asks isVisibleTo() and not isVisible(), so the result is also right before the window
// itself is shown.
QSize WindowBridge_t::ClientSize() const
{
    if (!widget) return {};
    QSize size = widget->size();
    if (QScrollBar* v = Bar(ScrollBar_t::kVertical); v && v->isVisibleTo(widget)) size.rwidth() -= v->sizeHint().width();
    if (QScrollBar* h = Bar(ScrollBar_t::kHorizontal); h && h->isVisibleTo(widget)) size.rheight() -= h->sizeHint().height();
    return size.expandedTo(QSize(0, 0));
}

// Gives the bars the strips that ClientSize() leaves free, so a bar's visibility must be set
// before the call. With both bars shown, the corner between them stays uncovered.
void WindowBridge_t::PlaceBars()
{
    if (!widget) return;
    const QSize client = ClientSize();
    if (QScrollBar* v = Bar(ScrollBar_t::kVertical)) v->setGeometry(client.width(), 0, widget->width() - client.width(), client.height());
    if (QScrollBar* h = Bar(ScrollBar_t::kHorizontal)) h->setGeometry(0, client.height(), client.width(), widget->height() - client.height());
}

WindowBridge_t::~WindowBridge_t()
{
    if (widget) widget->removeEventFilter(this);
}

QImage* WindowBridge_t::Surface()
{
    // Only custom windows have an image. The test also protects the cast, as a native widget is no
    // SurfaceWidget_t.
    if (kind != Window_t::Kind_t::kCustom || !widget) return nullptr;
    return &static_cast<SurfaceWidget_t*>(widget)->surface;
}

void WindowBridge_t::ResizeSurface(QSize size)
{
    QImage* surface = Surface();
    if (!surface) return;
    // A size of zero would make a null image, on which no painter can start; one pixel keeps
    // drawing possible in a collapsed window.
    size = size.expandedTo(QSize(1, 1));
    if (surface->size() == size) return;
    QImage next(size, QImage::Format_RGB32);
    next.fill(ToQColor(GetSysColor(SysColor_t::kBtnFace)));
    // The old picture stays at the top left and the new area shows the face colour until the
    // window has painted again.
    if (!surface->isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, *surface);
    }
    *surface = std::move(next);
}

// Collects what has to be painted again. Native widgets draw themselves, so for them the region
// goes straight to Qt; for custom ones it is cut to the client area and added to dirty.
void WindowBridge_t::Invalidate(const QRegion& region, bool eraseToo)
{
    if (!widget) return;
    if (kind == Window_t::Kind_t::kNative) {
        widget->update(region);
        return;
    }
    dirty += region.intersected(QRect(QPoint(0, 0), ClientSize()));
    // A request to erase holds until the next paint, even if later calls do not ask for it.
    erase = erase || eraseToo;
    // At most one request waits in the queue. Ten calls before the event loop runs again lead to
    // one OnPaint() over their joined region.
    if (!paintPosted && !dirty.isEmpty()) {
        paintPosted = true;
        QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(kPaintRequestEvent)));
    }
}

void WindowBridge_t::PaintNow()
{
    // The inPaint test keeps a handler that calls UpdateNow() from entering its own painting
    // again.
    if (!widget || kind != Window_t::Kind_t::kCustom || dirty.isEmpty() || inPaint) return;
    inPaint = true;
    const QRegion region = dirty;
    const bool eraseNow = erase;
    // Region and flag are taken and cleared before the handlers run, so what OnPaint() itself
    // invalidates is kept for the next paint and not lost at the end of this one.
    dirty = QRegion();
    erase = false;
    // Clears the flag on every way out, including the early return below.
    struct Reset_t {
        bool& flag;
        ~Reset_t() { flag = false; }
    } reset{inPaint};
    QPointer<QWidget> guard(widget);
    {
        ClientDc_t dc(owner);
        const Region_t clip(region);
        dc.SelectClipRegion(&clip);
        if (eraseNow) owner.OnEraseBackground(dc);
        if (!guard || !widget) return;  // the handler destroyed the window
        // The handler gets the bounding rectangle, but the clip keeps to the region. Dirty squares
        // at 0,0-10,10 and 90,90-100,100 give 0,0-100,100, and drawing between them has no effect.
        owner.OnPaint(dc, FromQRect(region.boundingRect()));
    }
    // The handlers drew into the image; this has Qt copy it to the screen.
    if (guard && widget) widget->update(region);
}

void WindowBridge_t::timerEvent(QTimerEvent* event)
{
    const Busy_t busyNow;
    for (const auto& [id, qtId] : timers) {
        if (qtId == event->timerId()) {
            owner.OnTimer(id);
            // The search has to end here, because OnTimer() may have set or killed timers and so
            // changed the map being walked.
            return;
        }
    }
}

bool WindowBridge_t::event(QEvent* e)
{
    if (e->type() == static_cast<QEvent::Type>(kPaintRequestEvent)) {
        const Busy_t busyNow;
        // Cleared before painting, so that an invalidation made by OnPaint() can post a new
        // request.
        paintPosted = false;
        PaintNow();
        return true;
    }
    return QObject::event(e);
}

// Turns the widget's events into calls of the owner's handlers. Returning true keeps the event
// from the widget; size, move, focus and show events return false, so Qt's own handling follows.
bool WindowBridge_t::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != widget || !widget) return false;
    const Busy_t busyNow;
    Window_t& w = owner;
    switch (e->type()) {
    case QEvent::Resize: {
        auto* r = static_cast<QResizeEvent*>(e);
        if (kind == Window_t::Kind_t::kCustom) {
            // The bars and the image take their new size before OnSize() runs, so that a handler
            // that draws at once finds the right surface. The size it gets leaves out shown scroll
            // bars.
            PlaceBars();
            ResizeSurface(ClientSize());
            Invalidate(QRect(QPoint(0, 0), ClientSize()), true);
            w.OnSize(ClientSize().width(), ClientSize().height());
            return false;
        }
        w.OnSize(r->size().width(), r->size().height());
        return false;
    }
    case QEvent::Move:
        w.OnMove({widget->x(), widget->y()});
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        MouseInput_t in;
        const bool press = e->type() == QEvent::MouseButtonPress;
        const bool dbl = e->type() == QEvent::MouseButtonDblClick;
        // Qt sends a double click in place of the second press. The middle button has no
        // double-click action, so there it counts as another press and no press is lost.
        if (e->type() == QEvent::MouseMove) in.action = MouseAction_t::kMove;
        else if (m->button() == Qt::LeftButton) in.action = dbl ? MouseAction_t::kLeftDoubleClick : press ? MouseAction_t::kLeftDown : MouseAction_t::kLeftUp;
        else if (m->button() == Qt::RightButton) in.action = dbl ? MouseAction_t::kRightDoubleClick : press ? MouseAction_t::kRightDown : MouseAction_t::kRightUp;
        else if (m->button() == Qt::MiddleButton) in.action = (press || dbl) ? MouseAction_t::kMiddleDown : MouseAction_t::kMiddleUp;
        else return false;
        // These are the buttons held after the event: when the left button alone is released,
        // kMkLButton is no longer set.
        in.flags = MouseFlags(m->buttons(), m->modifiers());
        in.point = {static_cast<std::int32_t>(m->position().x()), static_cast<std::int32_t>(m->position().y())};
        in.time = static_cast<std::uint32_t>(m->timestamp());
        return w.OnMouse(in);
    }
    case QEvent::Leave:
        if (trackLeave) {
            // One request brings one call. The flag is cleared first, so that OnMouseLeave() can
            // ask for the next leave itself.
            trackLeave = false;
            w.OnMouseLeave();
        }
        return false;
    case QEvent::Wheel: {
        auto* wh = static_cast<QWheelEvent*>(e);
        WheelInput_t in;
        const QPoint delta = wh->angleDelta();
        // Vertical turning wins: a delta of (120, 0) is horizontal with 120, but (30, 120) is
        // vertical with 120.
        in.horizontal = delta.y() == 0 && delta.x() != 0;
        in.delta = in.horizontal ? delta.x() : delta.y();
        in.flags = MouseFlags(wh->buttons(), wh->modifiers());
        // The wheel's point is in screen coordinates, unlike that of the mouse buttons and moves,
        // which is in the widget's.
        const QPointF g = wh->globalPosition();
        in.point = {static_cast<std::int32_t>(g.x()), static_cast<std::int32_t>(g.y())};
        return w.OnMouseWheel(in);
    }
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        const KeyInput_t key = KeyFromQt(*k);
        // Qt passes a key press nobody accepted on to the parent widget, whose filter then sees
        // the same event. The walk below has already asked all parents, so without this test they
        // would be asked again at each level.
        if (g_lastPreTranslated != e || g_lastPreTranslatedDelivery != g_keyPressDelivery) {
            g_lastPreTranslated = e;
            g_lastPreTranslatedDelivery = g_keyPressDelivery;
            for (Window_t* p = &w; p; p = p->GetParent())
                if (p->PreTranslateKey(key)) return true;
        }
        if (key.key != 0 && w.OnKeyDown(key)) return true;
        // OnChar() gets the typed text as UTF-8, and only when OnKeyDown() did not take the key.
        // Enter, Escape and other control characters are not printable and stop here.
        if (!k->text().isEmpty() && k->text().at(0).isPrint() && w.OnChar(k->text().toStdString())) return true;
        return false;
    }
    case QEvent::KeyRelease:
        return w.OnKeyUp(KeyFromQt(*static_cast<QKeyEvent*>(e)));
    case QEvent::FocusIn: {
        // OnSetFocus() may destroy the window; the guard then turns null and the notification is
        // left out.
        QPointer<QWidget> guard(widget);
        w.OnSetFocus();
        if (guard && (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget))) w.NotifyParentCommand(kEnSetFocus);
        return false;
    }
    case QEvent::FocusOut: {
        QPointer<QWidget> guard(widget);
        w.OnKillFocus();
        if (guard && (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget))) w.NotifyParentCommand(kEnKillFocus);
        return false;
    }
    case QEvent::WindowActivate:
        w.OnActivate(true);
        return false;
    case QEvent::WindowDeactivate:
        w.OnActivate(false);
        return false;
    case QEvent::Show:
        if (widget->isWindow()) w.ApplyMinMaxInfo();
        w.OnShowWindow(true);
        return false;
    case QEvent::Hide:
        w.OnShowWindow(false);
        return false;
    case QEvent::Close:
        // Qt's own closing is refused, as it would hide the widget behind the window object's
        // back. OnClose() decides what happens, and without kWsSysMenu the request has no effect.
        e->ignore();
        if (w.GetStyle() & kWsSysMenu) w.OnClose();
        return true;
    default:
        return false;
    }
}

// --- Window_t

Window_t::Window_t() = default;

Window_t::~Window_t()
{
    if (!widget_) return;
    // In a destructor virtual calls no longer reach derived classes, so OnDestroy() runs here as
    // Window_t has it. A derived class that needs its own must destroy the window earlier.
    if (bridge_ && bridge_->owned) {
        Destroy();
    } else {
        // A widget this object took over stays with its parent; it loses its window object.
        QWidget* widget = widget_;
        {
            std::lock_guard<std::mutex> lock(Windows().mutex);
            Windows().windows.erase(id_);
        }
        // The bridge can live on until the event loop deletes it, so the connection whose function
        // holds this pointer is cut by hand.
        QObject::disconnect(widget, &QObject::destroyed, bridge_.get(), nullptr);
        WindowBridge_t::Dispose(std::move(bridge_), widget, false);
        widget->setProperty(kWindowIdProperty, QVariant());
        widget_ = nullptr;
    }
}

// Joins this object with a widget. Id, bridge, property and registry entry are all in place before
// OnCreate(), so a handler can already look the window up, post to it or set timers.
void Window_t::AdoptWidget(QWidget* widget, Kind_t kind, bool owned)
{
    id_ = NewId();
    widget_ = widget;
    bridge_ = std::make_unique<WindowBridge_t>(*this, widget, kind, owned);
    widget->setProperty(kWindowIdProperty, QVariant::fromValue<quint32>(id_));
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        Windows().windows[id_] = this;
    }
    QObject::connect(widget, &QObject::destroyed, bridge_.get(), [this] {
        // The widget went with its parent: this object has no window any more.
        if (bridge_ && !bridge_->destroyNotified) {
            // The mark makes OnDestroy() run once, whether the widget dies with its Qt parent or
            // DestroyWindow() has told this window beforehand.
            bridge_->destroyNotified = true;
            widget_ = nullptr;
            bridge_->widget = nullptr;
            OnDestroy();
        }
        {
            // Outside the condition on purpose: DestroyWindow() notifies child windows but leaves
            // their entries, which go here when their widgets do.
            std::lock_guard<std::mutex> lock(Windows().mutex);
            Windows().windows.erase(id_);
        }
        widget_ = nullptr;
        if (bridge_) bridge_->widget = nullptr;
    });
    if (widget->isWindow() && !(style_ & kWsChild)) style_ |= kWsPopup;
    OnCreate();
}

// Makes a custom window with a widget of its own; false if this object already has one. The style
// and control id are stored before AdoptWidget() so that OnCreate() sees them, while the scroll
// bars need the bridge and come after it.
bool Window_t::Create(Window_t* parent, const Rect_t& rect, std::uint32_t style, std::int32_t controlId)
{
    if (widget_) return false;
    QWidget* parentWidget = parent ? parent->GetWidget() : nullptr;
    auto* widget = new SurfaceWidget_t((style & kWsChild) ? parentWidget : nullptr);
    if (!(style & kWsChild)) {
        Qt::WindowFlags flags = Qt::Window;
        if (style & kWsExToolWindow) flags = Qt::Tool;
        if (style & kWsExTopmost) flags |= Qt::WindowStaysOnTopHint;
        if (!(style & kWsCaption) && (style & kWsPopup)) flags |= Qt::FramelessWindowHint;
        // The window flags keep the widget a top-level window although it has a parent; the parent
        // then owns it and Qt keeps it above that window.
        widget->setParent(parentWidget, flags);
    }
    widget->setGeometry(ToQRect(rect));
    style_ = style;
    if (controlId != 0) widget->setProperty(kControlIdProperty, controlId);
    AdoptWidget(widget, Kind_t::kCustom, true);
    if (style & kWsVScroll) ShowScrollBar(ScrollBar_t::kVertical, true);
    if (style & kWsHScroll) ShowScrollBar(ScrollBar_t::kHorizontal, true);
    if (style & kWsDisabled) widget->setEnabled(false);
    if (style & kWsVisible) widget->show();
    Invalidate(true);
    return true;
}

// Puts this object on an existing widget. False if this object has a window already or the widget
// is null.
bool Window_t::Attach(QWidget* widget)
{
    if (widget_ || !widget) return false;
    Kind_t kind = dynamic_cast<SurfaceWidget_t*>(widget) ? Kind_t::kCustom : Kind_t::kNative;
    // Another object holds the widget: this one takes over its style, kind and ownership, and the
    // earlier one is left without a window. It gets no OnDestroy(), as the widget lives on.
    if (Window_t* previous = FromWidget(widget)) {
        style_ = previous->style_;
        kind = previous->bridge_->kind;
        const bool owned = previous->bridge_->owned;
        {
            std::lock_guard<std::mutex> lock(Windows().mutex);
            Windows().windows.erase(previous->id_);
        }
        QObject::disconnect(widget, &QObject::destroyed, previous->bridge_.get(), nullptr);
        WindowBridge_t::Dispose(std::move(previous->bridge_), widget, false);
        previous->widget_ = nullptr;
        AdoptWidget(widget, kind, owned);
        return true;
    }
    // Not owned: the widget stays when this object is destroyed.
    AdoptWidget(widget, kind, false);
    return true;
}

void Window_t::Destroy() { DestroyWindow(false); }

void Window_t::DestroyLater() { DestroyWindow(true); }

// Tells the child windows and then this one, and afterwards takes the window out of the registry
// and disposes of it. With later set, the deletion waits for the event loop even when no handler
// is running.
void Window_t::DestroyWindow(bool later)
{
    if (!widget_) return;
    QWidget* widget = widget_;
    // Children hear of it first, deepest first, while every widget still exists.
    const auto children = widget->findChildren<QWidget*>();
    // findChildren() lists a widget before its descendants, so the backward walk reaches the
    // descendants first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (Window_t* child = FromWidget(*it)) {
            if (child->bridge_ && !child->bridge_->destroyNotified) {
                child->bridge_->destroyNotified = true;
                child->OnDestroy();
            }
        }
    }
    if (bridge_ && !bridge_->destroyNotified) {
        // Set before the call, so that an OnDestroy() which destroys the window again is not
        // notified a second time.
        bridge_->destroyNotified = true;
        OnDestroy();
    }
    // OnDestroy() may have destroyed the window itself, and then nothing is left to do.
    if (!widget_) return;
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        Windows().windows.erase(id_);
    }
    // Read now, because the bridge is handed over to Dispose() below.
    const bool owned = bridge_ && bridge_->owned;
    if (bridge_) QObject::disconnect(widget, &QObject::destroyed, bridge_.get(), nullptr);
    widget_ = nullptr;
    // A widget that is not owned lives on and must not keep the id of a window that is gone.
    if (!owned) widget->setProperty(kWindowIdProperty, QVariant());
    WindowBridge_t::Dispose(std::move(bridge_), widget, owned, later);
}

bool Window_t::HasWindow() const noexcept { return widget_ != nullptr; }

// The lock covers the lookup alone, and the pointer holds only until the window is destroyed. That
// is why NotifyParentCommand() looks its ids up again after each handler.
Window_t* Window_t::FromId(WindowId_t id) noexcept
{
    std::lock_guard<std::mutex> lock(Windows().mutex);
    const auto it = Windows().windows.find(id);
    return it == Windows().windows.end() ? nullptr : it->second;
}

Window_t* Window_t::FromWidget(const QWidget* widget) noexcept
{
    if (!widget) return nullptr;
    const QVariant v = widget->property(kWindowIdProperty);
    if (!v.isValid()) return nullptr;
    Window_t* w = FromId(v.value<quint32>());
    // Checked in both directions: an id left on a widget does not count if its object now has
    // another widget or none.
    return w && w->widget_ == widget ? w : nullptr;
}

// True means queued, not delivered: a window destroyed before the message arrives does not get it.
// The registry lock and postEvent() allow calls from worker threads.
bool Window_t::Post(WindowId_t id, Message_t message)
{
    {
        std::lock_guard<std::mutex> lock(Windows().mutex);
        if (Windows().windows.find(id) == Windows().windows.end()) return false;
    }
    Dispatcher_t* dispatcher = Dispatcher();
    if (!dispatcher) return false;
    QCoreApplication::postEvent(dispatcher, new PostedEvent_t(id, std::move(message)));
    return true;
}

bool Window_t::Post(WindowId_t id, std::uint32_t message, std::uint64_t wParam, std::int64_t lParam)
{
    return Post(id, Message_t{message, wParam, lParam, nullptr});
}

// Delivers at once in the calling thread, past the queue. A missing window gives 0, which a caller
// cannot tell from a handler's own 0.
std::int64_t Window_t::Send(WindowId_t id, const Message_t& message)
{
    Window_t* window = FromId(id);
    if (!window || !window->widget_) return 0;
    return WindowBridge_t::Deliver(*window, message);
}

Window_t* Window_t::GetParent() const noexcept
{
    if (!widget_) return nullptr;
    // Plain Qt widgets in between have no window object and are passed over, so the result may be
    // several widgets up.
    for (QWidget* p = widget_->parentWidget(); p; p = p->parentWidget())
        if (Window_t* w = FromWidget(p)) return w;
    return nullptr;
}

std::int32_t Window_t::GetControlId() const noexcept
{
    if (!widget_) return 0;
    const QVariant v = widget_->property(kControlIdProperty);
    // 0 stands for no id, and GetDlgItem() does not search for it.
    return v.isValid() ? v.toInt() : 0;
}

void Window_t::SetControlId(std::int32_t id)
{
    if (widget_) widget_->setProperty(kControlIdProperty, id);
}

namespace {
// Keeps the window object made for a control widget whose own object went away; dies with the widget.
class Holder_t : public QObject {
public:
    Holder_t(QWidget* widget, std::unique_ptr<Window_t> window) : QObject(widget), window(std::move(window)) {}
    std::unique_ptr<Window_t> window;
};

Window_t* Rewrap(QWidget* widget)
{
    auto window = MakeDefaultControl(widget);
    Window_t* raw = window.get();
    // The widget owns the holder and through it the window object, so a caller must not delete the
    // pointer it gets.
    new Holder_t(widget, std::move(window));
    return raw;
}
} // namespace

// Searches the whole tree below this window, not just its children. If an id occurs twice, the
// control nearer to this window wins, and within a level the one found first.
Window_t* Window_t::GetDlgItem(std::int32_t id) const
{
    if (!widget_ || id == 0) return nullptr;
    // Breadth first: direct children before their descendants.
    QList<QWidget*> level;
    for (QObject* o : widget_->children())
        if (auto* c = qobject_cast<QWidget*>(o)) level.push_back(c);
    while (!level.isEmpty()) {
        QList<QWidget*> next;
        for (QWidget* c : level) {
            const QVariant v = c->property(kControlIdProperty);
            if (v.isValid() && v.toInt() == id) {
                if (Window_t* w = FromWidget(c)) return w;
                // The widget still has its control id but no window object, so it gets a default
                // one and the caller has something to work with.
                return Rewrap(c);
            }
            for (QObject* o : c->children())
                if (auto* cc = qobject_cast<QWidget*>(o)) next.push_back(cc);
        }
        level = next;
    }
    return nullptr;
}

Window_t* Window_t::GetTopLevel() const noexcept
{
    if (!widget_) return nullptr;
    // A window without a parent is its own top level.
    Window_t* top = const_cast<Window_t*>(this);
    for (Window_t* p = GetParent(); p; p = p->GetParent()) top = p;
    return top;
}

Rect_t Window_t::GetWindowRect() const
{
    if (!widget_) return {};
    // A top-level window is measured with its frame and title bar. Other widgets have no frame, so
    // their own area is mapped to the screen.
    if (widget_->isWindow()) {
        const QRect f = widget_->frameGeometry();
        return FromQRect(f);
    }
    const QPoint tl = widget_->mapToGlobal(QPoint(0, 0));
    return {tl.x(), tl.y(), tl.x() + widget_->width(), tl.y() + widget_->height()};
}

Rect_t Window_t::GetRectInParent() const
{
    if (!widget_) return {};
    if (widget_->isWindow()) return GetWindowRect();
    Window_t* parent = GetParent();
    if (!parent) return FromQRect(widget_->geometry());
    // The parent window need not be the direct Qt parent, so the way leads over the screen: a
    // widget at 5,5 inside a plain one at 10,10 gives 15,15.
    return parent->ScreenToClient(GetWindowRect());
}

Rect_t Window_t::GetClientRect() const
{
    if (!widget_) return {};
    if (bridge_ && bridge_->kind == Kind_t::kCustom) {
        const QSize c = bridge_->ClientSize();
        return {0, 0, c.width(), c.height()};
    }
    return {0, 0, widget_->width(), widget_->height()};
}

// Shows or hides a bar of a custom window; native widgets are left alone. The bar is made when
// first shown and afterwards only hidden, so its range and position last.
void Window_t::ShowScrollBar(ScrollBar_t which, bool show)
{
    if (!widget_ || !bridge_ || bridge_->kind != Kind_t::kCustom) return;
    QScrollBar* bar = bridge_->Bar(which);
    if (!bar && show) {
        bar = new QScrollBar(which == ScrollBar_t::kVertical ? Qt::Vertical : Qt::Horizontal, widget_);
        bar->setRange(0, 0);
        bridge_->bars[static_cast<int>(which)] = bar;
        // The functions below keep the id and not this pointer, so a bar moved after its window
        // object went away finds no window.
        const WindowId_t self = id_;
        // The bar reports what the user did and stays where it was: the window sets the position.
        QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [self, which, bar](int action) {
            Window_t* w = FromId(self);
            if (!w) return;
            ScrollCode_t code;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: code = ScrollCode_t::kLineDown; break;
            case QAbstractSlider::SliderSingleStepSub: code = ScrollCode_t::kLineUp; break;
            case QAbstractSlider::SliderPageStepAdd: code = ScrollCode_t::kPageDown; break;
            case QAbstractSlider::SliderPageStepSub: code = ScrollCode_t::kPageUp; break;
            case QAbstractSlider::SliderToMinimum: code = ScrollCode_t::kTop; break;
            case QAbstractSlider::SliderToMaximum: code = ScrollCode_t::kBottom; break;
            case QAbstractSlider::SliderMove: code = ScrollCode_t::kThumbTrack; break;
            default: return;
            }
            // Qt has already moved the slider but not yet the value. The wanted position is read
            // first, because the next line puts the slider back; a dragged thumb is left under the
            // mouse.
            const int position = bar->sliderPosition();
            if (code != ScrollCode_t::kThumbTrack) bar->setSliderPosition(bar->value());
            WindowBridge_t::CallScroll(*w, which, code, position);
        });
        QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [self, which, bar] {
            if (Window_t* w = FromId(self)) {
                const int position = bar->sliderPosition();
                WindowBridge_t::CallScroll(*w, which, ScrollCode_t::kThumbPosition, position);
                // The first call may have destroyed the window, so the id is looked up again.
                if ((w = FromId(self))) WindowBridge_t::CallScroll(*w, which, ScrollCode_t::kEndScroll, 0);
            }
        });
    }
    if (!bar) return;
    bar->setVisible(show);
    const std::uint32_t flag = which == ScrollBar_t::kVertical ? kWsVScroll : kWsHScroll;
    style_ = show ? (style_ | flag) : (style_ & ~flag);
    // ClientSize() depends on which bars are shown, so visibility comes first, then the places of
    // the bars, and then the size of the image.
    bridge_->PlaceBars();
    bridge_->ResizeSurface(bridge_->ClientSize());
    Invalidate(true);
    // The widget kept its size and Qt sends no resize event, so the new client size is reported
    // here.
    OnSize(GetClientRect().Width(), GetClientRect().Height());
}

bool Window_t::HasScrollBar(ScrollBar_t which) const
{
    return bridge_ && bridge_->Bar(which) && bridge_->Bar(which)->isVisibleTo(widget_);
}

void Window_t::SetScrollInfo(ScrollBar_t which, const ScrollInfo_t& info)
{
    if (!bridge_) return;
    QScrollBar* bar = bridge_->Bar(which);
    if (!bar) return;
    // Positions set by the program are not to come back as signals.
    const QSignalBlocker block(bar);
    const int page = std::max(0, info.page);
    // The last thumb position is max - page + 1, as the positions min..max are the whole range.
    const int top = std::max(info.min, info.max - std::max(0, page - 1));
    // With min 0, max 99 and page 10 the last position is 99 - 9 = 90; a page of 0 or 1 leaves 99.
    // A page longer than the range leaves min as the only position.
    bar->setRange(info.min, top);
    bar->setPageStep(std::max(1, page));
    bar->setValue(std::clamp(info.pos, info.min, top));
}

ScrollInfo_t Window_t::GetScrollInfo(ScrollBar_t which) const
{
    ScrollInfo_t info;
    if (!bridge_) return info;
    QScrollBar* bar = bridge_->Bar(which);
    if (!bar) return info;
    info.min = bar->minimum();
    info.page = bar->pageStep();
    // Undoes the step in SetScrollInfo(): 90 + 9 = 99. A page given as 0 reads back as 1, the
    // smallest page step stored there, and max still comes out right.
    info.max = bar->maximum() + std::max(0, info.page - 1);
    info.pos = bar->value();
    return info;
}

void Window_t::EnableScrollBar(ScrollBar_t which, bool enable)
{
    if (bridge_ && bridge_->Bar(which)) bridge_->Bar(which)->setEnabled(enable);
}

bool Window_t::IsScrollBarEnabled(ScrollBar_t which) const
{
    // A hidden bar counts as not enabled, whatever its own state.
    return bridge_ && bridge_->Bar(which) && bridge_->Bar(which)->isEnabled() && bridge_->Bar(which)->isVisibleTo(widget_);
}

Point_t Window_t::ClientToScreen(Point_t p) const
{
    if (!widget_) return p;
    const QPoint g = widget_->mapToGlobal(QPoint(p.x, p.y));
    return {g.x(), g.y()};
}

Point_t Window_t::ScreenToClient(Point_t p) const
{
    if (!widget_) return p;
    const QPoint l = widget_->mapFromGlobal(QPoint(p.x, p.y));
    return {l.x(), l.y()};
}

Rect_t Window_t::ClientToScreen(const Rect_t& r) const
{
    // Only the top left corner is converted; width and height are carried over unchanged.
    const Point_t tl = ClientToScreen(Point_t{r.left, r.top});
    return {tl.x, tl.y, tl.x + r.Width(), tl.y + r.Height()};
}

Rect_t Window_t::ScreenToClient(const Rect_t& r) const
{
    const Point_t tl = ScreenToClient(Point_t{r.left, r.top});
    return {tl.x, tl.y, tl.x + r.Width(), tl.y + r.Height()};
}

void Window_t::MoveWindow(const Rect_t& rect, bool repaint)
{
    if (!widget_) return;
    if (widget_->isWindow()) {
        // rect is the frame; place the client area inside it.
        const QRect frame = widget_->frameGeometry();
        const QRect client = widget_->geometry();
        // With a frame at 100,100 of 416 x 339 around a client area at 108,131 of 400 x 300, dl is
        // 8, dt 31, dw 16 and dh 39. Moving to 0,0-216,139 then puts the client area at 8,31 with
        // 200 x 100.
        const int dl = client.left() - frame.left(), dt = client.top() - frame.top();
        const int dw = frame.width() - client.width(), dh = frame.height() - client.height();
        widget_->setGeometry(rect.left + dl, rect.top + dt, std::max(0, rect.Width() - dw), std::max(0, rect.Height() - dh));
    } else {
        Rect_t r = rect;
        widget_->setGeometry(ToQRect(r));
    }
    if (repaint) Invalidate(true);
}

// Asks the window for its size limits and gives them to Qt. They are meant for the whole frame
// while Qt limits the client area, so the frame is taken off: a least width of 316 with 16 of
// frame becomes 300.
void Window_t::ApplyMinMaxInfo()
{
    if (!widget_ || !widget_->isWindow()) return;
    MinMaxInfo_t info;
    OnGetMinMaxInfo(info);
    const int dw = widget_->frameGeometry().width() - widget_->width();
    const int dh = widget_->frameGeometry().height() - widget_->height();
    widget_->setMinimumSize(std::max(0, info.minTrackSize.cx - dw), std::max(0, info.minTrackSize.cy - dh));
    // A maximum counts only if both parts are positive; otherwise an earlier limit is lifted.
    if (info.maxTrackSize.cx > 0 && info.maxTrackSize.cy > 0)
        widget_->setMaximumSize(std::max(1, info.maxTrackSize.cx - dw), std::max(1, info.maxTrackSize.cy - dh));
    else
        widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void Window_t::SetSize(Size_t size)
{
    if (widget_) widget_->resize(size.cx, size.cy);
}

void Window_t::Show(bool show)
{
    if (!widget_) return;
    widget_->setVisible(show);
    if (show) style_ |= kWsVisible;
    else style_ &= ~static_cast<std::uint32_t>(kWsVisible);
}

// True only if the parents are shown too, so it can differ from the kWsVisible bit in the style.
bool Window_t::IsVisible() const { return widget_ && widget_->isVisible(); }

void Window_t::Enable(bool enable)
{
    if (widget_) widget_->setEnabled(enable);
}

bool Window_t::IsEnabled() const { return widget_ && widget_->isEnabled(); }

void Window_t::SetText(const std::string& text)
{
    if (!widget_) return;
    QString t = QString::fromStdString(text);
    if (auto* multi = qobject_cast<QPlainTextEdit*>(widget_)) {
        // Multi-line edits take and give lines separated by "\r\n".
        multi->setPlainText(t.replace("\r\n", "\n"));
        return;
    }
    // For a widget that declares no such property this returns false, and the other names are
    // tried in turn down to the window title.
    if (!widget_->setProperty("text", t)) {
        if (widget_->metaObject()->indexOfProperty("plainText") >= 0) widget_->setProperty("plainText", t);
        else if (widget_->metaObject()->indexOfProperty("currentText") >= 0) widget_->setProperty("currentText", t);
        else if (widget_->metaObject()->indexOfProperty("title") >= 0) widget_->setProperty("title", t);
        else widget_->setWindowTitle(t);
    }
}

std::string Window_t::GetText() const
{
    if (!widget_) return {};
    if (auto* multi = qobject_cast<QPlainTextEdit*>(widget_)) return multi->toPlainText().replace("\n", "\r\n").toStdString();
    // The same order as in SetText(), so a text is read from where it was written. Only declared
    // properties are looked at, so the dynamic "text" that setProperty() leaves on other widgets
    // does not answer here.
    for (const char* name : {"text", "plainText", "currentText", "title"}) {
        if (widget_->metaObject()->indexOfProperty(name) >= 0) return widget_->property(name).toString().toStdString();
    }
    return widget_->windowTitle().toStdString();
}

void Window_t::ModifyStyle(std::uint32_t remove, std::uint32_t add)
{
    // A bit in both masks ends up set. The widget follows only for the bits named in the call, so
    // the rest of its state is not touched.
    style_ = (style_ & ~remove) | add;
    if (!widget_) return;
    if ((remove | add) & kWsDisabled) widget_->setEnabled(!(style_ & kWsDisabled));
    if ((remove | add) & kWsVisible) widget_->setVisible(style_ & kWsVisible);
    // Without the tab stop the widget still takes the focus by a click.
    if ((remove | add) & kWsTabStop) widget_->setFocusPolicy((style_ & kWsTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
}

void Window_t::SetFocus()
{
    if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

bool Window_t::HasFocus() const { return widget_ && widget_->hasFocus(); }

void Window_t::BringToTop()
{
    if (!widget_) return;
    widget_->raise();
    if (widget_->isWindow()) widget_->activateWindow();
}

void Window_t::Invalidate(bool erase)
{
    if (widget_) bridge_->Invalidate(QRect(QPoint(0, 0), widget_->size()), erase);
}

void Window_t::InvalidateRect(const Rect_t& rect, bool erase)
{
    if (widget_) bridge_->Invalidate(ToQRect(rect), erase);
}

void Window_t::InvalidateRegion(const Region_t& region, bool erase)
{
    if (widget_) bridge_->Invalidate(region.GetQRegion(), erase);
}

void Window_t::UpdateNow()
{
    if (!widget_) return;
    bridge_->PaintNow();
    // OnPaint() may have destroyed the window, hence the second test. repaint() brings the image
    // to the screen before this call returns, without waiting for the event loop.
    if (widget_ && widget_->isVisible()) widget_->repaint();
}

QImage* Window_t::Surface() noexcept { return bridge_ ? bridge_->Surface() : nullptr; }

void Window_t::Flush(const Rect_t& rect)
{
    // Only has the retained image copied to the screen; OnPaint() is not called.
    if (widget_) widget_->update(ToQRect(rect));
}

CommandState_t Window_t::QueryCommandState(std::int32_t commandId)
{
    // The defaults of a new state stand if no handler changes them.
    CommandState_t state;
    OnUpdateCommand(commandId, state);
    return state;
}

void Window_t::SetTimer(std::uint32_t timerId, std::uint32_t milliseconds)
{
    if (!widget_) return;
    // Setting a running timer again restarts it. Without this the old Qt timer would go on while
    // its number was overwritten and could no longer be stopped.
    KillTimer(timerId);
    bridge_->timers[timerId] = bridge_->startTimer(static_cast<int>(milliseconds), Qt::PreciseTimer);
}

void Window_t::KillTimer(std::uint32_t timerId)
{
    if (!bridge_) return;
    const auto it = bridge_->timers.find(timerId);
    // Killing a timer that is not set does nothing, which SetTimer() relies on.
    if (it == bridge_->timers.end()) return;
    bridge_->killTimer(it->second);
    bridge_->timers.erase(it);
}

void Window_t::SetCapture()
{
    if (widget_) widget_->grabMouse();
}

void Window_t::ReleaseCapture()
{
    if (widget_) widget_->releaseMouse();
}

bool Window_t::HasCapture() const { return widget_ && QWidget::mouseGrabber() == widget_; }

void Window_t::TrackMouseLeave()
{
    if (bridge_) bridge_->trackLeave = true;
}

void Window_t::OnPaint(Dc_t&, const Rect_t&) {}

bool Window_t::OnEraseBackground(Dc_t& dc)
{
    // Names the whole client area, but during a paint the clip region confines the filling to the
    // dirty part.
    dc.FillSolidRect(GetClientRect(), GetSysColor(SysColor_t::kBtnFace));
    return true;
}

void Window_t::OnSize(std::int32_t, std::int32_t) {}

void Window_t::OnGetMinMaxInfo(MinMaxInfo_t&) {}

bool Window_t::OnCommand(std::int32_t, std::uint32_t) { return false; }

bool Window_t::OnNotify(std::int32_t, std::int32_t, std::int64_t) { return false; }

// An override that does not destroy the window keeps it open, since the filter has already refused
// Qt's own closing.
void Window_t::OnClose() { Destroy(); }

// Offers a control's command first to the control itself and then to its parents, from the nearest
// upwards, until one returns true.
void Window_t::NotifyParentCommand(std::uint32_t code)
{
    if (OnReflectCommand(code)) return;
    const std::int32_t id = GetControlId();
    const WindowId_t self = id_;
    for (Window_t* p = GetParent(); p; p = p->GetParent()) {
        // Taken before the call, because the handler may delete the object and p must not be used
        // afterwards.
        const WindowId_t pid = p->Id();
        if (p->OnCommand(id, code)) return;
        if (!FromId(pid) || !FromId(self)) return;  // a handler destroyed the windows
    }
}

void Window_t::NotifyParent(std::int32_t code, std::int64_t detail)
{
    const std::int32_t id = GetControlId();
    for (Window_t* p = GetParent(); p; p = p->GetParent()) {
        const WindowId_t pid = p->Id();
        if (p->OnNotify(id, code, detail)) return;
        // This window need not be checked as well: its control id was read at the start, and the
        // climb goes on from the parent alone.
        if (!FromId(pid)) return;
    }
}

} // namespace pal::gui
