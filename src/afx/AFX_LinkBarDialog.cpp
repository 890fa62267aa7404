// AFX_LinkBarDialog.cpp - the link row of a dialog.
#include "afx/AFX_LinkBarDialog.h"

#include "afx/AFX_InitControlMember.h"
#include "afx/AFX_Resources.h"
#include "afx/AFX_WindowUtilities.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "win/WIN_Exception.h"
#include "win/WIN_Resource.h"

#include <QAbstractButton>

#include <cerrno>

namespace afx {

// Keeps one link in step between an edit, an open button and a file chooser. OnInitDialog binds
// and anchors the five controls; after that OnCommand sends edit changes and the two button clicks
// to their handlers. Typing or choosing a file updates link_, sets changed_ and ends in
// UpdateOpenButton, so the button follows the text. Resizes and edit notices that come before
// initialised_ is set are dropped, because the controls may not be bound yet.
LinkBarDialog_t::LinkBarDialog_t(std::string link, pal::gui::Window_t* parent, std::uint32_t templateId)
    : Dialog_t(templateId, parent), link_(std::move(link))
{
}

bool LinkBarDialog_t::OnInitDialog()
{
    InitControlMember(*this, 4108, edit_);
    InitControlMember(*this, 4110, open_);
    InitControlMember(*this, 4111, window_);
    InitControlMember(*this, 4112, static_);
    InitControlMember(*this, 4109, choose_);
    const QImage icon = LoadBitmapResource(4135);
    if (icon.isNull()) throw win::Error_t(__FILE__, __LINE__, ENOENT);
    // Without visual themes the open button shows the one icon in every state.
    open_.SetIcon(icon);
    AddAnchor(4111, kAnchorBoth, kAnchorFar);
    AddAnchor(4112, kAnchorNear, kAnchorFar);
    AddAnchor(4108, kAnchorBoth, kAnchorFar);
    AddAnchor(4110, kAnchorFar, kAnchorFar);
    AddAnchor(4109, kAnchorFar, kAnchorFar);
    // Set before the base call, so a resize raised during that call is already passed on by
    // OnResize.
    initialised_ = true;
    const bool result = Dialog_t::OnInitDialog();
    UpdateOpenButton();
    return result;
}

void LinkBarDialog_t::DoDataExchange(pal::gui::DataExchange_t& dx) { pal::gui::DDX_Text(dx, 4108, link_); }

// An empty link disables the button. The tooltip needs string 4133; if loading or formatting it
// throws, the bare link serves instead.
void LinkBarDialog_t::UpdateOpenButton()
{
    open_.Enable(!link_.empty());
    if (QAbstractButton* b = open_.Button()) {
        try {
            b->setToolTip(QString::fromStdString(win::LoadResourceString(4133, __FILE__, __LINE__).Format(link_, __FILE__, __LINE__)));
        } catch (const std::exception&) {
            b->setToolTip(QString::fromStdString(link_));
        }
    }
}

void LinkBarDialog_t::OnResize(std::int32_t width, std::int32_t height)
{
    if (!initialised_) return;
    Dialog_t::OnResize(width, height);
    UpdateNow();
}

bool LinkBarDialog_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    if (sourceId == 4108 && code == pal::gui::kEnChange) {
        if (!initialised_) return true;
        changed_ = true;
        link_ = edit_.GetText();
        UpdateOpenButton();
        return true;
    }
    if (sourceId == 4109 && code == pal::gui::kBnClicked) {
        ChooseFile();
        return true;
    }
    if (sourceId == 4110 && code == pal::gui::kBnClicked) {
        OpenLink();
        return true;
    }
    return Dialog_t::OnCommand(sourceId, code);
}

void LinkBarDialog_t::ChooseFile()
{
    pal::gui::FileDialogRequest_t request;
    request.owner = Id();
    std::string all = "All Files (*.*)";
    try {
        all = win::LoadResourceString(61442, __FILE__, __LINE__).GetText();
    } catch (const std::exception&) {
    }
    // A label and its pattern are parted by one bar and the list ends with two: "All Files
    // (*.*)|*||".
    request.filter = all + "|*||";
    request.initialPath = link_;
    if (const auto path = pal::gui::RunFileDialog(request)) {
        link_ = *path;
        edit_.SetText(link_);
        // Set here as well as in OnCommand, so the result does not depend on SetText raising a
        // change notice.
        changed_ = true;
        UpdateOpenButton();
    }
}

void LinkBarDialog_t::OpenLink()
{
    const std::string link = edit_.GetText();
    if (link.empty()) return;
    if (pal::gui::OpenLink(link)) return;
    // The built-in text stands when string 4132 cannot be loaded or formatted, so a failed opening
    // is still reported.
    std::string text = "The link " + link + " could not be opened.";
    try {
        text = win::LoadResourceString(4132, __FILE__, __LINE__).Format(link, __FILE__, __LINE__);
    } catch (const std::exception&) {
    }
    pal::gui::MessageBox(Id(), text, GetText(), pal::gui::kMbOk);
}

} // namespace afx
