#ifndef MAP_FEATUREPROPERTIES_H
#define MAP_FEATUREPROPERTIES_H
// MAP_FeatureProperties.h - the property dialogs of map features: the common base with its
// white text backgrounds, the facility dialog, the address and point-of-interest dialogs and the
// name-value list that shows the longer lists. Every text from the map is shown as plain text.

#include "afx/AFX_Dialog.h"
#include "geo/GEO_Grid.h"
#include "map/MAP_FeatureText.h"
#include "map/MAP_MarineText.h"
#include "pal/gui/PAL_Controls.h"

#include <QPointer>
#include <QTextEdit>

#include <cstdint>
#include <optional>
#include <set>
#include <string>


namespace map {

class FeaturePropertiesDialog_t : public afx::NoRegDialog_t {
public:
    FeaturePropertiesDialog_t(std::uint32_t templateId, std::set<std::int32_t> whiteControls,
                              pal::gui::Window_t* parent = nullptr);
    const std::set<std::int32_t>& WhiteControls() const noexcept { return white_; }

protected:
    bool OnInitDialog() override;
    // The item's text, as plain text; a missing item fails an assertion.
    void SetItemText(std::int32_t id, const std::string& text);

private:
    std::set<std::int32_t> white_;
};

class FacilityPropertiesDialog_t : public FeaturePropertiesDialog_t {
public:
    enum : std::int32_t { kTemplate = 4512, kName = 4536 };
    FacilityPropertiesDialog_t(std::string name, std::uint32_t flags, pal::gui::Window_t* parent = nullptr);

protected:
    bool OnInitDialog() override;

private:
    std::string name_;
    std::uint32_t flags_;
};

class PoiPropertiesDialog_t : public FeaturePropertiesDialog_t {
public:
    enum : std::int32_t { kTemplate = 4511, kAddress = 4537 };
    explicit PoiPropertiesDialog_t(std::string addressBlock, pal::gui::Window_t* parent = nullptr);

protected:
    bool OnInitDialog() override;

private:
    std::string block_;
};

class PoiFeaturePropertiesDialog_t : public FeaturePropertiesDialog_t {
public:
    enum : std::int32_t { kTemplate = 6165, kAddress = 4537, kCategory = 6163, kSubcategory = 6164 };
    PoiFeaturePropertiesDialog_t(std::string addressBlock, std::string category, std::string subcategory,
                                 pal::gui::Window_t* parent = nullptr);

protected:
    bool OnInitDialog() override;

private:
    std::string block_, category_, subcategory_;
};

// Column 1 of a two-column list takes the list's client width that the other columns leave,
// but never less than its header text needs; the other columns keep their widths.
void FitNameValueColumns(pal::gui::ListView_t& list);

// The rows in a two-column list. A list of few rows shrinks the dialog so that it ends just
// below its last row; that size is the smallest it can be made. Widening it widens the values.
class NameValuePropertiesDialog_t : public afx::NoRegDialog_t {
public:
    enum : std::int32_t { kTemplate = 4515, kList = 4553 };
    explicit NameValuePropertiesDialog_t(NameValueRows_t rows, pal::gui::Window_t* parent = nullptr);
    const pal::gui::ListView_t& List() const noexcept { return list_; }

protected:
    bool OnInitDialog() override;
    void OnSize(std::int32_t width, std::int32_t height) override;

private:
    void ShrinkToRows();

    NameValueRows_t rows_;
    pal::gui::ListView_t list_;
    bool initialised_ = false;
};

// Shows the text entities of a feature one after another, each aligned and in the face of its
// kind; the texts are inserted as plain text. Takes the place of a dialog item.
class TextEntityEditCtrl_t {
public:
    bool Attach(pal::gui::Window_t& dialog, std::int32_t id);
    // Texts in the map's code page (1252).
    void ShowTextEntities(const std::vector<TextEntity_t>& entities);
    QTextEdit* Edit() const { return edit_; }

private:
    QPointer<QTextEdit> edit_;
};

// A feature's long text under a one-line label (template 4510); resizable.
class ParagraphPropertiesDialog_t : public FeaturePropertiesDialog_t {
public:
    enum : std::int32_t { kTemplate = 4510, kLabel = 4518, kText = 4517 };
    // Without a caption the template's own stays.
    ParagraphPropertiesDialog_t(std::string label, std::vector<TextEntity_t> entities,
                                std::optional<std::string> caption = std::nullopt, pal::gui::Window_t* parent = nullptr);
    const TextEntityEditCtrl_t& TextControl() const noexcept { return text_; }

protected:
    bool OnInitDialog() override;

private:
    std::optional<std::string> caption_;
    std::string label_;
    std::vector<TextEntity_t> entities_;
    TextEntityEditCtrl_t text_;
};

// The nautical chart a feature refers to (template 4514): its rows in list 4551 and its text
// entities in control 4552; resizable.
class MarineChartPropertiesDialog_t : public afx::NoRegDialog_t {
public:
    enum : std::int32_t { kTemplate = 4514, kList = 4551, kText = 4552 };
    MarineChartPropertiesDialog_t(NameValueRows_t rows, std::vector<TextEntity_t> entities,
                                  pal::gui::Window_t* parent = nullptr);
    const pal::gui::ListView_t& List() const noexcept { return list_; }
    const TextEntityEditCtrl_t& TextControl() const noexcept { return text_; }
    // The rows of a chart with dates in the user's short format and the position in the grid
    // (the map window's), in degrees and decimal minutes without one.
    static NameValueRows_t RowsOf(const MarineChart_t& chart, mat::DepthUnits_t shownDepthUnit,
                                  const geo::Grid_t* grid = nullptr);

protected:
    bool OnInitDialog() override;
    void OnSize(std::int32_t width, std::int32_t height) override;

private:
    NameValueRows_t rows_;
    std::vector<TextEntity_t> entities_;
    pal::gui::ListView_t list_;
    TextEntityEditCtrl_t text_;
    bool initialised_ = false;
};

// One facility of a highway exit.
struct ExitFacility_t {
    std::string label;
    std::uint8_t placeCode = 7;
    std::uint8_t facilityType = 0;
    std::uint16_t serviceFlags = 0;
};

// A highway exit with its facilities (template 4513): choosing a facility shows its services,
// type and place.
class ExitPropertiesDialog_t : public FeaturePropertiesDialog_t {
public:
    enum : std::int32_t {
        kTemplate = 4513, kTitle = 4549, kExitText = 4545, kExitFlag = 4550, kFacilities = 4546, kType = 4548,
        kPlace = 4547, kFirstService = 4538,
    };
    ExitPropertiesDialog_t(std::string title, std::string exitText, bool exitFlag, std::vector<ExitFacility_t> facilities,
                           pal::gui::Window_t* parent = nullptr);
    // Shows the facility's details (the selection of the list).
    void ShowFacility(std::size_t index);

protected:
    bool OnInitDialog() override;

private:
    std::string title_, exitText_;
    bool exitFlag_;
    std::vector<ExitFacility_t> facilities_;
    pal::gui::ListBox_t list_;
};

} // namespace map

#endif
