#ifndef PRT_PRINTINGDIALOG_H
#define PRT_PRINTINGDIALOG_H
// PRT_PrintingDialog.h - the small modeless dialog shown while a document prints (template
// 30722): document name (201), printer (202), port or file (203), and Cancel, which sets the
// print-abort flag.

#include "pal/gui/PAL_Dialog.h"

#include <cstdint>
#include <string>

namespace prt {

enum : std::uint32_t {
    kPrintingDialogTemplate = 30722,
    kIdsPrintOnPort = 61504,    // "%0": the port
    kIdsPrintPageNumber = 61508,
    kIdsPrintToFile = 61513,    // "%0": the file
    kIdsPrintFailed = 61702,
};

class PrintingDialog_t : public pal::gui::Dialog_t {
public:
    // Clears the abort flag and creates the dialog, shown.
    PrintingDialog_t(pal::gui::Window_t* parent, std::string document, std::string printer, std::string port,
                     std::uint32_t portStringId);

protected:
    bool OnInitDialog() override;
    void OnCancel() override;

private:
    std::string document_, printer_, port_;
    std::uint32_t portStringId_;
};

} // namespace prt

#endif
