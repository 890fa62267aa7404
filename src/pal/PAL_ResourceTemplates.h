#ifndef PAL_RESOURCETEMPLATES_H
#define PAL_RESOURCETEMPLATES_H
// PAL_ResourceTemplates.h - dialog templates, menus and accelerator tables of the resource file:
// their values, byte forms and the names the resource sources use for kinds, styles and keys.
//
// Byte forms, little-endian; text16 is a u16 byte length followed by UTF-8:
//   dialog:  u16 width, u16 height (dialog units), u32 style, text16 caption, u16 control count,
//            per control: u32 id, u8 kind, text16 class name (custom controls), text16 text,
//                         i16 x, i16 y, u16 width, u16 height, u32 style
//   menu:    u16 item count, per item: u8 kind, u32 id, u16 flags, text16 text,
//            and for a popup its own item list (depth at most kMaxMenuDepth)
//   accelerators: u16 count, per entry: u32 command id, u16 modifiers, text16 key name

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pal {

enum class ControlKind_t : std::uint8_t {
    kStatic = 1, kButton, kCheckBox, kRadioButton, kGroupBox, kEdit, kComboBox, kListBox,
    kListView, kTreeView, kProgress, kSlider, kSpin, kPicture, kTab, kCustom,
};

// Style bits; which ones a kind honours is the toolkit's business.
enum StyleBits_t : std::uint32_t {
    kStyleDefault = 1u << 0,       // the default push button
    kStyleDisabled = 1u << 1,
    kStyleHidden = 1u << 2,
    kStyleReadOnly = 1u << 3,
    kStyleMultiLine = 1u << 4,
    kStyleNumber = 1u << 5,
    kStylePassword = 1u << 6,
    kStyleDropDown = 1u << 7,      // editable combo box
    kStyleDropDownList = 1u << 8,  // combo box without edit field
    kStyleSort = 1u << 9,
    kStyleVScroll = 1u << 10,
    kStyleHScroll = 1u << 11,
    kStyleTabStop = 1u << 12,
    kStyleGroup = 1u << 13,
    kStyleBorder = 1u << 14,
    kStyleCenter = 1u << 15,
    kStyleRight = 1u << 16,
    kStyleNoPrefix = 1u << 17,
    kStyleAutoCheck = 1u << 18,
    kStyleSingleSel = 1u << 19,
    kStyleReport = 1u << 20,       // list view in report (columns) mode
    kStyleWrap = 1u << 21,
    // dialog styles
    kStyleResizable = 1u << 24,
    kStyleChild = 1u << 25,        // property page or embedded pane
    kStyleNoCaption = 1u << 26,
    kStylePopup = 1u << 27,
};

struct DialogControl_t {
    std::uint32_t id = 0;
    ControlKind_t kind = ControlKind_t::kStatic;
    std::string className;  // custom controls only
    std::string text;
    std::int16_t x = 0, y = 0;
    std::uint16_t width = 0, height = 0;
    std::uint32_t style = 0;
};

struct DialogTemplate_t {
    std::uint16_t width = 0, height = 0;
    std::uint32_t style = 0;
    std::string caption;
    std::vector<DialogControl_t> controls;

    // The first control of that id, or nullptr.
    const DialogControl_t* FindControl(std::uint32_t id) const noexcept;
};

enum class MenuItemKind_t : std::uint8_t { kCommand = 1, kPopup = 2, kSeparator = 3 };
enum MenuFlags_t : std::uint16_t { kMenuGrayed = 1, kMenuChecked = 2 };
constexpr int kMaxMenuDepth = 8;

struct MenuItem_t {
    MenuItemKind_t kind = MenuItemKind_t::kCommand;
    std::uint32_t id = 0;
    std::uint16_t flags = 0;
    std::string text;
    std::vector<MenuItem_t> children;  // popups only
};

enum Modifiers_t : std::uint16_t { kModCtrl = 1, kModShift = 2, kModAlt = 4 };

struct Accelerator_t {
    std::uint32_t command = 0;
    std::uint16_t modifiers = 0;
    std::string key;  // a name IsKnownKeyName accepts
};

// Names used by the resource sources. Each returns false for an unknown name.
bool ControlKindFromName(std::string_view name, ControlKind_t& kind);
bool StyleFromName(std::string_view name, std::uint32_t& bit);
bool IsKnownKeyName(std::string_view key);

// Encoders throw std::invalid_argument for texts over 65535 bytes or too many items;
// decoders throw ResourceError_t naming the file (name) and the resource (what).
std::string EncodeDialog(const DialogTemplate_t& dialog);
DialogTemplate_t DecodeDialog(std::string_view bytes, const std::string& name, const std::string& what);
std::string EncodeMenu(const std::vector<MenuItem_t>& items);
std::vector<MenuItem_t> DecodeMenu(std::string_view bytes, const std::string& name, const std::string& what);
std::string EncodeAccelerators(const std::vector<Accelerator_t>& table);
std::vector<Accelerator_t> DecodeAccelerators(std::string_view bytes, const std::string& name, const std::string& what);

} // namespace pal

#endif
