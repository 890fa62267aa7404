// velmor-rescomp - builds a language resource file from its text sources, or the C++ source
// that embeds a program's version block.
//
//   velmor-rescomp compile -o FILE.res --version 1.2.3.4 [--field Key=Value]... SOURCE...
//   velmor-rescomp version-source -o FILE.cpp --version 1.2.3.4 [--field Key=Value]...
//
// Fields become the version block's strings under the translation (--translation, eight hex
// digits, language then code page; default 000004b0). Errors go to standard error as
// "file:line: message"; then nothing is written and the exit status is 1.

#include "rescomp/Rescomp.h"

#include "pal/PAL_Error.h"
#include "pal/PAL_FileReplace.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

struct Options_t {
    // The version has no default: when --version is left out it stays empty, ParseVersion rejects
    // it, and the exit status is 1 rather than the usage status 2.
    std::string command, output, version, translation = "000004b0";
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<std::string> sources;
};

int Usage()
{
    std::cerr << "usage: velmor-rescomp compile|version-source -o OUTPUT --version A.B.C.D "
                 "[--translation LLLLCCCC] [--field Key=Value]... [SOURCE...]\n";
    return 2;
}

// Reads the file as raw bytes, with no line-end conversion, so the same function serves for
// sources and for comparing an existing output. An empty file gives true and an empty text; a file
// that cannot be opened gives false.
bool ReadText(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

// Replaced whole; an output that already holds these bytes is left alone (and keeps its time).
bool WriteAtomically(const std::string& path, const std::string& bytes)
{
    std::string existing;
    // A missing output makes ReadText return false, which leads on to the write just as differing
    // bytes do.
    if (ReadText(path, existing) && existing == bytes) return true;
    try {
        pal::ReplaceFileContents(path, bytes, 0666);
    } catch (const pal::SystemError_t& e) {
        std::cerr << "velmor-rescomp: " << e.what() << "\n";
        return false;
    }
    return true;
}

// The result becomes the base folder that CompileSource joins to relative file names with "/".
// "lang/en/main.txt" gives "lang/en" and "main.txt" gives "."; "/main.txt" gives an empty folder,
// which still joins to "/name".
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool ParseTranslation(const std::string& text, std::uint32_t& value)
{
    // Checking length and digits first means std::stoul cannot throw below, nor accept a sign, a
    // blank or an "0x" prefix.
    if (text.size() != 8 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    const std::uint32_t language = static_cast<std::uint32_t>(std::stoul(text.substr(0, 4), nullptr, 16));
    const std::uint32_t codePage = static_cast<std::uint32_t>(std::stoul(text.substr(4), nullptr, 16));
    // The text has the language first, but the value holds it in the low half: "040904b0" becomes
    // 0x04b00409.
    value = language | (codePage << 16);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options_t o;
    if (argc < 2) return Usage();
    o.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // Captures i by reference, so taking a value also moves the loop past it. The value is
        // taken as it stands, even when it begins with "-".
        auto next = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (a == "-o") {
            if (!next(o.output)) return Usage();
        } else if (a == "--version") {
            if (!next(o.version)) return Usage();
        } else if (a == "--translation") {
            if (!next(o.translation)) return Usage();
        } else if (a == "--field") {
            std::string kv;
            // The first "=" splits the field, so "Comments=a=b" gives the key "Comments" and the
            // value "a=b". An empty value is allowed, an empty key is not.
            if (!next(kv) || kv.find('=') == std::string::npos || kv.find('=') == 0) return Usage();
            o.fields.emplace_back(kv.substr(0, kv.find('=')), kv.substr(kv.find('=') + 1));
        } else if (!a.empty() && a[0] == '-') {
            return Usage();
        } else {
            o.sources.push_back(a);
        }
    }
    if (o.output.empty() || (o.command != "compile" && o.command != "version-source")) return Usage();

    pal::VersionBlock_t block;
    std::uint32_t translation = 0;
    if (!rescomp::ParseVersion(o.version, block.version)) {
        std::cerr << "velmor-rescomp: bad version '" << o.version << "' (expected A.B.C.D, each 0-65535)\n";
        return 1;
    }
    if (!ParseTranslation(o.translation, translation)) {
        std::cerr << "velmor-rescomp: bad translation '" << o.translation << "'\n";
        return 1;
    }
    block.translations.push_back(translation);
    std::string product;
    for (const auto& [key, value] : o.fields) {
        block.strings.emplace_back(pal::VersionStringKey(translation, key), value);
        // Used only for the heading of the generated C++ source; if the field is repeated, the
        // last one counts.
        if (key == "ProductName") product = value;
    }

    std::string bytes;
    try {
        if (o.command == "version-source") {
            bytes = rescomp::VersionBlockSource(block, product);
        } else {
            pal::ResourceWriter_t writer;
            writer.SetVersion(block);
            rescomp::Diagnostics_t diagnostics;
            // All sources share one writer, so an id must be unique per resource kind across them,
            // not just within one file. Errors also accumulate, so one run reports the problems of
            // every source.
            for (const std::string& source : o.sources) {
                std::string text;
                if (!ReadText(source, text)) diagnostics.Add(source, 0, "cannot be read");
                else rescomp::CompileSource(text, source, FolderOf(source), writer, diagnostics);
            }
            for (const std::string& e : diagnostics.errors) std::cerr << e << "\n";
            if (!diagnostics.errors.empty()) return 1;
            bytes = writer.Build();
        }
    } catch (const std::exception& e) {
        std::cerr << "velmor-rescomp: " << e.what() << "\n";
        return 1;
    }
    // Reached only once all bytes are built, so an earlier error leaves the existing output
    // untouched.
    if (!WriteAtomically(o.output, bytes)) {
        std::cerr << "velmor-rescomp: cannot write " << o.output << "\n";
        return 1;
    }
    return 0;
}
