// APP_ShellDialogs.cpp - the go-to-position dialog and the refusal of the shell's dialogs.

#include "APP_ShellDialogs.h"

#include "APP_Dialogs.h"
#include "app/shell/APP_Text.h"
#include "geo/GEO_DatumNames.h"
#include "geo/GEO_GridCatalogue.h"
#include "geo/GEO_Settings.h"
#include "geo/GEO_Vector.h"
#include "pal/gui/PAL_CommonDialogs.h"

#include <QString>

#include <cmath>
#include <cstdio>

namespace app {

namespace {

constexpr std::uint32_t kGoToNotAPosition = 62800;

std::string GoToGridText()
{
    const geo::Settings_t& settings = geo::GetSettings();
    try {
        return geo::GridName(settings.GetGrid().GetId()) + " (" + geo::DatumName(settings.GetDatum().id) + ")";
    } catch (const glo::Exception_t&) {
        return {};
    }
}

} // namespace

std::int32_t ShellMessageBox(const std::string& text, std::uint32_t flags, pal::gui::WindowId_t owner)
{
    pal::gui::MessageBoxHandler_t handler = pal::gui::SetMessageBoxHandler(nullptr);
    pal::gui::SetMessageBoxHandler(handler);
    if (!handler && pal::gui::EnvironmentSwitchOn("TARVIK_QUIET_MESSAGES")) {
        std::fprintf(stderr, "Tarvik: %s\n", text.c_str());
        const std::uint32_t type = flags & pal::gui::kMbTypeMask;
        return type == pal::gui::kMbYesNo || type == pal::gui::kMbYesNoCancel ? pal::gui::kIdNo
               : type == pal::gui::kMbOk                                      ? pal::gui::kIdOk
                                                                              : pal::gui::kIdCancel;
    }
    return pal::gui::MessageBox(owner, text, "Tarvik", flags);
}

void ShellDialogRefuse(pal::gui::Window_t& dialog, const std::string& text)
{
    ShellMessageBox(text, pal::gui::kMbOk | pal::gui::kMbIconWarning, dialog.Id());
}

GoToDialog_t::GoToDialog_t(const geo::Position_t& position, pal::gui::Window_t* parent)
    : pal::gui::Dialog_t(kTemplate,
                         [] {
                             afx::InstallToolkit();
                             return afx::LoadDialogTemplate(kTemplate);
                         }(),
                         parent),
      position_(position)
{
}

namespace {

// Whether the grid shows the position again as a text that it reads back as the same place
// (within the rounding of its text): a grid text outside the grid's area reads as a place the
// grid cannot show, and is no place to go to.
constexpr double kGoToTurnBackMetres = 100.0;
bool GoToGridTurnsBack(const geo::Position_t& position)
{
    try {
        const std::string shown = geo::FormatPosition(position).text;
        return geo::Distance(position, geo::ParsePosition(geo::PositionText_t(shown))) <= kGoToTurnBackMetres;
    } catch (const glo::Exception_t&) {
        return false;
    }
}

} // namespace

std::string GoToDialog_t::FormatPosition(const geo::Position_t& position)
{
    // PositionText falls back on degrees where the grid cannot express the position; so does
    // a grid text that the grid would not read back as the place.
    if (GoToGridTurnsBack(position)) return PositionText(position);
    char text[64];
    std::snprintf(text, sizeof text, "%c%.5f %c%.5f", position.GetLatitudeDegrees() < 0 ? 'S' : 'N',
                  std::fabs(position.GetLatitudeDegrees()), position.GetLongitudeDegrees() < 0 ? 'W' : 'E',
                  std::fabs(position.GetLongitudeDegrees()));
    return text;
}


geo::Position_t GoToDialog_t::ParsePosition(const std::string& text)
{
    try {
        const geo::Position_t position = geo::ParsePosition(geo::PositionText_t(text));
        if (GoToGridTurnsBack(position)) return position;
    } catch (const glo::InvalidInput_t& e) {
        // Plain decimal degrees (WGS 84) are understood in every grid.
        if (const auto degrees = app::ParsePosition(QString::fromStdString(text))) {
            geo::Position_t p;
            p.SetLatitudeDegrees(degrees->first);
            p.SetLongitudeDegrees(degrees->second);
            return p;
        }
        if (e.GetStringId() != 0) throw;
    } catch (const glo::OutOfRange_t&) {
    }
    throw glo::InvalidInput_t(kGoToNotAPosition, {text, GoToGridText()}, __FILE__, __LINE__);
}

bool GoToDialog_t::OnInitDialog()
{
    const bool result = pal::gui::Dialog_t::OnInitDialog();
    if (pal::gui::Window_t* grid = Item(kGridName)) grid->SetText(GoToGridText());
    if (pal::gui::Window_t* edit = Item(kEdit)) edit->SetText(FormatPosition(position_));
    return result;
}

void GoToDialog_t::DoDataExchange(pal::gui::DataExchange_t& dx)
{
    pal::gui::Window_t& edit = dx.Control(kEdit);
    if (!dx.IsSaving()) {
        edit.SetText(FormatPosition(position_));
        return;
    }
    try {
        position_ = ParsePosition(edit.GetText());
    } catch (const glo::InvalidInput_t& e) {
        ShellDialogRefuse(*this, e.GetText());
        edit.SetFocus();
        dx.Fail();
    }
}

} // namespace app
