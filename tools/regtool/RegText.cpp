/*
 * Turns registry text into a list of operations, carries them out on a store, and writes a store
 * back out as the same text. Parse reads line by line, sending key lines to SplitKeyPath and value
 * lines through Unquote and ParseData, and gathers errors instead of stopping at the first. Apply
 * replays the list in order, since a value operation belongs to the key operation before it, and
 * commits once at the end. Export walks the keys under a snapshot and writes forms that the parser
 * reads back to the same type and bytes.
 */
#include "RegText.h"

#include "pal/PAL_CodePage.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace regtool {
namespace {

constexpr const char* kHexDigits = "0123456789abcdef";

// The longest line that can hold a value: a name and data of the largest sizes, every byte
// written as \xHH, with room for the rest of the line.
constexpr std::size_t kMaxLineBytes = 4 * (pal::kMaxValueBytes + pal::kMaxValueNameBytes) + 4096;

std::string Trim(const std::string& s)
{
    // Once one character outside blanks is found, the search from the end must succeed too, so the
    // length below cannot wrap. Carriage returns are not trimmed here; Parse removes them.
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool HasControlCharacter(const std::string& s)
{
    for (const char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// Reads a quoted string starting at text[pos] == '"'; pos ends after the closing quote. Stops
// with an error as soon as the text holds more than limit bytes.
bool Unquote(const std::string& text, std::size_t& pos, std::string& out, std::string& error, std::size_t limit)
{
    out.clear();
    for (std::size_t i = pos + 1; i < text.size(); ++i) {
        // Tested before the next character is read, so out never grows past limit + 1 bytes.
        // Callers recognise this case by out.size() > limit and reword the error.
        if (out.size() > limit) {
            error = "larger than " + std::to_string(limit) + " bytes";
            return false;
        }
        const char c = text[i];
        if (c == '"') {
            pos = i + 1;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash at the very end has nothing to escape and is reported as a missing closing
        // quote.
        if (++i == text.size()) break;
        switch (text[i]) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
            if (high < 0 || low < 0) {
                error = "\\x needs two hex digits";
                return false;
            }
            out += static_cast<char>(high * 16 + low);
            // Steps to the second digit; the loop's own ++i then passes it. For \x41 the digits 4
            // and 1 give 4 * 16 + 1 = 65, the letter A.
            i += 2;
            break;
        }
        default:
            error = std::string("unknown escape \\") + text[i];
            return false;
        }
    }
    error = "missing closing quote";
    return false;
}

// Leaves value untouched on failure. A lone "0x" is too short to count as hex and fails at the x
// as a decimal number.
bool ParseUnsigned(const std::string& text, std::uint32_t& value)
{
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // The digit limit keeps the 64-bit sum from overflowing; 9999999999 still passes here and is
    // refused by the range test after the loop.
    if (digits.empty() || digits.size() > (hex ? 8u : 10u)) return false;
    std::uint64_t v = 0;
    for (const char c : digits) {
        const int d = hex ? HexValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (d < 0) return false;
        v = v * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
    }
    if (v > 0xFFFFFFFFull) return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

// Reads pairs parted by blanks or commas: "0a,ff" gives two bytes, while "0aff" is refused because
// no separator follows the first pair. Empty text is valid and gives zero bytes.
bool ParseHexBytes(const std::string& text, std::string& out, std::string& error)
{
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        if (out.size() > pal::kMaxValueBytes) {
            error = "value larger than " + std::to_string(pal::kMaxValueBytes) + " bytes";
            return false;
        }
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == ',') {
            ++i;
            continue;
        }
        const int high = HexValue(c);
        const int low = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
        // strchr also finds the terminating zero, so a NUL after a pair passes here, but the next
        // round refuses it as neither separator nor digit.
        const bool ends = i + 2 >= text.size() || std::strchr(" \t,", text[i + 2]) != nullptr;
        if (high < 0 || low < 0 || !ends) {
            error = "bytes are written as pairs of hex digits";
            return false;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

std::string HexBytes(const std::string& bytes)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (i > 0) out += ' ';
        out += kHexDigits[b >> 4];
        out += kHexDigits[b & 15];
    }
    return out;
}

// The data part of a value line: "string:...", "dword:...", "binary:...", "hex(N):...".
bool ParseData(const std::string& typed, Op_t& op, std::string& error)
{
    // Splits at the first colon, so colons inside a quoted text stay in the data.
    const std::size_t colon = typed.find(':');
    if (colon == std::string::npos) {
        error = "expected string:, dword:, binary: or hex(N): after '='";
        return false;
    }
    const std::string kind = typed.substr(0, colon);
    const std::string rest = Trim(typed.substr(colon + 1));
    if (kind == "string") {
        std::size_t pos = 0;
        if (rest.empty() || rest[0] != '"') {
            error = "string: needs a quoted text";
            return false;
        }
        if (!Unquote(rest, pos, op.data, error, pal::kMaxValueBytes)) {
            // Only the size error gets the prefix, to read "value larger than ..."; errors such as
            // a bad escape keep their wording.
            if (op.data.size() > pal::kMaxValueBytes) error = "value " + error;
            return false;
        }
        if (!Trim(rest.substr(pos)).empty()) {
            error = "text after the closing quote";
            return false;
        }
        op.type = pal::kRegString;
        // The stored string includes its terminating zero, which ValueLine takes off again on
        // export.
        op.data += '\0';
    } else if (kind == "dword") {
        std::uint32_t v = 0;
        if (!ParseUnsigned(rest, v)) {
            error = "dword: needs a number from 0 to 4294967295 (decimal or 0x hex)";
            return false;
        }
        op.type = pal::kRegDword;
        // Stored low byte first whatever the host's byte order: 300 becomes 2C 01 00 00.
        op.data = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                   static_cast<char>(v >> 24)};
    } else if (kind == "binary") {
        if (!ParseHexBytes(rest, op.data, error)) return false;
        op.type = pal::kRegBinary;
    } else if (kind.size() > 5 && kind.compare(0, 4, "hex(") == 0 && kind.back() == ')') {
        // The size test above leaves at least one character between the brackets: "hex(7)" has 6,
        // so substr(4, 1) yields "7". The number may also be written in 0x form.
        if (!ParseUnsigned(kind.substr(4, kind.size() - 5), op.type)) {
            error = "hex(N): needs a type number from 0 to 4294967295";
            return false;
        }
        if (!ParseHexBytes(rest, op.data, error)) return false;
    } else {
        error = "unknown value type \"" + kind + "\"";
        return false;
    }
    // Catches what the readers let through by one byte: a string of exactly the largest size plus
    // its added zero, or hex data whose last pair goes one over.
    if (op.data.size() > pal::kMaxValueBytes) {
        error = "value larger than " + std::to_string(pal::kMaxValueBytes) + " bytes";
        return false;
    }
    return true;
}

bool ParseValueLine(const std::string& line, Op_t& op, std::string& error)
{
    std::size_t pos = 0;
    if (!Unquote(line, pos, op.name, error, pal::kMaxValueNameBytes)) {
        if (op.name.size() > pal::kMaxValueNameBytes) error = "value names hold at most 16383 bytes and no NUL";
        return false;
    }
    // A NUL can enter a name through the escape \x00, so the test runs on the decoded name.
    if (op.name.size() > pal::kMaxValueNameBytes || op.name.find('\0') != std::string::npos) {
        error = "value names hold at most 16383 bytes and no NUL";
        return false;
    }
    const std::string rest = Trim(line.substr(pos));
    if (rest.empty() || rest[0] != '=') {
        error = "expected '=' after the value name";
        return false;
    }
    const std::string typed = Trim(rest.substr(1));
    // A bare - in place of typed data removes the value; a quoted "-" after string: is ordinary
    // text.
    if (typed == "-") {
        op.kind = Op_t::kDeleteValue;
        return true;
    }
    op.kind = Op_t::kValue;
    return ParseData(typed, op, error);
}

// An empty path gives "[]", which SplitKeyPath reads back as the hive root. Names are written
// without escapes, which is why Export checks them for control characters first.
std::string KeyLine(const std::vector<std::string>& path)
{
    std::string line = "[";
    for (std::size_t i = 0; i < path.size(); ++i) line += (i > 0 ? "\\" : "") + path[i];
    return line + "]\n";
}

// The readable forms are used only where parsing restores the exact bytes. A string without its
// final zero, or a dword that is not 4 bytes long, falls to hex(N), which keeps type and bytes as
// they are.
std::string ValueLine(const std::string& name, const pal::RegData_t& data)
{
    std::string line = Quote(name) + " = ";
    const std::string& b = data.bytes;
    if (data.type == pal::kRegString && !b.empty() && b.back() == '\0') {
        line += "string:" + Quote(b.substr(0, b.size() - 1));
    } else if (data.type == pal::kRegDword && b.size() == 4) {
        // Goes through unsigned char first, or a byte such as 0xFF could be sign-extended and
        // spoil the higher bits.
        const auto u = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[i])); };
        line += "dword:" + std::to_string(u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24);
    } else if (data.type == pal::kRegBinary) {
        line += "binary:" + HexBytes(b);
    } else {
        line += "hex(" + std::to_string(data.type) + "):" + HexBytes(b);
    }
    return line + "\n";
}

} // namespace

std::string Quote(const std::string& bytes)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80) {
            // A length of zero means no valid character starts here; the byte then falls to the
            // switch and is written as \xHH. A valid sequence is copied whole, so the text stays
            // readable.
            if (const std::size_t len = pal::DecodeChar(pal::kUtf8CodePage, std::string_view(bytes).substr(i)).length) {
                out.append(bytes, i, len);
                i += len;
                continue;
            }
        }
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c >= 0x20 && c < 0x7F) {
                out += static_cast<char>(c);
            } else {
                out += "\\x";
                out += kHexDigits[c >> 4];
                out += kHexDigits[c & 15];
            }
        }
        ++i;
    }
    return out + "\"";
}

bool SplitKeyPath(const std::string& text, std::vector<std::string>& path, std::string& error)
{
    path.clear();
    // Empty text names the hive root and is no error, unlike an empty part: a leading, trailing or
    // doubled backslash is refused below.
    if (text.empty()) return true;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = text.find('\\', start);
        const std::string part = text.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty()) {
            error = "empty key name in \"" + text + "\"";
            return false;
        }
        if (part.size() > pal::kMaxKeyNameBytes || part.find('\0') != std::string::npos) {
            error = "key names hold at most 255 bytes and no NUL";
            return false;
        }
        // A key line cannot carry them back out: the store would no longer export.
        if (HasControlCharacter(part)) {
            error = "key name " + Quote(part) + " holds a control character";
            return false;
        }
        // Tested before the push, so path never holds more than kMaxKeyDepth names. On failure it
        // keeps the parts read so far.
        if (path.size() == pal::kMaxKeyDepth) {
            error = "key paths are at most " + std::to_string(pal::kMaxKeyDepth) + " levels deep";
            return false;
        }
        path.push_back(part);
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

std::vector<Op_t> Parse(const std::string& text, std::vector<ParseError_t>& errors)
{
    std::size_t unlisted = 0;
    return Parse(text, errors, unlisted);
}

// The errors vector must come in empty: it is not cleared here, and entries already in it would
// keep operations from being returned.
std::vector<Op_t> Parse(const std::string& text, std::vector<ParseError_t>& errors, std::size_t& unlisted)
{
    std::vector<Op_t> ops;
    unlisted = 0;
    // Past the first error the operations are of no use; past kMaxListedErrors only counted.
    const auto fail = [&](int line, std::string message) {
        if (errors.size() < kMaxListedErrors)
            errors.push_back({line, std::move(message)});
        else
            ++unlisted;
        ops.clear();
    };
    // What value lines below belong to: nothing yet, a key, or a deleted key.
    enum { kNone, kInKey, kInDeletedKey } context = kNone;
    int lineNo = 0;
    // A text saved with a byte-order mark: the mark is no part of the first line.
    const std::size_t first = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (std::size_t start = first; start < text.size();) {
        std::size_t end = text.find('\n', start);
        // The last line may lack a newline; start then moves past the end of the text and the loop
        // stops.
        if (end == std::string::npos) end = text.size();
        if (end - start > kMaxLineBytes) {
            // Longer than any line with a value of the largest size: refused unread.
            fail(lineNo + 1, "line longer than " + std::to_string(kMaxLineBytes) + " bytes");
            start = end + 1;
            ++lineNo;
            continue;
        }
        std::string raw = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        // Takes off the carriage return of CRLF line ends, which would otherwise hide the closing
        // bracket from the key line test.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;

        Op_t op;
        op.line = lineNo;
        std::string error;
        const bool deleteKey = line.compare(0, 2, "-[") == 0;
        if (line[0] == '[' || deleteKey) {
            const std::size_t open = deleteKey ? 1 : 0;
            if (line.back() != ']') {
                fail(lineNo, "key line must end with ']'");
                continue;
            }
            // The closing bracket was checked above, so the length cannot go below zero: "-[A]"
            // has 4 characters and open is 1, leaving substr(2, 1), the name A.
            if (!SplitKeyPath(line.substr(open + 1, line.size() - open - 2), op.path, error)) {
                fail(lineNo, error);
                continue;
            }
            if (deleteKey && op.path.empty()) {
                fail(lineNo, "the hive root cannot be deleted");
                continue;
            }
            op.kind = deleteKey ? Op_t::kDeleteKey : Op_t::kKey;
            context = deleteKey ? kInDeletedKey : kInKey;
        } else if (line[0] == '"') {
            if (!ParseValueLine(line, op, error)) {
                fail(lineNo, error);
                continue;
            }
            // Apply relies on this: deleting a key does not change its current key, so a value
            // line let through here would land in the key opened earlier, or in the root.
            if (context != kInKey) {
                fail(lineNo, context == kNone ? "value line before the first key line" : "value line below a deleted key");
                continue;
            }
        } else {
            fail(lineNo, "expected [key], -[key], \"name\" = type:data, or a comment");
            continue;
        }
        if (errors.empty()) ops.push_back(std::move(op));
    }
    return ops;
}

void Apply(pal::Registry_t& store, const std::vector<Op_t>& ops)
{
    // A throw below skips Commit, so the batch must span the whole loop for the operations to
    // stand or fall together.
    pal::Registry_t::Batch_t batch(store);
    pal::RegKeyId_t key = pal::kRootKey;
    for (const Op_t& op : ops) {
        try {
            switch (op.kind) {
            case Op_t::kKey:
                // Paths are complete, so the walk restarts at the root for each key line. The key
                // it ends on stays current for the value operations that follow; an empty path
                // leaves it at the root.
                key = pal::kRootKey;
                for (const std::string& name : op.path) key = store.CreateKey(key, name);
                break;
            case Op_t::kDeleteKey: {
                pal::RegKeyId_t parent = pal::kRootKey;
                bool found = true;
                // Stops one name short, as DeleteTree takes the parent and the last name. The path
                // cannot be empty here because Parse refuses to delete the root.
                for (std::size_t i = 0; found && i + 1 < op.path.size(); ++i) {
                    try {
                        parent = store.OpenKey(parent, op.path[i]);
                    } catch (const pal::RegistryError_t& e) {
                        // A missing ancestor means there is nothing to delete and is no error.
                        // Other codes are thrown on to the outer handler, which adds the line
                        // number.
                        if (e.Code() != pal::kRegNotFound) throw;
                        found = false;
                    }
                }
                if (found) store.DeleteTree(parent, op.path.back());
                break;
            }
            case Op_t::kValue:
                store.SetValue(key, op.name, op.type, op.data.data(), op.data.size());
                break;
            case Op_t::kDeleteValue:
                // Deleting a value that does not exist is passed over, so the same text can be
                // applied again.
                if (store.QueryValue(key, op.name)) store.DeleteValue(key, op.name);
                break;
            }
        } catch (const pal::RegistryError_t& e) {
            throw std::runtime_error("line " + std::to_string(op.line) + ": " + e.what() +
                                     " (code " + std::to_string(e.Code()) + ")");
        }
    }
    batch.Commit();
}

std::string Export(pal::Registry_t& store, const std::vector<std::string>& path, const std::string& header,
                   const KeyWritten_t& keyWritten)
{
    // One state of the store from the first key to the last, whatever others commit meanwhile.
    pal::Registry_t::Snapshot_t snapshot(store);
    // The key lines carry the stored spelling of each name, not the caller's.
    pal::RegKeyId_t start = pal::kRootKey;
    std::vector<std::string> stored;
    for (const std::string& name : path) {
        const pal::RegKeyId_t parent = start;
        start = store.OpenKey(parent, name);
        const std::string fold = pal::FoldRegistryName(name);
        // The caller's spelling stands in until a sub-key with the same folded name replaces it.
        stored.push_back(name);
        for (std::uint32_t i = 0, n = store.QueryInfo(parent).subKeys; i < n; ++i) {
            std::string candidate = store.EnumKey(parent, i);
            if (pal::FoldRegistryName(candidate) == fold) {
                stored.back() = std::move(candidate);
                break;
            }
        }
    }

    std::string out = header;
    // Depth first with an explicit stack: sub-keys in their sorted order, values in creation order.
    std::vector<std::pair<pal::RegKeyId_t, std::vector<std::string>>> stack{{start, stored}};
    while (!stack.empty()) {
        // Moved into locals before pop_back destroys the entry; the pushes below may also
        // reallocate the stack.
        auto [key, keyPath] = std::move(stack.back());
        stack.pop_back();
        for (const std::string& name : keyPath)
            if (HasControlCharacter(name))
                throw std::runtime_error("key name " + Quote(name) + " holds a control character");
        const pal::RegKeyInfo_t info = store.QueryInfo(key);
        // The root has no name to record, so its "[]" line appears only if it holds values. Other
        // keys are written even when empty.
        if (!keyPath.empty() || info.values > 0) {
            out += "\n" + KeyLine(keyPath);
            for (std::uint32_t i = 0; i < info.values; ++i) {
                const std::string name = store.EnumValue(key, i);
                if (const auto data = store.QueryValue(key, name)) out += ValueLine(name, *data);
            }
            if (keyWritten) keyWritten(keyPath);
        }
        // Pushed last to first, because the stack hands back the newest entry first. With three
        // sub-keys the pushes run 2, 1, 0, so 0 and everything below it is written before 1.
        // Testing before the decrement keeps the unsigned index from wrapping when there are none.
        for (std::uint32_t i = info.subKeys; i-- > 0;) {
            const std::string name = store.EnumKey(key, i);
            std::vector<std::string> childPath = keyPath;
            childPath.push_back(name);
            stack.emplace_back(store.OpenKey(key, name), std::move(childPath));
        }
    }
    return out;
}

} // namespace regtool
