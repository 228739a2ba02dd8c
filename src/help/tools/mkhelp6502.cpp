// vantrel-mkhelp6502: writes the pages of the 6502 manual with their
// instruction tables filled in from the emulator core.
//
//   vantrel-mkhelp6502 --out DIR PAGE.html...
//
// Marker comments in a page are replaced by generated HTML:
//   <!-- OPCODES LDA -->               flags and addressing modes of LDA
//   <!-- UNDOCUMENTED-OPCODES NOP -->  the same for the undocumented opcodes
//   <!-- OPCODE-MATRIX -->             16 x 16 table of all opcodes
//   <!-- OPCODE-LIST -->               all opcodes, one row each
//   <!-- MODE-USERS zeropagex -->      instructions that have an addressing mode
//   <!-- MNEMONIC-INDEX -->            links to every documented instruction
// Other comments and pages without markers are copied unchanged.
#include "HelpTables.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// All of the tool's own failures use this type; main catches them as std::exception and prints
// their text.
struct TError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string ReadFile(const fs::path &Path) {
    // Binary mode copies the page byte for byte, line endings included.
    std::ifstream in(Path, std::ios::binary);
    if (!in) throw TError("cannot read " + Path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path &Path, const std::string &Text) {
    std::ofstream out(Path, std::ios::binary | std::ios::trunc);
    out << Text;
    // Closing before the check catches errors that only show up when the buffer is flushed.
    out.close();
    if (!out) throw TError("cannot write " + Path.string());
}

bool IsMarkerName(const std::string &Word) {
    return !Word.empty() && std::isupper(static_cast<unsigned char>(Word[0])) &&
           std::all_of(Word.begin(), Word.end(), [](char c) {
               return std::isupper(static_cast<unsigned char>(c)) ||
                      std::isdigit(static_cast<unsigned char>(c)) || c == '-';
           });
}

class TPageWriter {
public:
    explicit TPageWriter(const THelpTables &Tables) : FTables(Tables) {}

    std::string Process(const std::string &Page, const std::string &Text) {
        std::string out;
        size_t pos = 0;
        while (true) {
            const size_t open = Text.find("<!--", pos);
            if (open == std::string::npos) break;
            // The search starts after the four opening characters, so "<!-->" does not count as a
            // finished comment.
            const size_t close = Text.find("-->", open + 4);
            if (close == std::string::npos) Fail(Page, Text, open, "comment without end");
            // Only the first three words of the body are read; a third word is there only to
            // detect markers with too many arguments.
            std::istringstream words(Text.substr(open + 4, close - open - 4));
            std::string name, arg, extra;
            words >> name >> arg >> extra;
            // Text before the comment is copied as is; a marker is then replaced including its
            // "<!--" and "-->".
            out.append(Text, pos, open - pos);
            if (IsMarkerName(name)) {
                if (!extra.empty()) Fail(Page, Text, open, "marker with too many words");
                out += Expand(Page, Text, open, name, arg);
            } else {
                out.append(Text, open, close + 3 - open);
            }
            // Scanning resumes after the "-->", so generated HTML is never scanned again for
            // markers.
            pos = close + 3;
        }
        out.append(Text, pos, std::string::npos);
        return out;
    }

    // Every documented instruction needs its table once any page asks for one.
    void CheckComplete() const {
        // With no OPCODES marker seen, the check is skipped, so pages without instruction tables
        // can be built alone.
        if (FCovered.empty()) return;
        for (const std::string &m : DocumentedMnemonics())
            if (!FCovered.count(m)) throw TError("no OPCODES marker for " + m);
    }

private:
    [[noreturn]] static void Fail(const std::string &Page, const std::string &Text, size_t At,
                                  const std::string &What) {
        // The reported line is 1 plus the newlines before the comment's opening.
        const long line = 1 + std::count(Text.begin(), Text.begin() + long(At), '\n');
        throw TError(Page + ":" + std::to_string(line) + ": " + What);
    }

    std::string Expand(const std::string &Page, const std::string &Text, size_t At,
                       const std::string &Name, const std::string &Arg) {
        const bool wantsArg =
            Name == "OPCODES" || Name == "UNDOCUMENTED-OPCODES" || Name == "MODE-USERS";
        const bool noArg =
            Name == "OPCODE-MATRIX" || Name == "OPCODE-LIST" || Name == "MNEMONIC-INDEX";
        if (!wantsArg && !noArg) Fail(Page, Text, At, "unknown marker " + Name);
        // Fails both when an argument-taking marker has none and when an argument-free marker has
        // one.
        if (wantsArg == Arg.empty()) Fail(Page, Text, At, "wrong arguments for " + Name);
        std::string html;
        if (Name == "OPCODES") {
            html = FTables.OpcodeTable(Arg, true);
            // Recorded for CheckComplete; an unknown mnemonic still fails below because its table
            // comes back empty.
            FCovered.insert(Arg);
        } else if (Name == "UNDOCUMENTED-OPCODES") {
            html = FTables.OpcodeTable(Arg, false);
        } else if (Name == "MODE-USERS") {
            html = FTables.ModeUsers(Arg);
        } else if (Name == "OPCODE-MATRIX") {
            html = FTables.OpcodeMatrix();
        } else if (Name == "OPCODE-LIST") {
            html = FTables.OpcodeList();
        } else {
            html = FTables.MnemonicIndex();
        }
        // An empty result means the argument matched nothing, such as a mnemonic without opcodes
        // or an unknown bookmark.
        if (html.empty()) Fail(Page, Text, At, Name + " " + Arg + ": nothing to list");
        return html;
    }

    const THelpTables &FTables;
    std::set<std::string> FCovered;
};

int Run(int argc, char **argv) {
    fs::path outDir;
    std::vector<fs::path> pages;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A trailing "--out" with no value is taken as a page path; with several "--out" options,
        // the last one wins.
        if (a == "--out" && i + 1 < argc)
            outDir = argv[++i];
        else
            pages.emplace_back(a);
    }
    if (outDir.empty() || pages.empty()) {
        std::fprintf(stderr, "usage: vantrel-mkhelp6502 --out DIR PAGE.html...\n");
        return 2;
    }
    // Throws when a measurement contradicts the core's opcode table, before any page is read.
    const std::array<TOpcodeTiming, 256> timings = MeasureOpcodes();
    const THelpTables tables(timings);
    TPageWriter writer(tables);
    std::vector<std::pair<fs::path, std::string>> results;
    // Every page is processed before any is written, so an error leaves the output directory
    // untouched; output files keep only the input's file name.
    for (const fs::path &page : pages)
        results.emplace_back(outDir / page.filename(),
                             writer.Process(page.string(), ReadFile(page)));
    // OPCODES markers may be spread over several pages, so completeness can only be judged after
    // all pages are processed.
    writer.CheckComplete();
    fs::create_directories(outDir);
    for (const auto &[path, text] : results)
        WriteFile(path, text);
    return 0;
}

} // namespace

// Exit status: 0 on success, 1 on any error, 2 for bad usage.
int main(int argc, char **argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vantrel-mkhelp6502: %s\n", e.what());
        return 1;
    }
}
