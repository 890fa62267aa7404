// PLT_Scale.cpp - the linear plot axis.
#include "plt/PLT_Scale.h"

#include <algorithm>
#include <cmath>

namespace plt {

namespace {

// Lengths within this share of a limit count as at the limit (repeated halving and doubling
// does not come back to the exact value).
constexpr double kScaleSlack = 1e-9;

} // namespace

// Stores the data range and shows all of it. One non-finite end replaces both: Fit(5, infinity)
// gives 0 to 1, so no NaN or infinity reaches the later arithmetic.
void LinearScale_t::Fit(double first, double last)
{
    if (!std::isfinite(first) || !std::isfinite(last)) {
        first = 0.0;
        last = 1.0;
    }
    dataMin_ = std::min(first, last);
    dataMax_ = std::max(first, last);
    if (dataMax_ - dataMin_ <= 0.0) {
        dataMin_ -= 1.0;
        dataMax_ += 1.0;
    }
    ZoomAll();
}

void LinearScale_t::SetPixels(double lowPixel, double highPixel)
{
    lowPixel_ = lowPixel;
    highPixel_ = highPixel;
}

double LinearScale_t::ToPixel(double value) const
{
    // With pixels 200 (low) to 0 (high) and 0 to 10 shown, 2.5 gives 200 + 2.5 * -200 / 10 = 150.
    return lowPixel_ + (value - shownMin_) * (highPixel_ - lowPixel_) / (shownMax_ - shownMin_);
}

double LinearScale_t::FromPixel(double pixel) const
{
    // With both ends on one pixel there is no inverse, so the low end stands in for a division by
    // zero.
    if (highPixel_ == lowPixel_) return shownMin_;
    return shownMin_ + (pixel - lowPixel_) * (shownMax_ - shownMin_) / (highPixel_ - lowPixel_);
}

bool LinearScale_t::CanZoomIn() const
{
    const double least = (dataMax_ - dataMin_) / kMaxMagnification;
    // For data 0 to 64 the least length is 1, reached after six halvings; the slack keeps a
    // rounding remainder from allowing a seventh.
    return shownMax_ - shownMin_ > least * (1.0 + kScaleSlack);
}

bool LinearScale_t::CanZoomOut() const
{
    return shownMax_ - shownMin_ < (dataMax_ - dataMin_) * (1.0 - kScaleSlack);
}

void LinearScale_t::ZoomIn()
{
    const double least = (dataMax_ - dataMin_) / kMaxMagnification;
    Show((shownMin_ + shownMax_) / 2, std::max((shownMax_ - shownMin_) / 2, least));
}

void LinearScale_t::ZoomOut() { Show((shownMin_ + shownMax_) / 2, (shownMax_ - shownMin_) * 2); }

void LinearScale_t::ZoomAll()
{
    shownMin_ = dataMin_;
    shownMax_ = dataMax_;
}

void LinearScale_t::Pan(double share)
{
    const double length = shownMax_ - shownMin_;
    Show((shownMin_ + shownMax_) / 2 + share * length, length);
}

void LinearScale_t::Show(double middle, double length)
{
    // The cap must precede the clamp: a longer length would put the upper bound below dataMin_,
    // which std::clamp does not allow.
    length = std::min(length, dataMax_ - dataMin_);
    // At a data end the range slides instead of shrinking: data 0 to 100, middle 90, length 40
    // gives 60 to 100.
    shownMin_ = std::clamp(middle - length / 2, dataMin_, dataMax_ - length);
    shownMax_ = shownMin_ + length;
}

} // namespace plt
