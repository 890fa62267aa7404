#ifndef APP_TIMECOMPAREDIALOG_H
#define APP_TIMECOMPAREDIALOG_H
// APP_TimeCompareDialog.h - the dialog that asks which clock is right when the unit's and the
// computer's clocks differ, and the clock question the receive thread calls through its proxy.

#include "app/link/APP_LinkProxies.h"
#include "pal/gui/PAL_Dialog.h"

#include <string>

namespace app {

class TimeCompareDialog_t : public pal::gui::Dialog_t {
public:
    enum : std::int32_t { kTemplate = 762, kText = 1604 };
    explicit TimeCompareDialog_t(std::string text, pal::gui::Window_t* parent = nullptr);

protected:
    bool OnInitDialog() override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;

private:
    std::string text_;
};

// The user-interface end of the clock question: fills string 415 and runs the dialog.
class TimeCompareQuestion_t : public ClockQuestionIntf_t {
public:
    explicit TimeCompareQuestion_t(pal::gui::Window_t* parent = nullptr) : parent_(parent) {}
    std::int32_t Ask(const std::string& unitTime, const std::string& computerTime) override;

private:
    pal::gui::Window_t* parent_;
};

} // namespace app

#endif
