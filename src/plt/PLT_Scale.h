#ifndef PLT_SCALE_H
#define PLT_SCALE_H
// PLT_Scale.h - a linear plot axis: the data range it may show, the part of it shown now (zoomed
// about its middle, never past the data), and the mapping of values to pixels and back.

namespace plt {

class LinearScale_t {
public:
    // At most this much magnification from the whole data range.
    static constexpr double kMaxMagnification = 64.0;

    // The data range, in either order; the whole of it becomes the shown range. An empty range
    // (one value) is widened by 1 each way so the scale never divides by zero.
    void Fit(double first, double last);
    // The pixels of the shown range's low and high end (a y axis: bottom, then top).
    void SetPixels(double lowPixel, double highPixel);

    double ToPixel(double value) const;
    double FromPixel(double pixel) const;

    double DataMin() const noexcept { return dataMin_; }
    double DataMax() const noexcept { return dataMax_; }
    double ShownMin() const noexcept { return shownMin_; }
    double ShownMax() const noexcept { return shownMax_; }

    bool CanZoomIn() const;
    bool CanZoomOut() const;
    // Halves or doubles the shown length about its middle, kept within the data range.
    void ZoomIn();
    void ZoomOut();
    void ZoomAll();
    // Moves the shown range by this share of its length (negative: towards the low end).
    void Pan(double share);

private:
    void Show(double middle, double length);

    double dataMin_ = 0.0, dataMax_ = 1.0;
    double shownMin_ = 0.0, shownMax_ = 1.0;
    double lowPixel_ = 0.0, highPixel_ = 1.0;
};

} // namespace plt

#endif
