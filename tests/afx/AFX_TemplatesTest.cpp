// Every dialog template of both language resource files builds offscreen, and every control id
// the toolkit looks up exists in the templates it uses. With VELMOR_DIALOG_PNG_DIR set, each
// dialog is also written there as <program>_<id>.png for a person to look at.
#include "pal/PAL_ResourceFile.h"
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_Dialog.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cstdlib>
#include <map>
#include <set>
#include <vector>

using namespace pal::gui;

namespace {

// The templates the toolkit opens and the items it looks up in them.
const std::map<std::uint32_t, std::vector<std::int32_t>>& LookedUp()
{
    static const std::map<std::uint32_t, std::vector<std::int32_t>> ids = {
        {4134, {4108, 4109, 4110, 4111, 4112}},         // link bar
        {4137, {4113}},                                  // text window
        {4140, {4114, 6, 7, 4115, 4116}},                // question
        {5884, {5880, 5881, 5882, 5883, 2}},             // progress
        {30722, {201, 202, 203, 2}},                     // printing
    };
    return ids;
}

class Shown_t : public Dialog_t {
public:
    using Dialog_t::Dialog_t;

protected:
    bool OnInitDialog() override { return true; }  // nothing to exchange: the template as it is
};

} // namespace

TEST(Templates, EveryDialogOfBothResourceFilesBuildsWithTheItemsTheToolkitNeeds)
{
    const char* pngDir = std::getenv("VELMOR_DIALOG_PNG_DIR");
    std::set<std::uint32_t> seen;
    for (const char* program : {"Tarvik", "Moravel"}) {
        const pal::ResourceFile_t file = pal::ResourceFile_t::Load(std::string(VELMOR_BIN_DIR) + "/" + program + "_LANG.res");
        const std::vector<std::uint32_t> ids = file.Ids(pal::ResourceKind_t::kDialog);
        EXPECT_FALSE(ids.empty()) << program;
        for (const std::uint32_t id : ids) {
            SCOPED_TRACE(std::string(program) + " dialog " + std::to_string(id));
            const pal::DialogTemplate_t t = pal::DecodeDialog(*file.Find(pal::ResourceKind_t::kDialog, id), file.Name(), "dialog");
            Shown_t dialog(id, t);
            ASSERT_TRUE(dialog.CreateModeless());
            for (const std::int32_t control : dialog.ControlIds()) {
                if (control == -1) continue;
                EXPECT_NE(dialog.Item(control), nullptr) << "control " << control;
            }
            const auto needed = LookedUp().find(id);
            if (needed != LookedUp().end()) {
                seen.insert(id);
                for (const std::int32_t control : needed->second) EXPECT_NE(dialog.Item(control), nullptr) << "control " << control;
            }
            // Every control lies inside the dialog.
            const Rect_t client = dialog.GetClientRect();
            for (const std::int32_t control : dialog.ControlIds()) {
                if (Window_t* w = dialog.Item(control)) {
                    const Rect_t r = w->GetRectInParent();
                    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom) << "control " << control;
                }
            }
            if (pngDir) {
                const QImage image = dialog.Grab();
                EXPECT_TRUE(image.save(QString::fromStdString(std::string(pngDir) + "/" + program + "_" + std::to_string(id) + ".png")));
            }
            dialog.Destroy();
        }
    }
    for (const auto& [id, items] : LookedUp()) EXPECT_TRUE(seen.count(id)) << "template " << id << " is missing";
}
