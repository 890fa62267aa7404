#include "dsk/dlg/DSK_MediaPrompter.h"

#include "dsk/DSK_Exceptions.h"
#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_CommonDialogs.h"

namespace dsk {

std::string MediaPrompter_t::Format(const std::string& text, const std::string& rootPath)
{
    // The root path is put in as it stands: a "%" in a folder name is not read again.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            if (text[i + 1] == 's') {
                out += rootPath;
                ++i;
                continue;
            }
            if (text[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

int MediaPrompter_t::Prompt(const std::string& text, const std::string& rootPath)
{
    pal::gui::MessageBoxRequest_t request;
    request.owner = owner_;
    request.text = Format(text, rootPath);
    request.caption = glo::LoadString(kInsertMediumCaption);
    request.flags = pal::gui::kMbOkCancel | pal::gui::kMbIconWarning | pal::gui::kMbTopmost | pal::gui::kMbTaskModal;
    const int answer = pal::gui::MessageBox(request);
    if (answer == pal::gui::kIdCancel) throw MediaUnavailable_t(__FILE__, __LINE__, rootPath);
    return answer;
}

} // namespace dsk
