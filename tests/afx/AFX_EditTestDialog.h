#ifndef AFX_EDITTESTDIALOG_H
#define AFX_EDITTESTDIALOG_H
// A small modeless dialog with two edits (1001, 1002) and OK, built from a template in code,
// for the edit control scenarios.
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_Dialog.h"

#include <QElapsedTimer>
#include <QTest>

namespace afxtest {

inline pal::DialogTemplate_t TwoEditTemplate()
{
    pal::DialogTemplate_t t;
    t.width = 200;
    t.height = 120;
    t.caption = "Edits";
    using pal::ControlKind_t;
    t.controls.push_back({1001, ControlKind_t::kEdit, "", "", 7, 7, 120, 12, pal::kStyleTabStop | pal::kStyleBorder});
    t.controls.push_back({1002, ControlKind_t::kEdit, "", "", 7, 25, 120, 12, pal::kStyleTabStop | pal::kStyleBorder});
    t.controls.push_back({1, ControlKind_t::kButton, "", "OK", 143, 7, 50, 14, pal::kStyleTabStop | pal::kStyleDefault});
    return t;
}

class EditDialog_t : public pal::gui::Dialog_t {
public:
    EditDialog_t() : pal::gui::Dialog_t(9001, TwoEditTemplate()) {}
    int oks = 0, cancels = 0;

protected:
    bool OnInitDialog() override { return true; }
    void OnOK() override { ++oks; }
    void OnCancel() override { ++cancels; }
};

inline void Pump() { pal::gui::Application_t::ProcessEvents(); }
// Lets the event loop run for a while (timers fire).
inline void Wait(int milliseconds) { QTest::qWait(milliseconds); }
// Runs the event loop until done() holds, at most 5 s (a loaded machine may be slow).
template <class Done_t>
bool WaitFor(Done_t done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000) QTest::qWait(5);
    return done();
}

} // namespace afxtest

#endif
