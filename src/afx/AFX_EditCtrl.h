#ifndef AFX_EDITCTRL_H
#define AFX_EDITCTRL_H
// AFX_EditCtrl.h - the edit box for numbers: shows a value in fixed notation with a precision
// or in the general form (6 significant digits), and keeps it inside optional bounds: an
// upper bound while the user types, both when the focus leaves. A number the user has only
// begun to type (a sign, a point) is left alone until the focus leaves. The drop-down edit builds on
// it without formatting or bounds.

#include "glo/GLO_Optional.h"
#include "pal/gui/PAL_Controls.h"

#include <string>

namespace afx {

class EditCtrl_t : public pal::gui::Edit_t {
public:
    EditCtrl_t(bool fixedFormat = false, int precision = 0, glo::Optional_t<double> lower = {},
               glo::Optional_t<double> upper = {});

    std::string FormatNumber(double value) const;
    // False when the text is not a number (blanks around it are allowed).
    static bool TryParseNumber(const std::string& text, double& value);
    // True when typing more could still make the text a number ("", "-", ".", "1e", "2.5e-"),
    // and for every number.
    static bool IsNumberBeginning(const std::string& text);
    // The value as shown after formatting; glo::InvalidInput_t (the text) when it is no number.
    double GetValue() const;
    double ClampToBounds(double value) const;
    void SetValue(double value);
    // Sets a text without the change counting as the user's (IsNotifying false meanwhile).
    void SetTextSilently(const std::string& text);
    bool IsNotifying() const noexcept { return notify_; }
    const glo::Optional_t<double>& GetLowerBound() const noexcept { return lower_; }
    const glo::Optional_t<double>& GetUpperBound() const noexcept { return upper_; }

protected:
    bool OnReflectCommand(std::uint32_t code) override;
    virtual void OnChange();
    virtual void OnEditKillFocus();

private:
    // Bad text: the lower bound, else the upper bound, else the last good text.
    void ResetBadText();
    void SelectAllText();

    bool fixed_;
    int precision_;
    bool notify_ = true;
    glo::Optional_t<double> lower_, upper_;
    std::string lastGood_;
};

} // namespace afx

#endif
