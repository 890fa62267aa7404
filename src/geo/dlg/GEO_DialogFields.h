#ifndef GEO_DIALOGFIELDS_H
#define GEO_DIALOGFIELDS_H
// GEO_DialogFields.h - what the position dialogs share: numbers in edit fields, a numeric edit
// with its own number format, the item data of a combo box's chosen entry, refusing a field with
// a message box, and the drop-down width a combo box's entries need.

#include "pal/gui/PAL_Controls.h"
#include "pal/gui/PAL_Dialog.h"

#include <cstdint>
#include <optional>
#include <string>

namespace geo {

// String ids of the position dialogs.
namespace dlgtext {
constexpr std::uint32_t kScaleNotPositive = 5382;
constexpr std::uint32_t kMeridianNotLongitude = 5383;
constexpr std::uint32_t kOffsetOutOfRange = 5386;
constexpr std::uint32_t kNotANumber = 5395;
} // namespace dlgtext

// Shows text in a warning box owned by the dialog, puts the focus on the field and fails the
// exchange.
void RefuseField(pal::gui::DataExchange_t& dx, std::int32_t id, const std::string& text);

// A number as users type it: blanks around it allowed, nothing else after it.
std::optional<double> ReadNumber(const std::string& text);
// Up to 15 significant digits, as the edit fields show numbers.
std::string WriteNumber(double value);

// A double in an edit field; text that is not a number is refused with kNotANumber.
void DDX_Double(pal::gui::DataExchange_t& dx, std::int32_t id, double& value);

// An edit that shows a number in its own format: fixed notation with a number of decimals, or
// up to that many significant digits; optional bounds.
class NumericEdit_t : public pal::gui::Edit_t {
public:
    NumericEdit_t(std::optional<double> lower, std::optional<double> upper, bool fixed, int precision)
        : lower_(lower), upper_(upper), fixed_(fixed), precision_(precision) {}

    void SetFixed(bool fixed) noexcept { fixed_ = fixed; }
    bool IsFixed() const noexcept { return fixed_; }
    std::string Format(double value) const;
    void SetValue(double value) { SetText(Format(value)); }
    // The number shown, when the text is one within the bounds.
    std::optional<double> GetValue() const;

private:
    std::optional<double> lower_, upper_;
    bool fixed_;
    int precision_;
};

// The item data of the selected entry, found again by its exact text (assertions: a selected
// entry whose text and data are there).
std::int64_t GetComboChoice(const pal::gui::ComboBox_t& combo);
// The first entry whose text equals text exactly, or -1.
std::int32_t FindStringExact(const pal::gui::ComboBox_t& combo, const std::string& text);

} // namespace geo

namespace app {

// The width in pixels the drop-down list of the combo box needs: its widest entry in its font
// and an average character, a vertical scroll bar and two edges.
std::int32_t GetComboDroppedWidth(const pal::gui::ComboBox_t& combo);
// Makes the drop-down list at least that wide.
void SetComboDroppedWidth(pal::gui::ComboBox_t& combo, std::int32_t width);

} // namespace app

#endif
