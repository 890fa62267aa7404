// Writes the seed corpora of the foundation readers into <fuzz>/corpus/: small valid inputs made
// by our own writers (or by hand where there is none), and a truncated or patched one of each.
//
//   make_fuzz_seeds <corpus folder>

#include "bin/BIN_Record.h"
#include "pal/PAL_ResourceFile.h"
#include "pal/PAL_ResourceTemplates.h"
#include "pal/PAL_Version.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// Set once by main before the first Put; each Put builds its path below it.
std::string g_root;

// Writes one seed through a .tmp file and a rename, so a run that stops midway never leaves a
// half-written seed under its final name. The mkdir result is ignored because the corpus folder
// usually exists already; it makes one level only, so g_root itself must exist. If the folder is
// missing, the stream check throws.
void Put(const std::string& corpus, const std::string& name, const std::string& bytes)
{
    const std::string dir = g_root + "/" + corpus;
    ::mkdir(dir.c_str(), 0755);
    const std::string path = dir + "/" + name, temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closed before the check, because buffered bytes may reach the disk only here and a full
        // disk would show up no earlier.
        out.close();
        if (!out) throw std::runtime_error("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot replace " + path);
}

// Appends the low 16 bits of v, low byte first whatever the host's byte order: 0x1234 gives 34 12.
// Higher bits are dropped, which U32 relies on for its low half.
void U16(std::string& s, std::uint32_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void U32(std::string& s, std::uint32_t v)
{
    U16(s, v & 0xFFFF);
    U16(s, v >> 16);
}
void U64(std::string& s, std::uint64_t v)
{
    U32(s, static_cast<std::uint32_t>(v));
    U32(s, static_cast<std::uint32_t>(v >> 32));
}

// Both translations listed here are used by the string keys below, and one string has an empty
// value. ResourceFile and the version seeds share this block.
pal::VersionBlock_t Version()
{
    pal::VersionBlock_t block;
    block.version = {2, 5, 310, 7};
    block.translations = {0x04B00409, 0x04E40407};
    block.strings = {{pal::VersionStringKey(0x04B00409, "ProductName"), "Tarvik"},
                     {pal::VersionStringKey(0x04B00409, "FileVersion"), "2.5.310.7"},
                     {pal::VersionStringKey(0x04E40407, "Comments"), ""}};
    return block;
}

// One control of each shape: an edit field with text, a default button, and a custom control that
// carries a class name instead of text. The custom control's x of -4 puts a negative coordinate
// into the encoded form.
pal::DialogTemplate_t Dialog()
{
    pal::DialogTemplate_t d;
    d.width = 220;
    d.height = 96;
    d.style = pal::kStylePopup | pal::kStyleResizable;
    d.caption = "Waypoint properties";
    pal::DialogControl_t name;
    name.id = 1001;
    name.kind = pal::ControlKind_t::kEdit;
    name.text = "Name";
    name.x = 8;
    name.y = 8;
    name.width = 120;
    name.height = 14;
    name.style = pal::kStyleTabStop | pal::kStyleBorder;
    pal::DialogControl_t ok;
    ok.id = 1;
    ok.kind = pal::ControlKind_t::kButton;
    ok.text = "OK";
    ok.x = 160;
    ok.y = 76;
    ok.width = 50;
    ok.height = 14;
    ok.style = pal::kStyleDefault;
    pal::DialogControl_t map;
    map.id = 1002;
    map.kind = pal::ControlKind_t::kCustom;
    map.className = "VelmorMapView";
    map.x = -4;
    map.y = 24;
    map.width = 200;
    map.height = 40;
    d.controls = {name, ok, map};
    return d;
}

// Built from the innermost item outwards, since each popup takes its children by value. View holds
// Units, which holds Grid, so a reader has to descend through two nested popups.
std::vector<pal::MenuItem_t> Menu()
{
    pal::MenuItem_t open{pal::MenuItemKind_t::kCommand, 100, 0, "&Open...\tCtrl+O", {}};
    pal::MenuItem_t sep{pal::MenuItemKind_t::kSeparator, 0, 0, "", {}};
    pal::MenuItem_t recent{pal::MenuItemKind_t::kCommand, 101, pal::kMenuGrayed, "Recent", {}};
    pal::MenuItem_t grid{pal::MenuItemKind_t::kCommand, 200, pal::kMenuChecked, "Grid", {}};
    pal::MenuItem_t units{pal::MenuItemKind_t::kPopup, 0, 0, "Units", {grid}};
    pal::MenuItem_t file{pal::MenuItemKind_t::kPopup, 0, 0, "&File", {open, sep, recent}};
    pal::MenuItem_t view{pal::MenuItemKind_t::kPopup, 0, 0, "&View", {units}};
    return {file, view};
}

// Commands 100 and 200 are also items of Menu(); 300 and 301 exist only here. The F5 entry covers
// a key without modifiers.
std::vector<pal::Accelerator_t> Accelerators()
{
    return {{100, pal::kModCtrl, "O"}, {200, pal::kModCtrl | pal::kModShift, "G"}, {300, 0, "F5"},
            {301, pal::kModAlt, "PageDown"}};
}

// The strings cover a gap in the ids (2 to 40), an empty text and a two-byte UTF-8 character. The
// version is set in both variants, so the strings-only file also serves as a version seed.
std::string ResourceFile(bool withTemplates)
{
    pal::ResourceWriter_t w;
    w.SetVersion(Version());
    w.Add(pal::ResourceKind_t::kString, 1, "Tarvik");
    w.Add(pal::ResourceKind_t::kString, 2, "");
    w.Add(pal::ResourceKind_t::kString, 40, "Wegpunkt \xC3\xA4ndern");
    if (withTemplates) {
        w.Add(pal::ResourceKind_t::kDialog, 10, pal::EncodeDialog(Dialog()));
        w.Add(pal::ResourceKind_t::kMenu, 11, pal::EncodeMenu(Menu()));
        w.Add(pal::ResourceKind_t::kAccelerators, 12, pal::EncodeAccelerators(Accelerators()));
        // The explicit length keeps the three trailing zero bytes, which a plain literal would
        // lose.
        w.Add(pal::ResourceKind_t::kBitmap, 13, std::string("BM\x1e\0\0\0", 6));
        // The two custom type names differ only in case.
        w.AddCustom("PALETTE", 1, "\x01\x02\x03");
        w.AddCustom("palette", 2, "\x04");
    }
    return w.Build();
}

// A 64-bit little-endian ELF file with a null section, the section names and the version section.
std::string ElfWithVersion(const std::string& block)
{
    // The leading zero byte is the empty name. ".shstrtab" therefore starts at 1 and the version
    // section's name at 1 + 9 + 1 = 11, the offsets passed to section() below.
    const std::string names = std::string("\0.shstrtab\0", 11) + pal::kVersionSection + std::string(1, '\0');
    // The layout is header (64 bytes), names, block, section table. It is worked out first because
    // the header, written before the rest, holds tableAt.
    const std::uint64_t namesAt = 64, blockAt = namesAt + names.size(), tableAt = blockAt + block.size();
    std::string elf = "\x7f" "ELF";
    elf += std::string("\x02\x01\x01\0", 4);
    elf.append(8, '\0');
    U16(elf, 3);       // shared object
    U16(elf, 62);      // x86-64
    U32(elf, 1);
    U64(elf, 0);       // entry
    U64(elf, 0);       // program headers
    U64(elf, tableAt);
    U32(elf, 0);
    U16(elf, 64);      // header size
    U16(elf, 0);
    U16(elf, 0);
    U16(elf, 64);      // section header size
    U16(elf, 3);       // sections
    U16(elf, 1);       // names section
    elf += names + block;
    // Appends one 64-byte table entry, the entry size the header states. The calls must come after
    // names and block are appended, or the table would not lie at tableAt.
    auto section = [&](std::uint32_t name, std::uint32_t type, std::uint64_t at, std::uint64_t size) {
        U32(elf, name);
        U32(elf, type);
        U64(elf, 0);
        U64(elf, 0);
        U64(elf, at);
        U64(elf, size);
        U32(elf, 0);
        U32(elf, 0);
        U64(elf, 1);
        U64(elf, 0);
    };
    // ELF reserves entry 0 as the null section. The names section must be entry 1, as the header
    // says.
    section(0, 0, 0, 0);
    section(1, 3, namesAt, names.size());
    section(11, 1, blockAt, block.size());
    return elf;
}

std::string Bitmap(std::uint32_t infoSize, std::uint16_t bits, std::uint32_t colours, std::uint32_t width,
                   std::uint32_t height)
{
    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 * 4 = 12 bytes.
    const std::uint32_t stride = (width * bits + 31) / 32 * 4;
    // The 12-byte info header goes with 3-byte palette entries, the 40-byte one with 4-byte
    // entries. Two colours after a 12-byte header give 14 + 12 + 6 = 32.
    const std::uint32_t offset = 14 + infoSize + colours * (infoSize == 12 ? 3 : 4);
    const std::uint32_t size = offset + stride * height;
    std::string b = "BM";
    U32(b, size);
    U32(b, 0);
    U32(b, offset);
    U32(b, infoSize);
    // The 12-byte header stores width and height in 16 bits, so larger values would be cut by U16.
    if (infoSize == 12) {
        U16(b, width);
        U16(b, height);
        U16(b, 1);
        U16(b, bits);
    } else {
        U32(b, width);
        U32(b, height);
        U16(b, 1);
        U16(b, bits);
        U32(b, 0);
        U32(b, stride * height);
        U32(b, 2835);
        U32(b, 2835);
        U32(b, colours);
        U32(b, 0);
    }
    for (std::uint32_t i = 0; i < colours; ++i) {
        // Only the low byte is kept, so entries run 0, 255, 254, 253: greys, starting with black
        // and white.
        b += static_cast<char>(i * 255);
        b += static_cast<char>(i * 255);
        b += static_cast<char>(i * 255);
        if (infoSize != 12) b += '\0';
    }
    for (std::uint32_t i = 0; i < stride * height; ++i) b += static_cast<char>(i * 37);
    return b;
}

// Writes a text record, a record of two numbers, a record holding two nested ones, and an empty
// one. The chosen writer also writes the nested records, so one file never mixes the two formats.
std::string Records(bool old)
{
    auto write = old ? bin::WriteOldRecord : bin::WriteRecord;
    bin::basic_ostringstream out;
    bin::record_t name('N');
    bin::WriteZString(name, "Orbalis");
    write(out, name);
    bin::record_t point('P');
    bin::WriteU32(point, 123456);
    bin::WriteU32(point, 654321);
    write(out, point);
    bin::record_t inner('I');
    bin::WriteU16(inner, 7);
    bin::record_t outer('O');
    write(outer, inner);
    write(outer, inner);
    write(out, outer);
    bin::record_t empty('E');
    write(out, empty);
    return out.str();
}

// Overwrites four bytes, low byte first, in its own copy, so the caller's seed stays intact. There
// is no bounds check: at + 4 must not exceed the size.
std::string Patched(std::string bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

} // namespace

// Returns 2 for wrong usage and 1 on the first failure; seeds written before that stay in place.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    g_root = argv[1];
    try {
        const std::string full = ResourceFile(true);
        Put("resource_file", "full.res", full);
        Put("resource_file", "strings-only.res", ResourceFile(false));
        Put("resource_file", "truncated.res", full.substr(0, full.size() / 2));
        // The offset, 64, is tied to the layout ResourceWriter_t builds; if that changes, the
        // patch hits another field.
        Put("resource_file", "entry-past-end.res", Patched(full, 32 + 20 + 12, 0x00FFFFF0));

        const std::string dialog = pal::EncodeDialog(Dialog());
        const std::string menu = pal::EncodeMenu(Menu());
        Put("resource_templates", "dialog.bin", dialog);
        Put("resource_templates", "menu.bin", menu);
        Put("resource_templates", "accelerators.bin", pal::EncodeAccelerators(Accelerators()));
        Put("resource_templates", "dialog-truncated.bin", dialog.substr(0, dialog.size() - 5));
        // Replaces the first two bytes and keeps the length.
        Put("resource_templates", "menu-count-patched.bin", std::string("\xff\xff", 2) + menu.substr(2));

        const std::string block = pal::EncodeVersionBlock(Version());
        Put("version", "block.bin", block);
        Put("version", "program.elf", ElfWithVersion(block));
        Put("version", "strings-only.res", ResourceFile(false));
        Put("version", "block-size-patched.bin", Patched(block, 8, 0xFFFFFF00));
        const std::string elf = ElfWithVersion(block);
        // The table is the last 3 * 64 bytes, so cutting 70 removes the version section's entry
        // and the last 6 bytes of the names entry.
        Put("version", "program-truncated.elf", elf.substr(0, elf.size() - 70));

        Put("bin_record", "records.bin", Records(false));
        Put("bin_record", "old-records.bin", Records(true));
        const std::string records = Records(false);
        Put("bin_record", "truncated.bin", records.substr(0, records.size() - 9));
        Put("bin_record", "length-patched.bin", Patched(records, 0, 0x7FFFFFFF));

        const std::string rgb = Bitmap(40, 24, 0, 3, 2);
        Put("bitmap", "rgb24.bmp", rgb);
        Put("bitmap", "mono-core.bmp", Bitmap(12, 1, 2, 9, 3));
        Put("bitmap", "palette8.bmp", Bitmap(40, 8, 4, 4, 4));
        // Leaves 74 bytes while the header still says 78.
        Put("bitmap", "truncated.bmp", rgb.substr(0, rgb.size() - 4));
        // Byte 10 is the pixel offset, after "BM", the size and a zero field. Adding the 24 pixel
        // bytes to 0xFFFFFFF0 in 32 bits wraps to 8.
        Put("bitmap", "offset-patched.bmp", Patched(rgb, 10, 0xFFFFFFF0));

        // The literal is split because C, a and f are hex digits and would otherwise be read as
        // part of \x07.
        Put("codepage", "cp1252.bin", "\x07" "Caf\xE9 \x80 \x81");
        Put("codepage", "cp932.bin", "\x01" "\x93\xFA\x96\x7B\xB1 abc \x82");
        Put("codepage", "cp936.bin", "\x02" "\xC4\xE3\xBA\xC3\xFF\x81");
        Put("codepage", "cp1255.bin", "\x0B" "\xF9\xCC\xD9\xFB");
        Put("codepage", "utf8.bin", "\x0E" "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x97\xBA");
        // Holds a lead byte without its continuation, a surrogate, a value above U+10FFFF and a
        // sequence cut short at the end.
        Put("codepage", "utf8-broken.bin", "\x0E" "\xC3\x28 \xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x82");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
