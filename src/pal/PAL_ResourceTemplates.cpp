/*
 * Turns dialogs, menus and accelerator tables into bytes and back, and looks up the names used for
 * kinds, styles and keys. Each encoder writes its fields in the order the matching decoder reads
 * them, so a change to one needs the same change in the other. The decoders run inside Decode,
 * which turns a short read or a refused value into a ResourceError_t. They check a count against
 * the bytes left before allocating for it, and refuse input with bytes left over.
 */
#include "pal/PAL_ResourceTemplates.h"

#include "pal/PAL_ResourceBytes.h"
#include "pal/PAL_ResourceError.h"

#include <cerrno>
#include <stdexcept>

namespace pal {

namespace {

using detail::ByteReader_t;
using detail::PutU16;
using detail::PutU32;
using detail::PutU8;

struct KindName_t {
    const char* name;
    ControlKind_t kind;
};
// Names match exactly, case included. "group" is a control kind here and a style bit in
// kStyleNames; the tables are searched separately, so the two don't clash.
constexpr KindName_t kKindNames[] = {
    {"static", ControlKind_t::kStatic},   {"button", ControlKind_t::kButton},
    {"check", ControlKind_t::kCheckBox},  {"radio", ControlKind_t::kRadioButton},
    {"group", ControlKind_t::kGroupBox},  {"edit", ControlKind_t::kEdit},
    {"combo", ControlKind_t::kComboBox},  {"list", ControlKind_t::kListBox},
    {"listview", ControlKind_t::kListView}, {"tree", ControlKind_t::kTreeView},
    {"progress", ControlKind_t::kProgress}, {"slider", ControlKind_t::kSlider},
    {"spin", ControlKind_t::kSpin},       {"picture", ControlKind_t::kPicture},
    {"tab", ControlKind_t::kTab},         {"custom", ControlKind_t::kCustom},
};

struct StyleName_t {
    const char* name;
    std::uint32_t bit;
};
constexpr StyleName_t kStyleNames[] = {
    {"default", kStyleDefault},     {"disabled", kStyleDisabled},   {"hidden", kStyleHidden},
    {"readonly", kStyleReadOnly},   {"multiline", kStyleMultiLine}, {"number", kStyleNumber},
    {"password", kStylePassword},   {"dropdown", kStyleDropDown},   {"dropdownlist", kStyleDropDownList},
    {"sort", kStyleSort},           {"vscroll", kStyleVScroll},     {"hscroll", kStyleHScroll},
    {"tabstop", kStyleTabStop},     {"group", kStyleGroup},         {"border", kStyleBorder},
    {"center", kStyleCenter},       {"right", kStyleRight},         {"noprefix", kStyleNoPrefix},
    {"autocheck", kStyleAutoCheck}, {"singlesel", kStyleSingleSel}, {"report", kStyleReport},
    {"wrap", kStyleWrap},           {"resizable", kStyleResizable}, {"child", kStyleChild},
    {"nocaption", kStyleNoCaption}, {"popup", kStylePopup},
};

// Keys other than single characters and F1 to F24, which IsKnownKeyName tests by rule.
constexpr const char* kNamedKeys[] = {
    "Delete", "Insert", "Home", "End", "PageUp", "PageDown", "Up", "Down", "Left", "Right",
    "Enter", "Escape", "Tab", "Space", "Backspace", "Plus", "Minus",
};

void PutText16(std::string& out, const std::string& text)
{
    // The length prefix has 16 bits and counts bytes, not characters. Without this check a text of
    // 65536 bytes would get length 0, and its bytes would be read as the fields that follow.
    if (text.size() > 0xFFFF) throw std::invalid_argument("resource text longer than 65535 bytes");
    PutU16(out, static_cast<std::uint16_t>(text.size()));
    out += text;
}

// Narrows a list size to the stored 16-bit count; 65536 items would otherwise be written as 0.
std::uint16_t Count16(std::size_t n)
{
    if (n > 0xFFFF) throw std::invalid_argument("more than 65535 resource items");
    return static_cast<std::uint16_t>(n);
}

ByteReader_t Reader(std::string_view bytes)
{
    return ByteReader_t(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Runs a decoder body and returns its result. The body can throw ShortRead_t or
// std::invalid_argument without knowing which file it reads; the file and resource are added here.
// Other exceptions, such as std::bad_alloc, pass through unchanged.
template <typename F>
auto Decode(const std::string& name, const std::string& what, F&& body) -> decltype(body())
{
    try {
        return body();
    } catch (const detail::ShortRead_t& e) {
        throw ResourceError_t(EINVAL, name, "is damaged (" + what + ": " + e.field + " runs short)");
    } catch (const std::invalid_argument& e) {
        throw ResourceError_t(EINVAL, name, "is damaged (" + what + ": " + e.what() + ")");
    }
}

// Writes one list and recurses for popups, with depth 1 for the outermost list. A list at depth 8
// can't hold a popup, since even an empty one opens a list at depth 9.
void EncodeItems(std::string& out, const std::vector<MenuItem_t>& items, int depth)
{
    if (depth > kMaxMenuDepth) throw std::invalid_argument("menu nested too deeply");
    PutU16(out, Count16(items.size()));
    for (const MenuItem_t& item : items) {
        PutU8(out, static_cast<std::uint8_t>(item.kind));
        PutU32(out, item.id);
        PutU16(out, item.flags);
        PutText16(out, item.text);
        // Children of another kind aren't written, because DecodeItems expects a nested list only
        // after a popup.
        if (item.kind == MenuItemKind_t::kPopup) EncodeItems(out, item.children, depth + 1);
    }
}

std::vector<MenuItem_t> DecodeItems(ByteReader_t& r, int depth)
{
    // This also bounds the recursion that damaged input can cause.
    if (depth > kMaxMenuDepth) throw std::invalid_argument("menu nested too deeply");
    const std::uint16_t count = r.ReadU16("item count");
    // Each item needs at least 9 bytes: never trust the count beyond that.
    if (count * 9u > r.Left()) throw detail::ShortRead_t{"menu items"};
    // The smallest item is 1 + 4 + 2 + 2 = 9 bytes, with an empty text. A count of 100 with 500
    // bytes left is refused before this allocation, as it needs 900.
    std::vector<MenuItem_t> items(count);
    for (MenuItem_t& item : items) {
        const std::uint8_t kind = r.ReadU8("item kind");
        // Checked before the cast, so that item.kind never gets a value outside the enum.
        if (kind < 1 || kind > 3) throw std::invalid_argument("unknown menu item kind");
        item.kind = static_cast<MenuItemKind_t>(kind);
        item.id = r.ReadU32("item id");
        item.flags = r.ReadU16("item flags");
        item.text = std::string(r.ReadText16("item text"));
        if (item.kind == MenuItemKind_t::kPopup) item.children = DecodeItems(r, depth + 1);
    }
    return items;
}

} // namespace

// The pointer refers into controls, so it is good only until that vector changes or the template
// goes.
const DialogControl_t* DialogTemplate_t::FindControl(std::uint32_t id) const noexcept
{
    for (const DialogControl_t& c : controls)
        if (c.id == id) return &c;
    return nullptr;
}

// On an unknown name, kind keeps the value the caller gave it.
bool ControlKindFromName(std::string_view name, ControlKind_t& kind)
{
    for (const KindName_t& k : kKindNames)
        if (name == k.name) {
            kind = k.kind;
            return true;
        }
    return false;
}

// Overwrites bit with a single style bit, so a caller combining several names has to OR the
// results itself.
bool StyleFromName(std::string_view name, std::uint32_t& bit)
{
    for (const StyleName_t& s : kStyleNames)
        if (name == s.name) {
            bit = s.bit;
            return true;
        }
    return false;
}

bool IsKnownKeyName(std::string_view key)
{
    if (key.size() == 1) return (key[0] >= 'A' && key[0] <= 'Z') || (key[0] >= '0' && key[0] <= '9');
    // A lone "F" has already passed as a letter. Any other key of two or three characters starting
    // with F is decided here, as no entry of kNamedKeys has that shape.
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
        int n = 0;
        for (char c : key.substr(1)) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + (c - '0');
        }
        // "F12" gives n = 1, then 12. "F0" and "F25" are out of range; "F05" gives 5 but is
        // refused for its leading zero, so each function key has one spelling.
        return n >= 1 && n <= 24 && key[1] != '0';
    }
    for (const char* k : kNamedKeys)
        if (key == k) return true;
    return false;
}

std::string EncodeDialog(const DialogTemplate_t& dialog)
{
    std::string out;
    PutU16(out, dialog.width);
    PutU16(out, dialog.height);
    PutU32(out, dialog.style);
    PutText16(out, dialog.caption);
    PutU16(out, Count16(dialog.controls.size()));
    for (const DialogControl_t& c : dialog.controls) {
        PutU32(out, c.id);
        PutU8(out, static_cast<std::uint8_t>(c.kind));
        PutText16(out, c.className);
        PutText16(out, c.text);
        // Positions are signed but stored as plain 16 bits: -1 is written as 0xFFFF, and the cast
        // in DecodeDialog brings back -1.
        PutU16(out, static_cast<std::uint16_t>(c.x));
        PutU16(out, static_cast<std::uint16_t>(c.y));
        PutU16(out, c.width);
        PutU16(out, c.height);
        PutU32(out, c.style);
    }
    return out;
}

DialogTemplate_t DecodeDialog(std::string_view bytes, const std::string& name, const std::string& what)
{
    return Decode(name, what, [&] {
        ByteReader_t r = Reader(bytes);
        DialogTemplate_t d;
        d.width = r.ReadU16("width");
        d.height = r.ReadU16("height");
        d.style = r.ReadU32("style");
        d.caption = std::string(r.ReadText16("caption"));
        const std::uint16_t count = r.ReadU16("control count");
        // A control takes at least 21 bytes.
        if (count * 21u > r.Left()) throw detail::ShortRead_t{"controls"};
        // The 21 bytes are 4 + 1 + 2 + 2 + 2 + 2 + 2 + 2 + 4, with both texts empty. The product
        // can't overflow, as 65535 * 21 is 1376235.
        d.controls.resize(count);
        for (DialogControl_t& c : d.controls) {
            c.id = r.ReadU32("control id");
            const std::uint8_t kind = r.ReadU8("control kind");
            // Valid kinds run from 1 to kCustom, so kCustom has to stay the last enumerator; a
            // kind placed after it would be refused here.
            if (kind < 1 || kind > static_cast<std::uint8_t>(ControlKind_t::kCustom))
                throw std::invalid_argument("unknown control kind");
            c.kind = static_cast<ControlKind_t>(kind);
            c.className = std::string(r.ReadText16("class name"));
            c.text = std::string(r.ReadText16("control text"));
            c.x = static_cast<std::int16_t>(r.ReadU16("x"));
            c.y = static_cast<std::int16_t>(r.ReadU16("y"));
            c.width = r.ReadU16("control width");
            c.height = r.ReadU16("control height");
            c.style = r.ReadU32("control style");
        }
        if (!r.AtEnd()) throw std::invalid_argument("trailing bytes");
        return d;
    });
}

std::string EncodeMenu(const std::vector<MenuItem_t>& items)
{
    std::string out;
    EncodeItems(out, items, 1);
    return out;
}

std::vector<MenuItem_t> DecodeMenu(std::string_view bytes, const std::string& name, const std::string& what)
{
    return Decode(name, what, [&] {
        ByteReader_t r = Reader(bytes);
        std::vector<MenuItem_t> items = DecodeItems(r, 1);
        if (!r.AtEnd()) throw std::invalid_argument("trailing bytes");
        return items;
    });
}

std::string EncodeAccelerators(const std::vector<Accelerator_t>& table)
{
    std::string out;
    PutU16(out, Count16(table.size()));
    for (const Accelerator_t& a : table) {
        PutU32(out, a.command);
        PutU16(out, a.modifiers);
        PutText16(out, a.key);
    }
    return out;
}

std::vector<Accelerator_t> DecodeAccelerators(std::string_view bytes, const std::string& name, const std::string& what)
{
    return Decode(name, what, [&] {
        ByteReader_t r = Reader(bytes);
        const std::uint16_t count = r.ReadU16("count");
        // An entry with an empty key takes 4 + 2 + 2 = 8 bytes.
        if (count * 8u > r.Left()) throw detail::ShortRead_t{"accelerators"};
        std::vector<Accelerator_t> table(count);
        for (Accelerator_t& a : table) {
            a.command = r.ReadU32("command");
            a.modifiers = r.ReadU16("modifiers");
            a.key = std::string(r.ReadText16("key"));
            // An empty key is refused here too, since it matches no known name.
            if (!IsKnownKeyName(a.key)) throw std::invalid_argument("unknown key " + a.key);
        }
        if (!r.AtEnd()) throw std::invalid_argument("trailing bytes");
        return table;
    });
}

} // namespace pal
