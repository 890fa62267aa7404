// GEO_DialogFields.cpp - numbers in fields, refusals, combo choices and drop-down widths.
#include "geo/dlg/GEO_DialogFields.h"

#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_CommonDialogs.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace geo {

void RefuseField(pal::gui::DataExchange_t& dx, std::int32_t id, const std::string& text)
{
    pal::gui::Dialog_t& dialog = dx.GetDialog();
    pal::gui::Window_t* top = dialog.GetTopLevel();
    // Without a top-level window the box belongs to the dialog itself and has an empty title.
    pal::gui::MessageBox(top ? top->Id() : dialog.Id(), text, top ? top->GetText() : std::string(),
                         pal::gui::kMbOk | pal::gui::kMbIconWarning);
    pal::gui::Window_t& field = dx.Control(id);
    field.SetFocus();
    // With all its text selected, an edit lets the next keystroke replace the refused entry; other
    // controls only get the focus.
    if (auto* edit = dynamic_cast<pal::gui::Edit_t*>(&field)) edit->SetSel(0, -1);
    dx.Fail();
}

std::optional<double> ReadNumber(const std::string& text)
{
    std::istringstream in(text);
    // The classic locale makes the point the decimal mark whatever the global locale is: "1,5"
    // stops at the comma and is refused below.
    in.imbue(std::locale::classic());
    double value = 0;
    in >> std::ws >> value;
    // Tested before the trailing blanks are skipped, because ws may itself set the fail bit on a
    // stream already at its end, as after "12".
    if (in.fail()) return std::nullopt;
    in >> std::ws;
    // The whole text must be used up: "12 " gives 12, "12 m" gives nothing.
    if (!in.eof() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string WriteNumber(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

void DDX_Double(pal::gui::DataExchange_t& dx, std::int32_t id, double& value)
{
    pal::gui::Window_t& field = dx.Control(id);
    if (!dx.IsSaving()) {
        field.SetText(WriteNumber(value));
        return;
    }
    const std::optional<double> read = ReadNumber(field.GetText());
    // A refused text leaves value as it was.
    if (!read) {
        RefuseField(dx, id, glo::LoadString(dlgtext::kNotANumber));
        return;
    }
    value = *read;
}

std::string NumericEdit_t::Format(double value) const
{
    char buffer[64];
    // The precision counts decimals in fixed notation and significant digits otherwise: with
    // precision 1, 12.34 shows as 12.3 or as 1e+01.
    std::snprintf(buffer, sizeof buffer, fixed_ ? "%.*f" : "%.*g", precision_, value);
    return buffer;
}

std::optional<double> NumericEdit_t::GetValue() const
{
    const std::optional<double> value = ReadNumber(GetText());
    if (!value) return std::nullopt;
    // The bounds themselves are accepted, and an absent bound is not tested.
    if ((lower_ && *value < *lower_) || (upper_ && *value > *upper_)) return std::nullopt;
    return value;
}

std::int32_t FindStringExact(const pal::gui::ComboBox_t& combo, const std::string& text)
{
    for (std::int32_t i = 0; i < combo.GetCount(); ++i)
        if (combo.GetLBText(i) == text) return i;
    return -1;
}

std::int64_t GetComboChoice(const pal::gui::ComboBox_t& combo)
{
    const std::int32_t selected = combo.GetCurSel();
    glo::Assert(selected >= 0, __FILE__, __LINE__);
    // Among entries with equal text the first one's data is returned, so the texts in a list need
    // to be distinct.
    const std::int32_t index = FindStringExact(combo, combo.GetLBText(selected));
    glo::Assert(index >= 0, __FILE__, __LINE__);
    return combo.GetItemData(index);
}

} // namespace geo

namespace app {

std::int32_t GetComboDroppedWidth(const pal::gui::ComboBox_t& combo)
{
    const QComboBox* box = combo.Combo();
    glo::Assert(box != nullptr, __FILE__, __LINE__);
    const QFontMetrics metrics(box->font());
    int widest = 0;
    for (int i = 0; i < box->count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(box->itemText(i)));
    constexpr int kEdge = 2;
    // A widest entry of 100 pixels, an average character of 6 and a scroll bar of 16 give 100 + 6
    // + 16 + 4 = 126.
    return widest + metrics.averageCharWidth() + pal::gui::GetSystemMetric(pal::gui::SysMetric_t::kCxVScroll) + 2 * kEdge;
}

void SetComboDroppedWidth(pal::gui::ComboBox_t& combo, std::int32_t width)
{
    if (QComboBox* box = combo.Combo()) box->view()->setMinimumWidth(width);
}

} // namespace app
