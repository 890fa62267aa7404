// MDB_LabelFmt.cpp - separator, shield and marker rules of label display.

#include "mapengine/objects/MDB_LabelFmt.h"

#include "mapengine/objects/MDB_Texts.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

bool isShieldCode(unsigned char c) { return c >= 1 && c <= 6; }

bool isMarker(unsigned char c)
{
    return c == MDB_LBL_MARK_START || c == MDB_LBL_MARK_END || c == MDB_LBL_MARK_START_NB ||
           c == MDB_LBL_MARK_END_NB;
}

bool hasStartMarker(const std::string& s)
{
    return s.find(char(MDB_LBL_MARK_START)) != std::string::npos ||
           s.find(char(MDB_LBL_MARK_START_NB)) != std::string::npos;
}

// Only the first separator counts, so later ones stay in the part after it: A, 0x1D, B, 0x1D, C
// gives A by default and B, 0x1D, C with a second-part flag.
void splitAtSeparator(std::string& s, std::uint32_t flags)
{
    const auto sep = s.find(char(MDB_LBL_SEPARATOR));
    if (sep == std::string::npos) {
        // Without a separator the whole text counts as the first part: MDB_FMT_SECOND_PART still
        // yields it, MDB_FMT_SECOND_ONLY yields nothing.
        if (flags & MDB_FMT_SECOND_ONLY)
            s.clear();
        return;
    }
    if (flags & (MDB_FMT_SECOND_PART | MDB_FMT_SECOND_ONLY))
        s.erase(0, sep + 1);
    else
        s.resize(sep);
}

void cut(std::string& s, std::size_t limit)
{
    if (s.size() > limit)
        s.resize(limit);
}

// Needs a non-empty s that starts with a shield code, and must run before applyMarkers, which acts
// on the marker planted here. size is the whole buffer, so the text may take size - 1 bytes.
void applyShield(std::string& s, std::size_t size, std::uint32_t flags)
{
    const bool markedPart = flags & MDB_FMT_MARKED_PART;
    const std::string prefix =
        markedPart ? std::string(" ")
                   : std::string(MDB_label_prefix_text(static_cast<unsigned char>(s[0]),
                                                       !(flags & MDB_FMT_PREFIX_VARIANT)));
    // A code without prefix text stays in place as the first byte.
    if (prefix.empty())
        return;
    s = prefix + s.substr(1);
    cut(s, size - 1);
    const std::size_t p = prefix.size();
    if (flags & MDB_FMT_SHIELD_MARK) {
        if (hasStartMarker(s))
            return;
        if (size <= p) {
            // Not even the prefix fits: the marker takes the last place before the terminator.
            s.resize(size >= 2 ? size - 2 : 0);
            if (size >= 2)
                s.push_back(char(MDB_LBL_MARK_START_NB));
        } else if (s.size() <= p) {
            // Nothing follows the prefix, so its last character gives way to the marker and the
            // length stays the same.
            if (!s.empty())
                s.back() = char(MDB_LBL_MARK_START_NB);
        } else {
            // With a 2-byte prefix and 3 bytes after it, the marker goes in at index 2 and the
            // text grows from 5 to 6 bytes; in a 6-byte buffer the cut then drops the last one.
            s.insert(p, 1, char(MDB_LBL_MARK_START_NB));
            cut(s, size - 1);
        }
        return;
    }
    // The blank put in for the code becomes a start marker if the name has none, which gives
    // keepMarkedPart its beginning: code 3, 25, 0x1F, Main turns into 0x1E, 25, 0x1F, Main and
    // ends up as 25.
    if (markedPart && s.size() >= p && !hasStartMarker(s))
        s[p - 1] = char(MDB_LBL_MARK_START);
}

void keepMarkedPart(std::string& s)
{
    std::size_t i = 0;
    while (i < s.size() && !isMarker(static_cast<unsigned char>(s[i])))
        ++i;
    if (i == s.size())
        return;
    const unsigned char m = s[i];
    // An end marker met first means the marked part began with the text itself, so all before it
    // is kept, a shield code included.
    if (m == MDB_LBL_MARK_END || m == MDB_LBL_MARK_END_NB) {
        s.resize(i);
        return;
    }
    // Without an end marker the part runs to the end of the text.
    std::size_t end = i + 1;
    while (end < s.size() && s[end] != char(MDB_LBL_MARK_END) && s[end] != char(MDB_LBL_MARK_END_NB))
        ++end;
    const std::string part = s.substr(i + 1, end - i - 1);
    // A shield code still in front is kept although it lies outside the markers.
    const std::size_t at = isShieldCode(static_cast<unsigned char>(s[0])) ? 1 : 0;
    s = s.substr(0, at) + part;
}

void keepAfterMarked(std::string& s)
{
    std::size_t i = 0;
    while (i < s.size() && s[i] != char(MDB_LBL_MARK_END) && s[i] != char(MDB_LBL_MARK_END_NB))
        ++i;
    if (i == s.size()) {
        s.clear();
        return;
    }
    // The blank this marker stands for stays in front of the rest: A, 0x1E, 12, 0x1F, B gives a
    // blank and B, while 0x1C in place of 0x1F gives just B.
    if (s[i] == char(MDB_LBL_MARK_END)) {
        s[i] = ' ';
        s.erase(0, i);
    } else {
        s.erase(0, i + 1);
    }
}

void replace(std::string& s, char from, char to)
{
    for (auto& c : s)
        if (c == from)
            c = to;
}

// A, 0x1E, 12, 0x1C, B becomes "A 12B": one marker turns into a blank, the other vanishes.
void wholeName(std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == char(MDB_LBL_MARK_START) || c == char(MDB_LBL_MARK_END))
            out.push_back(' ');
        else if (c != char(MDB_LBL_MARK_START_NB) && c != char(MDB_LBL_MARK_END_NB))
            out.push_back(c);
    }
    s.swap(out);
}

// The order of the tests ranks the flags when several are set. MDB_FMT_SHIELD_MARK has to bypass
// wholeName, which would remove the marker applyShield inserted.
void applyMarkers(std::string& s, std::uint32_t flags)
{
    if (flags & (MDB_FMT_CONTOUR | MDB_FMT_DEPTH))
        return;
    if (flags & MDB_FMT_MARKED_PART)
        keepMarkedPart(s);
    else if (flags & MDB_FMT_AFTER_MARKED)
        keepAfterMarked(s);
    else if (flags & (MDB_FMT_HEIGHT | MDB_FMT_HEIGHT2))
        replace(s, char(MDB_LBL_MARK_START), ' ');
    else if (flags & (MDB_FMT_RAW | MDB_FMT_SHIELD_MARK))
        return;
    else
        wholeName(s);
}

// Most labels hold no separator, marker or shield code (all below 0x20): without the flags
// that empty a text lacking them, such a text stays as it is. length: the text's, up to cap,
// when it is plain.
bool isPlain(const char* text, std::size_t cap, std::uint32_t flags, std::size_t* length)
{
    if (flags & (MDB_FMT_SECOND_ONLY | MDB_FMT_AFTER_MARKED))
        return false;
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and count
    // as control bytes.
    std::size_t i = 0;
    for (; i < cap && text[i]; ++i)
        if (static_cast<unsigned char>(text[i]) < 0x20)
            return false;
    *length = i;
    return true;
}

} // namespace

int MDB_fmt_label(char* text, int size, std::uint32_t flags)
{
    if (!text || size <= 0)
        return 0;
    const std::size_t cap = static_cast<std::size_t>(size);
    std::size_t length = 0;
    // A plain text is not copied; writing the terminator also cuts one that fills the buffer
    // without a NUL.
    if (isPlain(text, cap, flags, &length)) {
        text[std::min(length, cap - 1)] = 0;
        return 0;
    }
    std::string s(text, strnlen(text, cap));
    if (s.size() >= cap)
        s.resize(cap - 1);
    // Splitting comes first so that the byte tested for a shield code is the first of the chosen
    // part.
    if (!(flags & MDB_FMT_RAW))
        splitAtSeparator(s, flags);
    if ((flags & MDB_FMT_SHIELD_PREFIX) && !s.empty() && isShieldCode(static_cast<unsigned char>(s[0])))
        applyShield(s, cap, flags);
    applyMarkers(s, flags);
    cut(s, cap - 1);
    std::memcpy(text, s.data(), s.size());
    text[s.size()] = 0;
    return 0;
}
