#ifndef TESTS_GEO_DLG_DIALOGTESTSUPPORT_H
#define TESTS_GEO_DLG_DIALOGTESTSUPPORT_H
// Helpers of the position dialog tests: a settings store of its own, choosing a combo box entry
// as the user does, catching message boxes, and running code inside a modal dialog.

#include "pal/PAL_Registry.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "pal/gui/PAL_Controls.h"
#include "support/TestSupport.h"
#include "win/WIN_RegKey.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include <functional>
#include "pal/gui/PAL_Dialog.h"

#include <QImage>
#include <QString>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

struct SettingsStore_t {
    support::TempDir_t dir;
    std::shared_ptr<pal::Registry_t> store = std::make_shared<pal::Registry_t>(dir / "user.db");
    win::RegKey_t root{store, "HKEY_CURRENT_USER"};
    win::RegKey_t key{root, "Software\\Velmor\\Tarvik\\Settings", win::RegKey_t::KeyCreator_t()};
};

// Every message box text while alive; each box is answered OK.
class Boxes_t {
public:
    Boxes_t()
        : previous_(pal::gui::SetMessageBoxHandler([this](const pal::gui::MessageBoxRequest_t& r) {
              texts.push_back(r.text);
              return pal::gui::kIdOk;
          }))
    {
    }
    ~Boxes_t() { pal::gui::SetMessageBoxHandler(previous_); }
    std::vector<std::string> texts;

private:
    pal::gui::MessageBoxHandler_t previous_;
};

inline pal::gui::ComboBox_t& Combo(pal::gui::Window_t& dialog, std::int32_t id)
{
    auto* combo = dynamic_cast<pal::gui::ComboBox_t*>(dialog.GetDlgItem(id));
    if (!combo) throw std::logic_error("no combo box " + std::to_string(id));
    return *combo;
}

// Selects the entry and tells the dialog, as a click in the list does.
inline void Choose(pal::gui::ComboBox_t& combo, std::int32_t index)
{
    combo.SetCurSel(index);
    emit combo.Combo()->activated(index);
}

inline std::vector<std::string> Entries(const pal::gui::ComboBox_t& combo)
{
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < combo.GetCount(); ++i) names.push_back(combo.GetLBText(i));
    return names;
}

// Runs fn with the window object of the modal dialog that opens next.
template <class T>
void InNextModal(std::function<void(T&)> fn)
{
    QTimer::singleShot(0, [fn] {
        QWidget* widget = QApplication::activeModalWidget();
        T* dialog = widget ? dynamic_cast<T*>(pal::gui::Window_t::FromWidget(widget)) : nullptr;
        if (!dialog) throw std::logic_error("no modal dialog of the expected class");
        fn(*dialog);
    });
}

// With VELMOR_DIALOG_PNG_DIR set, writes the dialog as it shows to <folder>/<name>.png.
inline void Shot(const pal::gui::Dialog_t& dialog, const std::string& name)
{
    if (const char* folder = std::getenv("VELMOR_DIALOG_PNG_DIR"))
        dialog.Grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

#endif
