#ifndef MAP_INPUTPROBE_H
#define MAP_INPUTPROBE_H
// MAP_InputProbe.h - a look at the input waiting for the program while the user-interface thread
// is busy (a long map render): the window system's queue is emptied into a holding list without
// delivering anything to a window, and the held input is delivered again, in its order, when the
// busy work ends. Nothing is lost or reordered among the held events.

#include "pal/gui/PAL_Application.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class QEvent;

namespace map {

struct HeldInput_t {
    enum class Kind_t : std::uint8_t { kKeyDown, kKeyUp, kLeftDown, kLeftUp, kRightDown, kRightUp, kWheel, kOther };
    Kind_t kind = Kind_t::kOther;
    std::uint32_t key = 0;        // kVk* of a key, 0 otherwise
    bool control = false;         // Ctrl held with a key
    std::uint64_t time = 0;       // the input's time stamp
    QPointer<QObject> receiver;
};

class InputProbe_t {
public:
    // Takes the waiting input of the window system and the posted input events into the holding
    // list (other events are handled as usual, timers excepted) and answers the list.
    static const std::vector<HeldInput_t>& Peek();
    // The held input, not looking again.
    static const std::vector<HeldInput_t>& Held();
    // Delivers the held input again, in its order, and empties the list.
    static void Release();
    // Whether a held input is meant for the widget (or one of its children).
    static bool IsFor(const HeldInput_t& input, const QWidget* widget);

    // While one lives, Peek takes input; nested scopes share one holding list, which the
    // outermost releases when it ends.
    // No modal dialog opens from the event loop while one lives (pal::gui::QueueModal waits).
    class Scope_t {
    public:
        Scope_t();
        ~Scope_t();
        Scope_t(const Scope_t&) = delete;
        Scope_t& operator=(const Scope_t&) = delete;

    private:
        pal::gui::ModalFence_t fence_;
    };
};

} // namespace map

#endif
