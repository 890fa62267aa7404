// AFX_EditCtrl.cpp - the edit box for numbers.
#include "afx/AFX_EditCtrl.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace afx {

EditCtrl_t::EditCtrl_t(bool fixedFormat, int precision, glo::Optional_t<double> lower, glo::Optional_t<double> upper)
    : fixed_(fixedFormat), precision_(precision), lower_(lower), upper_(upper)
{
}

// The classic locale writes a decimal point whatever the user's settings, so TryParseNumber can
// read the text back. Fixed with precision 2, 3.14159 gives "3.14"; in the general form 1234567
// gives "1.23457e+06".
std::string EditCtrl_t::FormatNumber(double value) const
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    if (fixed_) out << std::fixed << std::setprecision(precision_);
    out << value;
    return out.str();
}

// On failure value is left as it was, which GetValue relies on.
bool EditCtrl_t::TryParseNumber(const std::string& text, double& value)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double parsed = 0;
    in >> std::skipws >> parsed;
    if (in.fail()) return false;
    in >> std::ws;
    // The whole text must be used up: "12 " passes, "12 x" does not.
    if (!in.eof()) return false;
    value = parsed;
    return true;
}

double EditCtrl_t::GetValue() const
{
    const std::string text = GetText();
    double value = 0;
    if (!TryParseNumber(text, value)) throw glo::InvalidInput_t(text, "AFX_EditCtrl", __LINE__);
    // With precision 2, "1.239" is shown as "1.24" and returned as 1.24, so bounds are compared
    // with the rounded value. If reading back fails, the unrounded value stands.
    double shown = value;
    TryParseNumber(FormatNumber(value), shown);
    return shown;
}

bool EditCtrl_t::IsNumberBeginning(const std::string& text)
{
    // [blanks] [sign] digits [point digits] [e [sign] digits] [blanks], any part still missing.
    std::size_t i = 0;
    const auto blanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    };
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - from;
    };
    blanks();
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // An exponent after no digit at all, as in ".e", cannot become a number by typing on.
        if (mantissa == 0) return false;
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        digits();
    }
    blanks();
    return i == text.size();
}

double EditCtrl_t::ClampToBounds(double value) const
{
    if (lower_.IsSet() && value < lower_.Get()) return lower_.Get();
    if (upper_.IsSet() && value > upper_.Get()) return upper_.Get();
    return value;
}

void EditCtrl_t::SetValue(double value) { SetTextSilently(FormatNumber(ClampToBounds(value))); }

void EditCtrl_t::SetTextSilently(const std::string& text)
{
    notify_ = false;
    try {
        SetText(text);
    } catch (...) {
        // Must be restored on this path too, or later changes by the user would pass as silent
        // ones.
        notify_ = true;
        throw;
    }
    notify_ = true;
}

bool EditCtrl_t::OnReflectCommand(std::uint32_t code)
{
    if (code == pal::gui::kEnChange) OnChange();
    if (code == pal::gui::kEnKillFocus) OnEditKillFocus();
    return false;  // the parent is told as well
}

void EditCtrl_t::OnChange()
{
    double parsed = 0;
    if (TryParseNumber(GetText(), parsed)) lastGood_ = GetText();
    // The lower bound is not applied while typing: with a lower bound of 10, the "1" that begins
    // "15" has to stand.
    if (!upper_.IsSet()) return;
    // A number half typed (nothing yet, a sign, a point, an exponent without its digits) is
    // left to the user: it is checked when the focus leaves.
    if (!TryParseNumber(GetText(), parsed) && IsNumberBeginning(GetText())) return;
    try {
        if (GetValue() > upper_.Get()) {
            SetValue(upper_.Get());
            SelectAllText();
        }
    } catch (const glo::InvalidInput_t&) {
        ResetBadText();
    }
}

void EditCtrl_t::OnEditKillFocus()
{
    if (!lower_.IsSet() && !upper_.IsSet()) return;
    try {
        const double value = GetValue();
        if (lower_.IsSet() && value < lower_.Get()) {
            SetValue(lower_.Get());
            SelectAllText();
        } else if (upper_.IsSet() && value > upper_.Get()) {
            SetValue(upper_.Get());
            SelectAllText();
        }
    } catch (const glo::InvalidInput_t&) {
        ResetBadText();
    }
}

// Tries the lower bound, then the last text that parsed, then the upper bound. Both callers make
// sure that at least one bound is set, so upper_ has a value when the last branch is reached.
void EditCtrl_t::ResetBadText()
{
    if (lower_.IsSet())
        SetValue(lower_.Get());
    else if (!lastGood_.empty())
        SetTextSilently(lastGood_);
    else
        SetValue(upper_.Get());
    SelectAllText();
}

void EditCtrl_t::SelectAllText()
{
    SetSel(0, -1);
    ScrollCaret();
}

} // namespace afx
