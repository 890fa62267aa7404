// PAL_Menu.cpp - popup menus and accelerator tables.
#include "pal/gui/PAL_Menu.h"

#include "pal/gui/PAL_Window.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <mutex>
#include <optional>

namespace pal::gui {

namespace {

std::mutex g_menuMutex;
PopupMenuHandler_t g_menuHandler;

void Fill(QMenu& menu, const std::vector<MenuItem_t>& items, std::uint32_t& chosen, int depth)
{
    for (const MenuItem_t& item : items) {
        if (item.kind == MenuItemKind_t::kSeparator) {
            menu.addSeparator();
            continue;
        }
        QString text = QString::fromStdString(item.text);
        QString shortcut;
        if (const int tab = text.indexOf('\t'); tab >= 0) {
            shortcut = text.mid(tab + 1);
            text = text.left(tab);
        }
        if (item.kind == MenuItemKind_t::kPopup) {
            if (depth >= kMaxMenuDepth) continue;
            QMenu* sub = menu.addMenu(text);
            sub->setEnabled(!(item.flags & kMenuGrayed));
            Fill(*sub, item.children, chosen, depth + 1);
            continue;
        }
        QAction* action = menu.addAction(shortcut.isEmpty() ? text : text + '\t' + shortcut);
        action->setEnabled(!(item.flags & kMenuGrayed));
        if (item.flags & kMenuChecked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        const std::uint32_t id = item.id;
        QObject::connect(action, &QAction::triggered, &menu, [&chosen, id] { chosen = id; });
    }
}

// The release of a click handed on whose press was posted before the release came: the next
// release of that button from the window system, to whichever window it goes, is taken and
// posted after the press, to the press's window. Given up after a few seconds (a button held
// down that long is no click).
class PendingRelease_t : public QObject {
public:
    PendingRelease_t(QWindow* window, QPointF local, QPointF global, Qt::MouseButton button, Qt::MouseButtons buttons,
                     Qt::KeyboardModifiers modifiers)
        : QObject(QCoreApplication::instance()), window_(window), local_(local), global_(global), button_(button),
          buttons_(buttons), modifiers_(modifiers)
    {
        QCoreApplication::instance()->installEventFilter(this);
        QTimer::singleShot(3000, this, [this] { Finish(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (done_ || e->type() != QEvent::MouseButtonRelease || !e->spontaneous()) return false;
        if (static_cast<QMouseEvent*>(e)->button() != button_) return false;
        if (window_)
            QCoreApplication::postEvent(window_, new QMouseEvent(QEvent::MouseButtonRelease, local_, local_, global_,
                                                                 button_, buttons_ & ~button_, modifiers_));
        Finish();
        return true;
    }

private:
    void Finish()
    {
        if (done_) return;
        done_ = true;
        QCoreApplication::instance()->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWindow> window_;
    QPointF local_, global_;
    Qt::MouseButton button_;
    Qt::MouseButtons buttons_;
    Qt::KeyboardModifiers modifiers_;
    bool done_ = false;
};

// The click that closed a popup menu outside it. On X11 the window system gives that click to
// the menu, which closes and keeps it: the button the user clicked beside the menu (a tool-bar
// button, say) would need a second click. The click is handed on to the window under it once
// the menu has closed, as the other desktops do.
class MenuOutsideClick_t : public QObject {
public:
    std::optional<QPointF> at;  // global position of the press
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    bool released = false;

    // Hands the click on: the press, and the release when it came already, posted in their order
    // to the window under the click, which routes them to its widget as a click of the user's.
    // A click on the widget the menu was opened over only closes the menu: the map's tool would
    // otherwise act on it (a waypoint made where the user only wanted the menu gone).
    void Replay(const QWidget* opener) const
    {
        if (!at) return;
        const QPoint global = at->toPoint();
        QWidget* under = QApplication::widgetAt(global);
        if (!under || qobject_cast<QMenu*>(under->window())) return;
        if (opener && (under == opener || opener->isAncestorOf(under))) return;
        // A modal window that stands over the widget keeps its input for itself.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != under->window() && !modal->isAncestorOf(under))
            return;
        QWindow* window = under->window()->windowHandle();
        if (!window) return;
        const QPointF local = window->mapFromGlobal(*at);
        QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonPress, local, local, *at, button,
                                                            buttons | button, modifiers));
        // The release came while the menu closed (the menu saw it, or the window below it got it
        // without its press): it follows the press.
        if (released || !(QGuiApplication::mouseButtons() & button)) {
            QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonRelease, local, local, *at, button,
                                                                buttons & ~button, modifiers));
            return;
        }
        // The release is still to come, and the window system may hand it to the menu that is gone,
        // or to the window below before the press posted here: it is taken wherever it comes and
        // posted after the press.
        new PendingRelease_t(window, local, *at, button, buttons, modifiers);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress && watched->isWidgetType() && !at) {
            auto* m = static_cast<QMouseEvent*>(e);
            const QPoint global = m->globalPosition().toPoint();
            bool inMenu = false;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<QMenu*>(w) && w->isVisible() && w->geometry().contains(global)) inMenu = true;
            if (!inMenu) {
                at = m->globalPosition();
                button = m->button();
                buttons = m->buttons() & ~m->button();
                modifiers = m->modifiers();
            }
        } else if (e->type() == QEvent::MouseButtonRelease && at && !released) {
            released = static_cast<QMouseEvent*>(e)->button() == button;
        }
        return false;
    }
};

} // namespace

PopupMenuHandler_t SetPopupMenuHandler(PopupMenuHandler_t handler)
{
    std::lock_guard<std::mutex> lock(g_menuMutex);
    return std::exchange(g_menuHandler, std::move(handler));
}

std::uint32_t TrackPopupMenu(Window_t* owner, Point_t screenPoint, const std::vector<MenuItem_t>& items)
{
    PopupMenuHandler_t handler;
    {
        std::lock_guard<std::mutex> lock(g_menuMutex);
        handler = g_menuHandler;
    }
    if (handler) return handler(screenPoint, items);
    QMenu menu(owner ? owner->GetWidget() : nullptr);
    std::uint32_t chosen = 0;
    Fill(menu, items, chosen, 0);
    // Only X11 keeps the click that closes a menu; the toolkit hands it on elsewhere.
    const bool handOn = QGuiApplication::platformName() == QLatin1String("xcb") && QCoreApplication::instance();
    MenuOutsideClick_t outside;
    if (handOn) QCoreApplication::instance()->installEventFilter(&outside);
    menu.exec(QPoint(screenPoint.x, screenPoint.y));
    if (handOn) {
        QCoreApplication::instance()->removeEventFilter(&outside);
        if (chosen == 0) outside.Replay(owner ? owner->GetWidget() : nullptr);
    }
    return chosen;
}

std::uint32_t AcceleratorTable_t::KeyFromName(const std::string& name)
{
    if (name.size() == 1) {
        const char c = name[0];
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<std::uint32_t>(c);
        return 0;
    }
    if (name.size() >= 2 && name[0] == 'F') {
        int n = 0;
        for (std::size_t i = 1; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9') return 0;
            n = n * 10 + (name[i] - '0');
        }
        return n >= 1 && n <= 24 ? kVkF1 + static_cast<std::uint32_t>(n - 1) : 0;
    }
    static const std::pair<const char*, std::uint32_t> names[] = {
        {"Delete", kVkDelete}, {"Insert", kVkInsert}, {"Home", kVkHome}, {"End", kVkEnd},
        {"PageUp", kVkPrior}, {"PageDown", kVkNext}, {"Up", kVkUp}, {"Down", kVkDown},
        {"Left", kVkLeft}, {"Right", kVkRight}, {"Enter", kVkReturn}, {"Escape", kVkEscape},
        {"Tab", kVkTab}, {"Space", kVkSpace}, {"Backspace", kVkBack}, {"Plus", kVkOemPlus},
        {"Minus", kVkOemMinus},
    };
    for (const auto& [n, key] : names)
        if (name == n) return key;
    return 0;
}

AcceleratorTable_t::AcceleratorTable_t(const std::vector<Accelerator_t>& entries)
{
    for (const Accelerator_t& a : entries)
        if (const std::uint32_t key = KeyFromName(a.key)) entries_.push_back({key, a.modifiers, a.command});
}

std::optional<std::uint32_t> AcceleratorTable_t::Translate(const KeyInput_t& key) const
{
    const std::uint16_t modifiers = static_cast<std::uint16_t>((key.control ? kModCtrl : 0) | (key.shift ? kModShift : 0) | (key.alt ? kModAlt : 0));
    for (const Entry_t& e : entries_) {
        // The keypad's plus and minus count as the same keys.
        const bool same = e.key == key.key || (e.key == kVkOemPlus && key.key == kVkAdd) || (e.key == kVkOemMinus && key.key == kVkSubtract);
        if (same && e.modifiers == modifiers) return e.command;
    }
    return std::nullopt;
}

} // namespace pal::gui
