#include "rescomp/Rescomp.h"

#include "pal/PAL_CodePage.h"
#include "pal/PAL_ResourceTemplates.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace rescomp {

namespace {

constexpr std::size_t kMaxReferencedFile = 64u << 20;

enum class TokenKind_t { kWord, kNumber, kText };

struct Token_t {
    TokenKind_t kind;
    std::string text;
    long long number = 0;
};

struct Line_t {
    int number;
    std::vector<Token_t> tokens;
};

// Splits a source into lines of tokens. Texts joined by a lone "+" become one text.
std::vector<Line_t> Tokenize(const std::string& text, const std::string& file, Diagnostics_t& diag)
{
    std::vector<Line_t> lines;
    std::istringstream in(text);
    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number) {
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        Line_t line{number, {}};
        bool join = false;  // a "+" followed a text
        std::size_t i = 0;
        while (i < raw.size()) {
            const char c = raw[i];
            if (c == ' ' || c == '\t') {
                ++i;
                continue;
            }
            if (c == '#') break;
            if (c == '"') {
                std::string value;
                ++i;
                bool closed = false;
                while (i < raw.size()) {
                    char d = raw[i++];
                    if (d == '"') {
                        closed = true;
                        break;
                    }
                    if (d == '\\') {
                        if (i >= raw.size()) break;
                        const char e = raw[i++];
                        if (e == 'n') d = '\n';
                        else if (e == 't') d = '\t';
                        else if (e == '\\' || e == '"') d = e;
                        else {
                            diag.Add(file, number, std::string("unknown escape \\") + e);
                            d = e;
                        }
                    }
                    value += d;
                }
                if (!closed) {
                    diag.Add(file, number, "text without its closing quote");
                    break;
                }
                if (join) line.tokens.back().text += value;
                else line.tokens.push_back({TokenKind_t::kText, value});
                join = false;
                continue;
            }
            std::size_t end = i;
            while (end < raw.size() && raw[end] != ' ' && raw[end] != '\t' && raw[end] != '"' && raw[end] != '#') ++end;
            Token_t token{TokenKind_t::kWord, raw.substr(i, end - i)};
            if (join) diag.Add(file, number, "\"+\" must join two texts");
            join = token.text == "+" && !line.tokens.empty() && line.tokens.back().kind == TokenKind_t::kText;
            if (join) {
                i = end;
                continue;
            }
            const std::string& w = token.text;
            const std::size_t digitsFrom = (w[0] == '-') ? 1 : 0;
            if (w.size() > digitsFrom && w.size() - digitsFrom <= 12 &&
                w.find_first_not_of("0123456789", digitsFrom) == std::string::npos) {
                token.kind = TokenKind_t::kNumber;
                token.number = std::stoll(w);
            }
            line.tokens.push_back(token);
            i = end;
        }
        if (join) diag.Add(file, number, "\"+\" must join two texts");
        if (!line.tokens.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

bool ReadFileBytes(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxReferencedFile) return false;
    in.seekg(0);
    bytes.assign(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), size);
    return static_cast<bool>(in);
}

class Compiler_t {
public:
    Compiler_t(const std::string& file, const std::string& base, pal::ResourceWriter_t& writer, Diagnostics_t& diag)
        : file_(file), base_(base), writer_(writer), diag_(diag) {}

    void Run(const std::vector<Line_t>& lines)
    {
        lines_ = &lines;
        while (at_ < lines.size()) Statement();
    }

private:
    const Line_t& Current() const { return (*lines_)[at_]; }
    void Error(const Line_t& line, const std::string& message) { diag_.Add(file_, line.number, message); }

    bool Word(const Token_t& t, const char* w) const { return t.kind == TokenKind_t::kWord && t.text == w; }

    bool Number(const Line_t& line, std::size_t index, long long low, long long high, const char* what, long long& out)
    {
        if (index >= line.tokens.size() || line.tokens[index].kind != TokenKind_t::kNumber) {
            Error(line, std::string("expected ") + what);
            return false;
        }
        out = line.tokens[index].number;
        if (out < low || out > high) {
            Error(line, std::string(what) + " " + line.tokens[index].text + " out of range " + std::to_string(low) +
                            ".." + std::to_string(high));
            return false;
        }
        return true;
    }

    bool Text(const Line_t& line, std::size_t index, const char* what, std::string& out)
    {
        if (index >= line.tokens.size() || line.tokens[index].kind != TokenKind_t::kText) {
            Error(line, std::string("expected ") + what + " in quotes");
            return false;
        }
        out = line.tokens[index].text;
        if (!pal::IsValidText(pal::kUtf8CodePage, out) || out.size() > 0xFFFF) {
            Error(line, std::string(what) + " is not UTF-8 or is too long");
            return false;
        }
        return true;
    }

    bool Styles(const Line_t& line, std::size_t from, std::uint32_t& style)
    {
        bool ok = true;
        for (std::size_t i = from; i < line.tokens.size(); ++i) {
            std::uint32_t bit = 0;
            if (line.tokens[i].kind != TokenKind_t::kWord || !pal::StyleFromName(line.tokens[i].text, bit)) {
                Error(line, "unknown style " + line.tokens[i].text);
                ok = false;
            }
            style |= bit;
        }
        return ok;
    }

    bool Unique(const Line_t& line, pal::ResourceKind_t kind, std::uint32_t id, const char* what)
    {
        if (!writer_.Contains(kind, id)) return true;
        Error(line, std::string("duplicate ") + what + " id " + std::to_string(id));
        return false;
    }

    void Statement()
    {
        const Line_t& line = Current();
        const Token_t& first = line.tokens[0];
        if (Word(first, "strings")) return Strings();
        if (Word(first, "dialog")) return Dialog();
        if (Word(first, "menu")) return Menu();
        if (Word(first, "accelerators")) return Accelerators();
        if (Word(first, "bitmap") || Word(first, "custom")) {
            FileResource(line);
            ++at_;
            return;
        }
        Error(line, "unknown statement " + first.text);
        ++at_;
    }

    void Strings()
    {
        if (Current().tokens.size() != 1) Error(Current(), "'strings' takes nothing after it");
        while (++at_ < lines_->size()) {
            const Line_t& line = Current();
            if (Word(line.tokens[0], "end")) {
                ++at_;
                return;
            }
            long long id = 0;
            if (!Number(line, 0, 0, 0xFFFFFFFFLL, "string id", id)) continue;
            std::size_t textAt = 1;
            int declared = -1;
            if (line.tokens.size() > 1 && line.tokens[1].kind == TokenKind_t::kWord) {
                const std::string& w = line.tokens[1].text;
                if (w.size() == 3 && w[0] == '[' && w[1] >= '0' && w[1] <= '9' && w[2] == ']') {
                    declared = w[1] - '0';
                    textAt = 2;
                } else {
                    Error(line, "expected [n] (the number of arguments) or a text, not " + w);
                    continue;
                }
            }
            std::string text;
            if (!Text(line, textAt, "string text", text)) continue;
            if (line.tokens.size() > textAt + 1) {
                Error(line, "unexpected " + line.tokens[textAt + 1].text + " after the text");
                continue;
            }
            const std::string problem = CheckPlaceholders(text, declared);
            if (!problem.empty()) {
                Error(line, "string " + std::to_string(id) + ": " + problem);
                continue;
            }
            const auto sid = static_cast<std::uint32_t>(id);
            if (Unique(line, pal::ResourceKind_t::kString, sid, "string"))
                writer_.Add(pal::ResourceKind_t::kString, sid, text);
        }
        Error((*lines_)[lines_->size() - 1], "'strings' block without 'end'");
    }

    void Dialog()
    {
        const Line_t& head = Current();
        long long id = 0, w = 0, h = 0;
        pal::DialogTemplate_t dialog;
        bool ok = Number(head, 1, 0, 0xFFFF, "dialog id", id) && Number(head, 2, 1, 0x7FFF, "width", w) &&
                  Number(head, 3, 1, 0x7FFF, "height", h) && Text(head, 4, "caption", dialog.caption) &&
                  Styles(head, 5, dialog.style);
        dialog.width = static_cast<std::uint16_t>(w);
        dialog.height = static_cast<std::uint16_t>(h);
        std::set<std::uint32_t> controlIds;
        while (++at_ < lines_->size()) {
            const Line_t& line = Current();
            if (Word(line.tokens[0], "end")) {
                ++at_;
                const auto did = static_cast<std::uint32_t>(id);
                if (ok && Unique(head, pal::ResourceKind_t::kDialog, did, "dialog"))
                    writer_.Add(pal::ResourceKind_t::kDialog, did, pal::EncodeDialog(dialog));
                return;
            }
            pal::DialogControl_t control;
            if (!Control(line, control)) {
                ok = false;
                continue;
            }
            if (control.id != 0xFFFF && !controlIds.insert(control.id).second) {
                Error(line, "duplicate control id " + std::to_string(control.id) + " in dialog " + std::to_string(id));
                ok = false;
            }
            dialog.controls.push_back(control);
        }
        Error(head, "dialog without 'end'");
    }

    // KIND ID ["class"] "text" X Y W H [styles]; the class only for kind custom; id -1 for none.
    bool Control(const Line_t& line, pal::DialogControl_t& c)
    {
        if (line.tokens[0].kind != TokenKind_t::kWord || !pal::ControlKindFromName(line.tokens[0].text, c.kind)) {
            Error(line, "unknown control kind " + line.tokens[0].text);
            return false;
        }
        long long id = 0, x = 0, y = 0, w = 0, h = 0;
        if (!Number(line, 1, -1, 0xFFFF, "control id", id)) return false;
        c.id = id < 0 ? 0xFFFF : static_cast<std::uint32_t>(id);
        std::size_t at = 2;
        if (c.kind == pal::ControlKind_t::kCustom) {
            if (!Text(line, at++, "class name", c.className)) return false;
            if (c.className.empty()) {
                Error(line, "custom control without a class name");
                return false;
            }
        }
        if (!Text(line, at, "control text", c.text) || !Number(line, at + 1, -32768, 32767, "x", x) ||
            !Number(line, at + 2, -32768, 32767, "y", y) || !Number(line, at + 3, 0, 0xFFFF, "width", w) ||
            !Number(line, at + 4, 0, 0xFFFF, "height", h) || !Styles(line, at + 5, c.style))
            return false;
        c.x = static_cast<std::int16_t>(x);
        c.y = static_cast<std::int16_t>(y);
        c.width = static_cast<std::uint16_t>(w);
        c.height = static_cast<std::uint16_t>(h);
        return true;
    }

    void Menu()
    {
        const Line_t& head = Current();
        long long id = 0;
        bool ok = Number(head, 1, 0, 0xFFFF, "menu id", id);
        if (head.tokens.size() > 2) {
            Error(head, "unexpected " + head.tokens[2].text);
            ok = false;
        }
        ++at_;
        std::vector<pal::MenuItem_t> items;
        if (!MenuItems(items, 1)) return;  // already reported; the block is consumed
        const auto mid = static_cast<std::uint32_t>(id);
        if (ok && Unique(head, pal::ResourceKind_t::kMenu, mid, "menu"))
            writer_.Add(pal::ResourceKind_t::kMenu, mid, pal::EncodeMenu(items));
    }

    // Reads items up to and including the block's "end"; false when anything was wrong.
    bool MenuItems(std::vector<pal::MenuItem_t>& items, int depth)
    {
        bool ok = true;
        while (at_ < lines_->size()) {
            const Line_t& line = Current();
            const Token_t& first = line.tokens[0];
            ++at_;
            if (Word(first, "end")) return ok;
            pal::MenuItem_t item;
            if (Word(first, "separator")) {
                item.kind = pal::MenuItemKind_t::kSeparator;
            } else if (Word(first, "popup")) {
                item.kind = pal::MenuItemKind_t::kPopup;
                if (!Text(line, 1, "popup text", item.text)) ok = false;
                if (depth >= pal::kMaxMenuDepth) {
                    Error(line, "menu nested too deeply");
                    ok = false;
                }
                if (!MenuItems(item.children, depth + 1)) ok = false;
            } else if (Word(first, "item")) {
                long long id = 0;
                if (!Number(line, 1, 1, 0xFFFF, "command id", id) || !Text(line, 2, "item text", item.text)) {
                    ok = false;
                    continue;
                }
                item.id = static_cast<std::uint32_t>(id);
                for (std::size_t i = 3; i < line.tokens.size(); ++i) {
                    if (Word(line.tokens[i], "grayed")) item.flags |= pal::kMenuGrayed;
                    else if (Word(line.tokens[i], "checked")) item.flags |= pal::kMenuChecked;
                    else {
                        Error(line, "unknown menu flag " + line.tokens[i].text);
                        ok = false;
                    }
                }
            } else {
                Error(line, "expected item, popup, separator or end");
                ok = false;
                continue;
            }
            items.push_back(std::move(item));
        }
        Error((*lines_)[lines_->size() - 1], "menu without 'end'");
        return false;
    }

    void Accelerators()
    {
        const Line_t& head = Current();
        long long id = 0;
        bool ok = Number(head, 1, 0, 0xFFFF, "accelerator table id", id);
        std::vector<pal::Accelerator_t> table;
        std::set<std::pair<std::uint16_t, std::string>> keys;
        while (++at_ < lines_->size()) {
            const Line_t& line = Current();
            if (Word(line.tokens[0], "end")) {
                ++at_;
                const auto aid = static_cast<std::uint32_t>(id);
                if (ok && Unique(head, pal::ResourceKind_t::kAccelerators, aid, "accelerator table"))
                    writer_.Add(pal::ResourceKind_t::kAccelerators, aid, pal::EncodeAccelerators(table));
                return;
            }
            long long command = 0;
            pal::Accelerator_t a;
            if (!Number(line, 0, 1, 0xFFFF, "command id", command) || line.tokens.size() != 2 ||
                !KeyChord(line, line.tokens[1].text, a)) {
                if (line.tokens.size() != 2) Error(line, "expected: command-id key");
                ok = false;
                continue;
            }
            a.command = static_cast<std::uint32_t>(command);
            if (!keys.insert({a.modifiers, a.key}).second) {
                Error(line, "key " + line.tokens[1].text + " is used twice");
                ok = false;
            }
            table.push_back(a);
        }
        Error(head, "accelerators without 'end'");
    }

    // Ctrl+Shift+O, Alt+F4, Delete ...
    bool KeyChord(const Line_t& line, const std::string& keyText, pal::Accelerator_t& a)
    {
        std::size_t from = 0;
        for (std::size_t plus; (plus = keyText.find('+', from)) != std::string::npos; from = plus + 1) {
            const std::string mod = keyText.substr(from, plus - from);
            if (mod == "Ctrl") a.modifiers |= pal::kModCtrl;
            else if (mod == "Shift") a.modifiers |= pal::kModShift;
            else if (mod == "Alt") a.modifiers |= pal::kModAlt;
            else {
                Error(line, "unknown modifier " + mod);
                return false;
            }
        }
        a.key = keyText.substr(from);
        if (!pal::IsKnownKeyName(a.key)) {
            Error(line, "unknown key " + a.key);
            return false;
        }
        return true;
    }

    // bitmap ID "file"  |  custom TYPE ID "file"
    void FileResource(const Line_t& line)
    {
        const bool custom = Word(line.tokens[0], "custom");
        std::string type;
        std::size_t at = 1;
        if (custom) {
            if (line.tokens.size() < 2 || line.tokens[1].kind != TokenKind_t::kWord || line.tokens[1].text.size() > 64) {
                Error(line, "expected a resource type name");
                return;
            }
            type = line.tokens[at++].text;
        }
        long long id = 0;
        std::string name, bytes;
        if (!Number(line, at, 1, 0xFFFF, "resource id", id) || !Text(line, at + 1, "file name", name)) return;
        if (line.tokens.size() > at + 2) {
            Error(line, "unexpected " + line.tokens[at + 2].text);
            return;
        }
        const std::string path = name.empty() || name[0] == '/' ? name : base_ + "/" + name;
        if (!ReadFileBytes(path, bytes)) {
            Error(line, "cannot read " + path);
            return;
        }
        if (bytes.empty()) {
            Error(line, path + " is empty");
            return;
        }
        const auto rid = static_cast<std::uint32_t>(id);
        if (custom) {
            if (writer_.ContainsCustom(type, rid)) Error(line, "duplicate " + type + " id " + std::to_string(rid));
            else writer_.AddCustom(type, rid, std::move(bytes));
            return;
        }
        const bool png = bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
        const bool bmp = bytes.size() >= 54 && bytes.compare(0, 2, "BM") == 0;
        if (!png && !bmp) {
            Error(line, path + " is neither a PNG nor a BMP file");
            return;
        }
        if (Unique(line, pal::ResourceKind_t::kBitmap, rid, "bitmap"))
            writer_.Add(pal::ResourceKind_t::kBitmap, rid, std::move(bytes));
    }

    const std::string& file_;
    const std::string& base_;
    pal::ResourceWriter_t& writer_;
    Diagnostics_t& diag_;
    const std::vector<Line_t>* lines_ = nullptr;
    std::size_t at_ = 0;
};

} // namespace

void Diagnostics_t::Add(const std::string& file, int line, const std::string& message)
{
    errors.push_back(file + ":" + std::to_string(line) + ": " + message);
}

void CompileSource(const std::string& text, const std::string& fileName, const std::string& baseFolder,
                   pal::ResourceWriter_t& writer, Diagnostics_t& diagnostics)
{
    const std::vector<Line_t> lines = Tokenize(text, fileName, diagnostics);
    Compiler_t(fileName, baseFolder, writer, diagnostics).Run(lines);
}

std::string CheckPlaceholders(const std::string& text, int declared)
{
    bool used[10] = {};
    for (std::size_t p = text.find('%'); p != std::string::npos; p = text.find('%', p + 2)) {
        if (p + 1 >= text.size()) return "ends in a lone %";
        const char next = text[p + 1];
        if (next == '%') continue;
        if (next < '0' || next > '9') return std::string("malformed placeholder %") + next + " (use %% for a percent sign)";
        used[next - '0'] = true;
    }
    int count = 0;
    while (count < 10 && used[count]) ++count;
    for (int d = count; d < 10; ++d)
        if (used[d]) return "placeholder %" + std::to_string(d) + " used but %" + std::to_string(count) + " is not";
    if (declared >= 0 && declared != count)
        return "declares " + std::to_string(declared) + " argument(s) but uses " + std::to_string(count);
    return {};
}

bool ParseVersion(const std::string& text, pal::FileVersion_t& version)
{
    std::uint16_t parts[4];
    std::size_t from = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t dot = i < 3 ? text.find('.', from) : text.size();
        if (dot == std::string::npos || dot == from || dot - from > 5) return false;
        unsigned long value = 0;
        for (std::size_t k = from; k < dot; ++k) {
            if (text[k] < '0' || text[k] > '9') return false;
            value = value * 10 + static_cast<unsigned long>(text[k] - '0');
        }
        if (value > 0xFFFF) return false;
        parts[i] = static_cast<std::uint16_t>(value);
        from = dot + 1;
    }
    version = {parts[0], parts[1], parts[2], parts[3]};
    return true;
}

std::string VersionBlockSource(const pal::VersionBlock_t& block, const std::string& product)
{
    const std::string bytes = pal::EncodeVersionBlock(block);
    std::string out = "// Generated by velmor-rescomp: the version block of " + product +
                      ". Do not edit.\n"
                      "// Read from the program file by pal::ReadVersionBlock; never referenced by code.\n\n"
                      "namespace {\n"
                      "__attribute__((section(\".velmor_version\"), used, aligned(1)))\n"
                      "const unsigned char kVersionBlock[] = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02x,", static_cast<unsigned char>(bytes[i]));
        out += (i % 16 == 0) ? "\n    " : " ";
        out += hex;
    }
    out += "\n};\n}\n";
    return out;
}

} // namespace rescomp
