/*
 * Generates the HTML fragments of the 6502 help pages from the opcode facts, the mode descriptions
 * and the per-opcode timings in FTimings. The fragments are a table per mnemonic, a 16 by 16
 * opcode matrix, a full opcode list, the documented users of an addressing mode and an index of
 * mnemonics. Every table goes through the same cycle and flag helpers, so timing reads the same
 * everywhere. Links point at bookmarks in the "instructions", "reference", "addressing" and
 * "registers" pages. Texts are inserted unescaped.
 */
#include "HelpTables.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

namespace {

std::string Hex2(int v) {
    char s[4];
    // Masking to 8 bits keeps the text to two digits, which with the terminator fits the four-byte
    // buffer. The matrix takes substr(1) of a value 0 to 15, so Hex2(10) "0A" gives "A".
    std::snprintf(s, sizeof s, "%02X", v & 0xFF);
    return s;
}

// Link("registers", "Z", "Z") gives <a href="registers.html#Z">Z</a>.
std::string Link(const std::string &Page, const std::string &Bookmark, const std::string &Text) {
    return "<a href=\"" + Page + ".html#" + Bookmark + "\">" + Text + "</a>";
}

std::string InstructionLink(const TOpcodeFact &f) {
    // Documented opcodes link to the "instructions" page and undocumented ones to "reference", in
    // both cases by mnemonic.
    return f.Documented ? Link("instructions", f.Mnemonic, f.Mnemonic)
                        : Link("reference", f.Mnemonic, f.Mnemonic);
}

std::string ModeLink(TAddressMode Mode) {
    const TModeInfo &m = ModeInfo(Mode);
    return Link("addressing", m.Bookmark, m.Name);
}

const char *const TableStart = "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\n";

const char *const PageCrossNote =
    "<p><small>+1: one cycle more when the indexed address lies in another page than the "
    "base address (see <a href=\"addressing.html#pagecross\">page crossing</a>).</small></p>\n";

} // namespace

std::string THelpTables::FlagNames(uint8_t Flags, bool Linked) {
    // Names go from bit 7 down; bits 0x20 and 0x10 have no entry and are never named. For example,
    // 0x83 gives "N Z C", and 0 or 0x30 gives "none".
    static const std::pair<uint8_t, const char *> order[] = {{0x80, "N"}, {0x40, "V"}, {0x08, "D"},
                                                             {0x04, "I"}, {0x02, "Z"}, {0x01, "C"}};
    std::string s;
    for (const auto &[bit, name] : order) {
        if (!(Flags & bit)) continue;
        if (!s.empty()) s += ' ';
        s += Linked ? Link("registers", name, name) : std::string(name);
    }
    return s.empty() ? "none" : s;
}

std::string THelpTables::CyclesText(const TOpcodeTiming &t) const {
    // A jamming opcode is reported before any cycle count is read.
    if (t.Jams) return "none: the processor stops";
    std::string s = std::to_string(t.Cycles);
    // With Cycles 2, BranchTaken 1 and BranchPageCross 1 this reads "2 (3 if taken, 4 if taken to
    // another page)". A load with Cycles 4 and PageCross 1 reads "4+1".
    if (t.BranchTaken)
        return s + " (" + std::to_string(t.Cycles + t.BranchTaken) + " if taken, " +
               std::to_string(t.Cycles + t.BranchTaken + t.BranchPageCross) +
               " if taken to another page)";
    if (t.PageCross) s += "+" + std::to_string(t.PageCross);
    return s;
}

std::string THelpTables::CyclesShort(const TOpcodeTiming &t) const {
    if (t.Jams) return "-";
    // The compact form gives a branch as a range: the same 2, 1, 1 reads "2-4".
    if (t.BranchTaken)
        return std::to_string(t.Cycles) + "-" +
               std::to_string(t.Cycles + t.BranchTaken + t.BranchPageCross);
    std::string s = std::to_string(t.Cycles);
    if (t.PageCross) s += "+" + std::to_string(t.PageCross);
    return s;
}

std::string THelpTables::BranchNote() const {
    // The first relative-mode opcode stands for all branches. With none, the text is empty and the
    // matrix note simply lacks this sentence.
    for (const TOpcodeFact &f : OpcodeFacts()) {
        if (f.Mode != TAddressMode::Relative) continue;
        const TOpcodeTiming &t = FTimings[f.Opcode];
        return "Branches take " + std::to_string(t.Cycles) + " cycles when they are not taken, " +
               std::to_string(t.Cycles + t.BranchTaken) + " when they are taken and " +
               std::to_string(t.Cycles + t.BranchTaken + t.BranchPageCross) +
               " when the target lies in another page.";
    }
    return {};
}

std::string THelpTables::OpcodeTable(const std::string &Mnemonic, bool Documented) const {
    std::vector<const TOpcodeFact *> opcodes;
    std::set<uint8_t> flags;
    bool pageCross = false;
    for (const TOpcodeFact &f : OpcodeFacts()) {
        if (f.Mnemonic != Mnemonic || f.Documented != Documented) continue;
        opcodes.push_back(&f);
        // The set holds the distinct flag bytes among the mnemonic's opcodes. It is non-empty
        // whenever an opcode was found, which the *flags.begin() below relies on.
        flags.insert(FTimings[f.Opcode].Flags);
        pageCross |= FTimings[f.Opcode].PageCross != 0;
    }
    if (opcodes.empty()) return {};
    // A stable sort keeps the OpcodeFacts order among opcodes of the same mode.
    std::stable_sort(opcodes.begin(), opcodes.end(),
                     [](const TOpcodeFact *a, const TOpcodeFact *b) { return a->Mode < b->Mode; });
    // Only when the modes disagree does each row carry its own flags.
    const bool flagsPerRow = flags.size() > 1;
    std::string html;
    // When every mode changes the same flags, they are stated once above the table instead of in a
    // column.
    if (!flagsPerRow)
        html += "<p><b>Flags changed:</b> " + FlagNames(*flags.begin(), true) + "</p>\n";
    html += TableStart;
    html += "<tr><th align=\"left\">Addressing mode</th><th align=\"left\">Assembler</th>"
            "<th>Opcode</th><th>Bytes</th><th align=\"left\">Cycles</th>";
    if (flagsPerRow) html += "<th align=\"left\">Flags changed</th>";
    html += "</tr>\n";
    for (const TOpcodeFact *f : opcodes) {
        const TOpcodeTiming &t = FTimings[f->Opcode];
        html += "<tr><td>" + ModeLink(f->Mode) + "</td><td><code>" + SourceSyntax(*f) +
                "</code></td><td align=\"center\">" + Hex2(f->Opcode) +
                "</td><td align=\"center\">" + std::to_string(t.Length) + "</td><td>" +
                CyclesText(t) + "</td>";
        if (flagsPerRow) html += "<td>" + FlagNames(t.Flags, true) + "</td>";
        html += "</tr>\n";
    }
    html += "</table>\n";
    // The page-crossing note appears only when at least one row shows a "+N" cycle.
    if (pageCross) html += PageCrossNote;
    return html;
}

std::string THelpTables::OpcodeMatrix() const {
    std::string html = "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n";
    html += "<tr><th></th>";
    // Column heads "-0" to "-F" and row heads "0-" to "F-" are the hex digits of col and row, and
    // each cell shows entry row*16+col of OpcodeFacts.
    for (int col = 0; col < 16; ++col)
        html += "<th>-" + Hex2(col).substr(1) + "</th>";
    html += "</tr>\n";
    for (int row = 0; row < 16; ++row) {
        html += "<tr><th>" + Hex2(row).substr(1) + "-</th>";
        for (int col = 0; col < 16; ++col) {
            const TOpcodeFact &f = OpcodeFacts()[row * 16 + col];
            const TOpcodeTiming &t = FTimings[f.Opcode];
            std::string cell = InstructionLink(f) + "<br>" + ModeInfo(f.Mode).Short + "<br>" +
                               std::to_string(t.Length) + "/" + CyclesShort(t);
            if (f.Documented)
                html += "<td align=\"center\">" + cell + "</td>";
            else
                html += "<td align=\"center\" bgcolor=\"#dddddd\"><i>" + cell + "</i></td>";
        }
        html += "</tr>\n";
    }
    html += "</table>\n";
    html += "<p><small>Each cell: mnemonic, addressing mode, bytes/cycles. Grey cells in italics "
            "are undocumented opcodes. +1: one cycle more when the indexed address lies in "
            "another page. " +
            BranchNote() + " A dash: the opcode stops the processor.</small></p>\n";
    return html;
}

std::string THelpTables::OpcodeList() const {
    std::string html = TableStart;
    html += "<tr><th>Opcode</th><th align=\"left\">Instruction</th><th align=\"left\">Mode</th>"
            "<th>Bytes</th><th align=\"left\">Cycles</th><th align=\"left\">Flags changed</th>"
            "<th align=\"left\">Status</th></tr>\n";
    // One row per OpcodeFacts entry in its own order, with flag names as plain text.
    for (const TOpcodeFact &f : OpcodeFacts()) {
        const TOpcodeTiming &t = FTimings[f.Opcode];
        html += "<tr><td align=\"center\">" + Hex2(f.Opcode) + "</td><td><code>" + SourceSyntax(f) +
                "</code></td><td>" + ModeInfo(f.Mode).Name + "</td><td align=\"center\">" +
                std::to_string(t.Length) + "</td><td>" + CyclesShort(t) + "</td><td>" +
                FlagNames(t.Flags, false) + "</td><td>" +
                (f.Documented ? "documented" : "<i>undocumented</i>") + "</td></tr>\n";
    }
    html += "</table>\n";
    return html;
}

std::string THelpTables::ModeUsers(const std::string &ModeBookmark) const {
    const TModeInfo *mode = ModeByBookmark(ModeBookmark);
    // An unknown bookmark gives empty text, not a "none" paragraph.
    if (!mode) return {};
    std::map<std::string, uint8_t> users;
    for (const TOpcodeFact &f : OpcodeFacts())
        if (f.Documented && f.Mode == mode->Mode) users.emplace(f.Mnemonic, f.Opcode);
    std::string html = "<p><b>Instructions with this mode:</b> ";
    bool first = true;
    for (const auto &[name, opcode] : users) {
        if (!first) html += ", ";
        html += Link("instructions", name, name);
        first = false;
    }
    if (users.empty()) html += "none";
    return html + "</p>\n";
}

std::string THelpTables::MnemonicIndex() const {
    const std::vector<std::string> names = DocumentedMnemonics();
    constexpr size_t perRow = 8;
    std::string html = TableStart;
    for (size_t i = 0; i < names.size(); i += perRow) {
        html += "<tr>";
        // The last row is padded with empty cells: 57 names give seven full rows and an eighth
        // with one link and seven empty cells.
        for (size_t j = i; j < i + perRow; ++j)
            html += "<td align=\"center\">" +
                    (j < names.size() ? Link("instructions", names[j], names[j]) : "") + "</td>";
        html += "</tr>\n";
    }
    return html + "</table>\n";
}
