// velmor-reg - imports and exports the registry hives of Velmor's programs in a readable text form.
//
//   velmor-reg export (--hive user|machine | --db FILE) [-o OUTPUT] [KEY]
//   velmor-reg import (--hive user|machine | --db FILE) INPUT|-
//
// The text form, one item per line (UTF-8; a line may end in CR LF):
//
//   # comment                               (also ";"; blank lines are ignored)
//   [Software\Velmor\Dovenhall\Products]    key line: the path below the hive root, components
//                                           separated by "\"; created when missing. "[]" is the root.
//   -[Software\Velmor\Old Product]          deletes that key with everything below it
//   "InstallDir" = string:"/opt/maps"       REG_SZ: the text and a terminating NUL
//   "ID" = dword:31                         REG_DWORD: 0 to 4294967295, decimal or 0x hex
//   "Logo" = binary:89 50 4e 47             REG_BINARY: pairs of hex digits, blanks between (may be empty)
//   "Odd" = hex(7):61 00 00                 any other type number with its raw bytes
//   "Obsolete" = -                          deletes the value
//   "" = string:"default"                   the key's unnamed value
//
// Value lines belong to the key line above them. Quoted texts use the escapes \\ \" \n \r \t and
// \xHH (any byte); everything else stands for itself. Export writes a key, then its values in
// creation order, then its sub-keys in sorted order, and chooses the form that gives back exactly
// the stored type and bytes (a string whose data does not end in NUL comes out as hex(1)).
//
// Import reads the whole input first: on any error it lists the bad lines as "INPUT:LINE: ..."
// (the first 100, then how many more) and writes nothing. Key names hold no control characters,
// and key paths are at most 256 levels deep. The operations then run in one transaction, so a failure keeps the hive as it was.
// Exit status: 0 done, 1 bad input or a registry failure, 2 wrong usage.

#include "common/TOOL_Options.h"
#include "RegText.h"

#include "pal/PAL_FileReplace.h"

#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMaxInputBytes = 64u << 20;

struct Args_t {
    std::string command;
    std::string hive;
    std::string db;
    std::string output;
    std::vector<std::string> rest;
};

int Usage(const std::string& problem)
{
    if (!problem.empty()) std::cerr << "velmor-reg: " << problem << "\n";
    std::cerr << "usage: velmor-reg export (--hive user|machine | --db FILE) [-o OUTPUT] [KEY]\n"
                 "       velmor-reg import (--hive user|machine | --db FILE) INPUT|-\n";
    return 2;
}

bool ReadInput(const std::string& name, std::string& text)
{
    std::istream* in = &std::cin;
    std::ifstream file;
    if (name != "-") {
        file.open(name, std::ios::binary);
        if (!file) return false;
        in = &file;
    }
    char buffer[65536];
    while (in->read(buffer, sizeof buffer) || in->gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in->gcount()));
        if (text.size() > kMaxInputBytes) throw std::runtime_error(name + ": larger than 64 MiB");
    }
    return !in->bad();
}

// Replaces the target whole (a private file when new), so that a failed export leaves the old file.
void WriteOutput(const std::string& path, const std::string& text)
{
    if (path.empty() || path == "-") {
        std::cout << text << std::flush;
        if (!std::cout) throw std::runtime_error("cannot write the output");
        return;
    }
    pal::ReplaceFileContents(path, text, 0600);
}

std::string StorePath(const Args_t& args)
{
    if (!args.db.empty()) return args.db;
    return pal::Registry_t::HivePath(args.hive == "machine" ? pal::Hive_t::Machine : pal::Hive_t::User);
}

int Export(const Args_t& args)
{
    if (args.rest.size() > 1) return Usage("export takes at most one key");
    std::vector<std::string> path;
    std::string error;
    if (!args.rest.empty() && !regtool::SplitKeyPath(args.rest[0], path, error)) return Usage(error);
    const std::string storePath = StorePath(args);
    pal::Registry_t store(storePath, args.hive != "machine");
    const std::string header = "# velmor-reg export of " + storePath + "\n";
    WriteOutput(args.output, regtool::Export(store, path, header));
    return 0;
}

int Import(const Args_t& args)
{
    if (args.rest.size() != 1) return Usage("import takes one input file (or - for standard input)");
    const std::string& input = args.rest[0];
    std::string text;
    if (!ReadInput(input, text)) {
        std::cerr << "velmor-reg: cannot read " << input << "\n";
        return 1;
    }
    std::vector<regtool::ParseError_t> errors;
    std::size_t unlisted = 0;
    const std::vector<regtool::Op_t> ops = regtool::Parse(text, errors, unlisted);
    if (!errors.empty()) {
        // Written in one piece: standard error is unbuffered.
        std::string report;
        for (const auto& e : errors) report += input + ":" + std::to_string(e.line) + ": " + e.message + "\n";
        if (unlisted > 0) report += input + ": " + std::to_string(unlisted) + " more bad lines not listed\n";
        report += "velmor-reg: nothing was imported\n";
        std::cerr.write(report.data(), static_cast<std::streamsize>(report.size()));
        return 1;
    }
    pal::Registry_t store(StorePath(args), args.hive != "machine");
    regtool::Apply(store, ops);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (const auto answered = tools::AnswerHelpOrVersion(argc, argv, "velmor-reg", [] { Usage(""); }))
        return *answered;
    Args_t args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasNext = i + 1 < argc;
        if (arg == "--hive" && hasNext)
            args.hive = argv[++i];
        else if (arg == "--db" && hasNext)
            args.db = argv[++i];
        else if ((arg == "-o" || arg == "--output") && hasNext)
            args.output = argv[++i];
        else if (arg == "-h" || arg == "--help")
            return Usage("");
        else if (args.command.empty())
            args.command = arg;
        else
            args.rest.push_back(arg);
    }
    if (args.hive.empty() == args.db.empty()) return Usage("give either --hive or --db");
    if (!args.hive.empty() && args.hive != "user" && args.hive != "machine")
        return Usage("--hive is user or machine");
    try {
        if (args.command == "export") return Export(args);
        if (args.command == "import") return Import(args);
    } catch (const std::exception& e) {
        std::cerr << "velmor-reg: " << e.what() << "\n";
        return 1;
    }
    return Usage(args.command.empty() ? "no command" : "unknown command " + args.command);
}
