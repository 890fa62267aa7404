#ifndef PAL_WAITCURSOR_H
#define PAL_WAITCURSOR_H
// PAL_WaitCursor.h - the wait cursor over the whole program for as long as the object lives
// (nothing without a GUI application, as in tools and benchmarks without windows). The busy form
// keeps the arrow beside the hourglass, for work that a dialog's Cancel can still stop.

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace pal::gui {

class WaitCursor_t {
public:
    explicit WaitCursor_t(bool show = true, bool busy = false)
        : shown_(show && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (shown_) QGuiApplication::setOverrideCursor(busy ? Qt::BusyCursor : Qt::WaitCursor);
    }
    ~WaitCursor_t()
    {
        if (shown_) QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor_t(const WaitCursor_t&) = delete;
    WaitCursor_t& operator=(const WaitCursor_t&) = delete;

private:
    bool shown_;
};

} // namespace pal::gui

#endif
