// MAP_InputProbe.cpp - the holding filter over the application's events.

#include "map/gui/MAP_InputProbe.h"

#include "pal/gui/PAL_WindowBridge.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>

namespace map {

namespace {

struct ProbeHeld_t {
    HeldInput_t input;
    std::unique_ptr<QEvent> event;
};

QWidget* ActiveModal()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeModalWidget() : nullptr;
}

class ProbeFilter_t : public QObject {
public:
    std::vector<ProbeHeld_t> held;
    std::vector<HeldInput_t> view;
    bool taking = false;
    QPointer<QWidget> modalAtPeek;  // the modal window shown when the look began

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (!taking) return false;
        // A modal window that opened during the look (from a shortcut, say) runs its own loop in
        // here: its input is its own, never held for the window below.
        if (ActiveModal() != modalAtPeek.data()) return false;
        HeldInput_t in;
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(e);
            in.kind = e->type() == QEvent::KeyPress ? HeldInput_t::Kind_t::kKeyDown : HeldInput_t::Kind_t::kKeyUp;
            const pal::gui::KeyInput_t key = pal::gui::KeyFromQt(*k);
            in.key = key.key;
            in.control = key.control;
            in.time = k->timestamp();
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto* m = static_cast<QMouseEvent*>(e);
            const bool down = e->type() != QEvent::MouseButtonRelease;
            if (m->button() == Qt::LeftButton) in.kind = down ? HeldInput_t::Kind_t::kLeftDown : HeldInput_t::Kind_t::kLeftUp;
            else if (m->button() == Qt::RightButton) in.kind = down ? HeldInput_t::Kind_t::kRightDown : HeldInput_t::Kind_t::kRightUp;
            in.time = m->timestamp();
            break;
        }
        case QEvent::MouseMove:
        case QEvent::ShortcutOverride:
            in.time = static_cast<QInputEvent*>(e)->timestamp();
            break;
        case QEvent::Wheel:
            in.kind = HeldInput_t::Kind_t::kWheel;
            in.time = static_cast<QInputEvent*>(e)->timestamp();
            break;
        default:
            return false;
        }
        // Only events aimed at widgets are held (the application's own are left alone).
        if (!watched->isWidgetType()) return false;
        in.receiver = watched;
        held.push_back({in, std::unique_ptr<QEvent>(e->clone())});
        view.push_back(in);
        return true;
    }
};

ProbeFilter_t* g_probeFilter = nullptr;
int g_probeDepth = 0;

} // namespace

InputProbe_t::Scope_t::Scope_t()
{
    if (g_probeDepth++ == 0 && QCoreApplication::instance()) {
        g_probeFilter = new ProbeFilter_t;
        QCoreApplication::instance()->installEventFilter(g_probeFilter);
    }
}

InputProbe_t::Scope_t::~Scope_t()
{
    if (--g_probeDepth != 0 || !g_probeFilter) return;
    InputProbe_t::Release();
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(g_probeFilter);
    delete g_probeFilter;
    g_probeFilter = nullptr;
}

const std::vector<HeldInput_t>& InputProbe_t::Peek()
{
    static const std::vector<HeldInput_t> none;
    if (!g_probeFilter) return none;
    // A look from inside another (a modal window's render) leaves the outer one as it found it.
    const bool wasTaking = g_probeFilter->taking;
    const QPointer<QWidget> outerModal = g_probeFilter->modalAtPeek;
    g_probeFilter->taking = true;
    g_probeFilter->modalAtPeek = ActiveModal();
    // Timers stay queued: they would run the program's own work in the middle of a render.
    QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
    if (!g_probeFilter) return none;
    g_probeFilter->taking = wasTaking;
    g_probeFilter->modalAtPeek = outerModal;
    return g_probeFilter->view;
}

const std::vector<HeldInput_t>& InputProbe_t::Held()
{
    static const std::vector<HeldInput_t> none;
    return g_probeFilter ? g_probeFilter->view : none;
}

void InputProbe_t::Release()
{
    if (!g_probeFilter) return;
    std::vector<ProbeHeld_t> held = std::move(g_probeFilter->held);
    g_probeFilter->held.clear();
    g_probeFilter->view.clear();
    for (ProbeHeld_t& h : held)
        if (h.input.receiver) QCoreApplication::postEvent(h.input.receiver.data(), h.event.release());
}

bool InputProbe_t::IsFor(const HeldInput_t& input, const QWidget* widget)
{
    if (!widget || !input.receiver || !input.receiver->isWidgetType()) return false;
    const auto* w = static_cast<const QWidget*>(input.receiver.data());
    return w == widget || widget->isAncestorOf(w);
}

} // namespace map
