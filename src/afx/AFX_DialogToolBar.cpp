// AFX_DialogToolBar.cpp - a toolbar in a dialog.
#include "afx/AFX_DialogToolBar.h"

#include "afx/AFX_InitControlMember.h"
#include "afx/AFX_Resources.h"
#include "glo/GLO_Exception.h"
#include "pal/PAL_ResourceFile.h"
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_Dialog.h"
#include "win/WIN_Resource.h"

#include <QAction>
#include <QToolBar>

#include <mutex>

namespace afx {

void DialogToolBar_t::RegisterWindowClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const bool registered = pal::gui::RegisterWindowClass(kClassName, [](QWidget* parent) -> QWidget* { return new QToolBar(parent); });
        glo::Assert(registered || pal::gui::IsWindowClassRegistered(kClassName), __FILE__, __LINE__);
    });
}

DialogToolBar_t::~DialogToolBar_t()
{
    if (idle_ != 0)
        if (pal::gui::Application_t* app = pal::gui::Application_t::Instance()) app->RemoveIdleListener(idle_);
}

QToolBar* DialogToolBar_t::Bar() const { return qobject_cast<QToolBar*>(GetWidget()); }

void DialogToolBar_t::Create(pal::gui::Window_t& dialog, std::uint32_t toolBarId, std::int32_t placeholderId, std::uint32_t)
{
    Create(dialog, win::GetResourceModule().GetFile(), toolBarId, placeholderId);
}

void DialogToolBar_t::Create(pal::gui::Window_t& dialog, const pal::ResourceFile_t& file, std::uint32_t toolBarId, std::int32_t placeholderId)
{
    RegisterWindowClass();
    glo::Assert(!HasWindow() && dialog.GetWidget() != nullptr, __FILE__, __LINE__);
    auto* bar = new QToolBar(dialog.GetWidget());
    bar->setProperty("palControlId", kToolBarId);
    bar->setMovable(false);
    bar->setFloatable(false);
    glo::Assert(Attach(bar), __FILE__, __LINE__);
    ModifyStyle(0, pal::gui::kWsChild | pal::gui::kWsVisible);

    // The resource: the image strip and the command list.
    QImage strip;
    if (const auto bitmap = file.Find(pal::ResourceKind_t::kBitmap, toolBarId))
        strip.loadFromData(reinterpret_cast<const uchar*>(bitmap->data()), static_cast<int>(bitmap->size()));
    const auto menuBytes = file.Find(pal::ResourceKind_t::kMenu, toolBarId);
    glo::Assert(!strip.isNull() && menuBytes.has_value(), __FILE__, __LINE__);
    // Magenta is the strips' transparent colour, as on the main window's bars.
    strip = strip.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x)
            if ((strip.pixel(x, y) & 0xFFFFFF) == 0xFF00FF) strip.setPixel(x, y, 0);
    const std::vector<pal::MenuItem_t> items = pal::DecodeMenu(*menuBytes, file.Name(), "toolbar " + std::to_string(toolBarId));
    const int side = strip.height();
    glo::Assert(side > 0, __FILE__, __LINE__);  // the image list must hold an image
    bar->setIconSize(QSize(side, side));
    bar->setStyleSheet(QString("QToolButton { min-width: %1px; min-height: %1px; }").arg(side + 7));
    int image = 0;
    const pal::gui::WindowId_t parent = dialog.Id();
    for (const pal::MenuItem_t& item : items) {
        if (item.kind == pal::MenuItemKind_t::kSeparator) {
            bar->addSeparator();
            continue;
        }
        if (item.kind != pal::MenuItemKind_t::kCommand) continue;
        QAction* action = bar->addAction(QIcon(QPixmap::fromImage(strip.copy(image * side, 0, side, side))), QString::fromStdString(item.text));
        ++image;
        std::string tip = item.text;
        if (const auto text = file.FindString(item.id)) {
            tip = std::string(*text);
            if (const auto nl = tip.find('\n'); nl != std::string::npos) tip = tip.substr(nl + 1);
        }
        if (tip.size() > 80) tip.resize(80);
        action->setToolTip(QString::fromStdString(tip));
        action->setData(static_cast<uint>(item.id));
        const std::uint32_t command = item.id;
        QObject::connect(action, &QAction::triggered, bar, [parent, command] {
            pal::gui::Window_t::Send(parent, pal::gui::Message_t{pal::gui::kMsgCommand, command & 0xFFFF, 0, nullptr});
        });
        commands_.push_back(item.id);
    }
    placeholder_ = placeholderId;
    pal::gui::Window_t& placeholder = afx::GetDlgItem(dialog, placeholderId);
    placeholder.Show(false);
    placeholder.ModifyStyle(pal::gui::kWsTabStop, 0);
    PlaceOverControl();
    bar->show();
    if (pal::gui::Application_t* app = pal::gui::Application_t::Instance()) {
        const pal::gui::WindowId_t self = Id();
        idle_ = app->AddIdleListener([self] {
            if (auto* me = dynamic_cast<DialogToolBar_t*>(pal::gui::Window_t::FromId(self)); me && me->IsVisible()) me->UpdateButtons();
            return false;
        });
    }
}

void DialogToolBar_t::PlaceOverControl()
{
    pal::gui::Window_t* parent = GetParent();
    glo::Assert(parent != nullptr, __FILE__, __LINE__);
    MoveWindow(afx::GetDlgItem(*parent, placeholder_).GetRectInParent(), true);
}

void DialogToolBar_t::UpdateButtons()
{
    pal::gui::Window_t* parent = GetParent();
    QToolBar* bar = Bar();
    if (!parent || !bar) return;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator()) continue;
        const pal::gui::CommandState_t state = parent->QueryCommandState(static_cast<std::int32_t>(action->data().toUInt()));
        action->setEnabled(state.enabled);
        action->setCheckable(state.checked || action->isCheckable());
        action->setChecked(state.checked);
    }
}

} // namespace afx
