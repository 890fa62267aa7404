#ifndef MAP_FEATUREPROPERTIES_H
#define MAP_FEATUREPROPERTIES_H
// MAP_FeatureProperties.h - the property dialogs of map features: the common base with its
// white text backgrounds, the facility dialog, the address and point-of-interest dialogs and the
// name-value list that shows the longer lists. Every text from the map is shown as plain text.

#include "afx/AFX_Dialog.h"
#include "map/MAP_FeatureText.h"
#include "pal/gui/PAL_Controls.h"

#include <QPointer>

#include <cstdint>
#include <optional>
#include <set>
#include <string>

class QTextEdit;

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

class NameValuePropertiesDialog_t : public afx::NoRegDialog_t {
public:
    enum : std::int32_t { kTemplate = 4515, kList = 4553 };
    explicit NameValuePropertiesDialog_t(NameValueRows_t rows, pal::gui::Window_t* parent = nullptr);
    const pal::gui::ListView_t& List() const noexcept { return list_; }

protected:
    bool OnInitDialog() override;

private:
    NameValueRows_t rows_;
    pal::gui::ListView_t list_;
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

} // namespace map

#endif
