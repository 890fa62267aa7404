#ifndef AFX_LINKBARDIALOG_H
#define AFX_LINKBARDIALOG_H
// AFX_LinkBarDialog.h - a dialog base with a row that shows a file link (template 4134): the
// link's edit (4108), a button to choose a file (4109), one to open the link (4110), a plain
// window (4111) and a static text (4112). Its position is kept under the program's settings key.
//
// Opening goes to the desktop's opener, for http, https and file links only, never through a
// shell; a link that cannot be opened is reported with string 4132.

#include "afx/AFX_Dialog.h"
#include "pal/gui/PAL_Controls.h"

#include <string>

namespace afx {

class LinkBarDialog_t : public Dialog_t {
public:
    explicit LinkBarDialog_t(std::string link, pal::gui::Window_t* parent = nullptr, std::uint32_t templateId = 4134);

    const std::string& GetLink() const noexcept { return link_; }
    bool IsChanged() const noexcept { return changed_; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(pal::gui::DataExchange_t& dx) override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;
    void OnResize(std::int32_t width, std::int32_t height) override;

    // Choose (4109) and open (4110).
    virtual void ChooseFile();
    virtual void OpenLink();

private:
    void UpdateOpenButton();

    std::string link_;
    bool changed_ = false;
    bool initialised_ = false;
    pal::gui::Edit_t edit_;
    pal::gui::Button_t open_;
    pal::gui::Button_t choose_;
    pal::gui::Window_t window_;
    pal::gui::Static_t static_;
};

} // namespace afx

#endif
