/*
 * Tests a reader that counts and then loads the lines of one or more files into a document's line
 * list. Together the tests cover line splitting, byte order marks, the choice of codec and the
 * conversion of no-break spaces. The load helper always calls CountLines, then LoadLines, then
 * StripByteOrderMarks, in that order. Later tests drive the reader directly to check early
 * stopping, a file changed after counting and an unreadable path. Two standalone splitters are
 * checked against plain reference splitters, and ClassifyFile is checked by file ending.
 */
#include "scan/source_reader.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

using namespace twinsift;
using twinsift::test::TempDir;

namespace {

// Collects the outcome of one load run: the document, the count result and every text handed to
// the line callback.
struct Loaded {
    LoadedDocument doc;
    CountResult count;
    std::vector<std::string> seen; // what onLine was told
    // Copies the document's line list out by index, so tests can compare it with a vector literal.
    std::vector<std::string> lines() const {
        std::vector<std::string> v;
        for (int i = 0; i < doc.lstOriginal.ListCount(); ++i) v.push_back(doc.lstOriginal.List(i));
        return v;
    }
};

// If counting fails this returns at once, so lines() and seen both stay empty; convertNbsp
// overrides the default setting.
Loaded load(const std::vector<std::string>& paths, bool convertNbsp = true) {
    Loaded r;
    SettingsValues s = SettingsValues::Defaults();
    s.bConvertNBSPToSpace = convertNbsp;
    r.doc.resetFiles(paths);
    SourceReader reader(r.doc, s);
    r.count = reader.CountLines();
    if (!r.count.ok) return r;
    // Always returns true, so loading is never asked to stop.
    reader.LoadLines([&](std::string_view t) {
        r.seen.emplace_back(t);
        return true;
    });
    // Marks are stripped only after loading, which is why seen still holds a mark that lines() no
    // longer has.
    reader.StripByteOrderMarks();
    return r;
}

using Lines = std::vector<std::string>;

} // namespace

// In "x\r\na\nb" the CR LF ends "x", but the lone LF stays inside "a\nb"; because the file has CR
// breaks, it is not flagged Unix.
TEST(SourceReader, EndsLinesAtCrOrCrLfButNotAtALoneLf) {
    TempDir d;
    auto r = load({d.write("a.txt", "x\r\na\nb")});
    EXPECT_EQ(r.lines(), (Lines{"x", "a\nb"}));
    EXPECT_FALSE(r.doc.bSourceUnix[0]);

    r = load({d.write("b.txt", "a\r\nb\r\n")});
    EXPECT_EQ(r.lines(), (Lines{"a", "b"})) << "a final terminator adds no empty line";

    r = load({d.write("c.txt", "a\r\n\r\n")});
    EXPECT_EQ(r.lines(), (Lines{"a", ""}));

    r = load({d.write("d.txt", "\r\n")});
    EXPECT_EQ(r.lines(), (Lines{""}));

    r = load({d.write("e.txt", "old\rmac\rlines")});
    EXPECT_EQ(r.lines(), (Lines{"old", "mac", "lines"}));

    // Three CR-ended lines give a count total of 3, even though one of them holds an LF.
    r = load({d.write("f.txt", "one\r\ntwo\nstill two\r\nthree")});
    EXPECT_EQ(r.lines(), (Lines{"one", "two\nstill two", "three"})) << "several CR lines are never split at LF";
    EXPECT_EQ(r.count.total, 3);
}

// A file with no CR is split at each LF and flagged Unix, and its per-file line count records the
// pieces.
TEST(SourceReader, SplitsASingleLineFileAtLf) {
    TempDir d;
    auto r = load({d.write("u.txt", "a\nb\nc")});
    EXPECT_EQ(r.lines(), (Lines{"a", "b", "c"}));
    EXPECT_TRUE(r.doc.bSourceUnix[0]);
    EXPECT_EQ(r.doc.lSourceLineCount[0], 3);

    r = load({d.write("u2.txt", "a\nb\nc\n")});
    EXPECT_EQ(r.lines(), (Lines{"a", "b", "c"}));
    EXPECT_TRUE(r.doc.bSourceUnix[0]);

    // A single LF at the very end does not trigger the LF split, and the file is not flagged Unix.
    r = load({d.write("one.txt", "a\n")});
    EXPECT_EQ(r.lines(), (Lines{"a\n"})) << "one LF at the end keeps the text as read";
    EXPECT_FALSE(r.doc.bSourceUnix[0]);

    r = load({d.write("blank.txt", "a\n\nb\n")});
    EXPECT_EQ(r.lines(), (Lines{"a", "", "b"}));

    // Here the LF split and the Unix flag still apply even though the last break is CR LF.
    r = load({d.write("crlfend.txt", "a\nb\r\n")});
    EXPECT_EQ(r.lines(), (Lines{"a", "b"}));
    EXPECT_TRUE(r.doc.bSourceUnix[0]);
}

TEST(SourceReader, SplitsLinesAlikeOnEitherSideOfEveryWindowEdge) {
    // The line splitters find their line ends a window of bytes at a time;
    // what they give must not depend on where the windows fall. Each is
    // checked against the plain rule, on random texts a few windows long,
    // runs of separators included (more than four in a 64-byte block).
    auto textLines = [](const std::string& t) {
        std::vector<std::string> v;
        std::size_t pos = 0;
        while (pos < t.size()) {
            const std::size_t cr = t.find('\r', pos);
            if (cr == std::string::npos) {
                v.push_back(t.substr(pos));
                break;
            }
            v.push_back(t.substr(pos, cr - pos));
            pos = cr + 1 < t.size() && t[cr + 1] == '\n' ? cr + 2 : cr + 1;
        }
        return v;
    };
    // Cuts at each LF with no special case, so "a\n\nb" gives {"a", "", "b"}.
    auto lfPieces = [](const std::string& t) {
        std::vector<std::string> v;
        std::size_t pos = 0;
        while (pos < t.size()) {
            const std::size_t lf = t.find('\n', pos);
            if (lf == std::string::npos) {
                v.push_back(t.substr(pos));
                break;
            }
            v.push_back(t.substr(pos, lf - pos));
            pos = lf + 1;
        }
        return v;
    };
    // The 70-CR run covers more than one 64-byte block of separators, and the 3000-q run gives
    // windows that hold no separator at all.
    const std::string pieces[] = {"a", "xyz", "\r", "\n", "\r\n", "\n\r", std::string(70, '\r'), std::string(3000, 'q')};
    // A fixed seed makes every round repeatable; next is a linear congruential step that drops the
    // low 8 bits.
    std::uint32_t seed = 4321;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 60; ++round) {
        std::string text;
        // Rounds 0 to 5 use lengths kOffsetWindow-3 through kOffsetWindow+2, so the text ends just
        // before, on and just after a window edge; later rounds use random lengths below three
        // windows.
        const std::size_t want = round < 6 ? kOffsetWindow - 3 + static_cast<std::size_t>(round) : next() % (3 * kOffsetWindow);
        while (text.size() < want) text += pieces[next() % std::size(pieces)];
        // Truncating can split a CR LF pair and leave a lone CR as the last byte.
        if (round < 6) text.resize(want);
        std::vector<std::string> got;
        auto collect = [&](const char* p, std::size_t n) { got.emplace_back(p, n); };
        forEachTextLine(text.data(), text.size(), collect);
        ASSERT_EQ(got, textLines(text)) << "round " << round;
        got.clear();
        forEachLfPiece(text.data(), text.size(), collect);
        ASSERT_EQ(got, lfPieces(text)) << "round " << round;
    }
}

TEST(SourceReader, RemovesAndRecordsByteOrderMarks) {
    TempDir d;
    auto r = load({d.write("u8.txt", "\xEF\xBB\xBF" "abc\r\ndef")});
    EXPECT_EQ(r.lines(), (Lines{"abc", "def"}));
    EXPECT_TRUE(r.doc.bBomFound);
    EXPECT_FALSE(r.doc.bSourceMultibyte[0]);
    EXPECT_EQ(r.seen[0], "\xEF\xBB\xBF" "abc") << "the load pass sees the mark; it is removed afterwards";

    // The UTF-16 LE mark is removed but the NUL bytes stay; the file is flagged multibyte and the
    // codec becomes Windows1252.
    r = load({d.write("u16.txt", std::string("\xFF\xFEh\0i\0", 6))});
    EXPECT_EQ(r.lines(), (Lines{std::string("h\0i\0", 4)}));
    EXPECT_TRUE(r.doc.bSourceMultibyte[0]);
    EXPECT_EQ(r.doc.codec, Codec::Windows1252);

    // The four-byte big-endian UTF-32 mark is removed whole.
    r = load({d.write("u32be.txt", std::string("\0\0\xFE\xFFx", 5))});
    EXPECT_EQ(r.lines(), (Lines{"x"}));
    EXPECT_TRUE(r.doc.bSourceMultibyte[0]);

    r = load({d.write("none.txt", "plain")});
    EXPECT_FALSE(r.doc.bBomFound);
}

// The multibyte flag is kept per file, while bBomFound covers the whole document.
TEST(SourceReader, MarksOnlyTheFileThatHasAMark) {
    TempDir d;
    auto r = load({d.write("a.txt", "a\r\nb"), d.write("b.txt", "\xFE\xFFq\r\nz")});
    EXPECT_EQ(r.lines(), (Lines{"a", "b", "q", "z"}));
    EXPECT_FALSE(r.doc.bSourceMultibyte[0]);
    EXPECT_TRUE(r.doc.bSourceMultibyte[1]);
    EXPECT_TRUE(r.doc.bBomFound);
}

// With the Utf8 codec only the pair C2 A0 becomes a space; the A0 that trails C3 inside U+00E0 is
// left alone.
TEST(SourceReader, ConvertsNoBreakSpacesByTheDocumentCodec) {
    TempDir d;
    auto r = load({d.write("u.txt", "a\xC2\xA0" "b\r\nvoil\xC3\xA0")});
    EXPECT_EQ(r.doc.codec, Codec::Utf8);
    EXPECT_EQ(r.lines(), (Lines{"a b", "voil\xC3\xA0"})) << "the A0 inside U+00E0 is not a no-break space";

    r = load({d.write("w.txt", "a\xA0" "b\r\ncaf\xE9")});
    EXPECT_EQ(r.doc.codec, Codec::Windows1252);
    EXPECT_EQ(r.lines(), (Lines{"a b", "caf\xE9"}));

    r = load({d.write("off.txt", "a\xC2\xA0" "b")}, false);
    EXPECT_EQ(r.lines(), (Lines{"a\xC2\xA0" "b"}));
}

// A single file that is not valid UTF-8 makes the whole document Windows1252.
TEST(SourceReader, ChoosesUtf8OnlyWhenEveryFileIsValidUtf8) {
    TempDir d;
    auto r = load({d.write("a.txt", "caf\xC3\xA9"), d.write("b.txt", "plain")});
    EXPECT_EQ(r.doc.codec, Codec::Utf8);
    r = load({d.write("c.txt", "caf\xC3\xA9"), d.write("d.txt", "caf\xE9")});
    EXPECT_EQ(r.doc.codec, Codec::Windows1252);
}

TEST(SourceReader, CountsAndChecksBigFilesAcrossTheirReadingChunks) {
    // Files of several reading chunks (4 MiB), which another thread counts
    // and checks behind the reader: a three-byte character across the first
    // chunk's end, and a broken byte in the middle or as the very last one.
    constexpr std::size_t kRecords = 1400000;
    // Records are 7 bytes long after a 6-byte prefix, so record 599185 starts at 6 + 599185*7 =
    // 4194301 and its lead byte E4 sits at 4194303, which is 4 MiB - 1.
    std::string text(6, 'x'); // puts the lead of a record's character at 4 MiB - 1
    text.reserve(6 + kRecords * 7 + 1);
    for (std::size_t i = 0; i < kRecords; ++i) text += "ab\xE4\xB8\xAD\r\n";
    ASSERT_EQ(static_cast<unsigned char>(text[(std::size_t{4} << 20) - 1]), 0xE4);
    TempDir d;
    auto r = load({d.write("valid.txt", text)});
    ASSERT_TRUE(r.count.ok);
    EXPECT_EQ(r.count.total, static_cast<std::int64_t>(kRecords));
    EXPECT_EQ(r.doc.codec, Codec::Utf8);
    EXPECT_EQ(r.doc.lstOriginal.List(599185), "ab\xE4\xB8\xAD"); // the line across the chunks

    std::string broken = text;
    // Replacing a non-break byte with FF leaves the line count unchanged but breaks UTF-8
    // validity.
    broken[(std::size_t{6} << 20) + 3] = '\xFF';
    r = load({d.write("middle.txt", broken)});
    EXPECT_EQ(r.count.total, static_cast<std::int64_t>(kRecords));
    EXPECT_EQ(r.doc.codec, Codec::Windows1252);

    // A trailing lone C3 adds one unterminated line and is invalid as the last byte.
    r = load({d.write("last.txt", text + "\xC3")});
    EXPECT_EQ(r.count.total, static_cast<std::int64_t>(kRecords) + 1);
    EXPECT_EQ(r.doc.codec, Codec::Windows1252);
}

TEST(SourceReader, PlacesEachFileInTheLineList) {
    TempDir d;
    // The second file has no CR, so it is split at LF; lSourceFirstLine gives each file's start in
    // the combined list, here 0 and 3.
    auto r = load({d.write("3.txt", "1\r\n2\r\n3\r\n"), d.write("5.txt", "a\nb\nc\nd\ne")});
    EXPECT_EQ(r.count.total, 8);
    EXPECT_EQ(r.doc.lSourceFirstLine, (std::vector<std::int32_t>{0, 3}));
    EXPECT_EQ(r.doc.lSourceLineCount, (std::vector<std::int32_t>{3, 5}));
    EXPECT_EQ(r.lines(), (Lines{"1", "2", "3", "a", "b", "c", "d", "e"}));
    // There is no mark to strip here, so the callback saw exactly the stored lines.
    EXPECT_EQ(r.seen, r.lines());
}

TEST(SourceReader, StopsWhenTheDriverSaysSo) {
    TempDir d;
    LoadedDocument doc;
    SettingsValues s = SettingsValues::Defaults();
    doc.resetFiles({d.write("a.txt", "1\r\n2\r\n3\r\n4")});
    SourceReader reader(doc, s);
    ASSERT_TRUE(reader.CountLines().ok);
    int calls = 0;
    // The callback returns true on call 1 and false on call 2; LoadLines then returns false, and
    // the line it was offered on the stopping call is still stored.
    EXPECT_FALSE(reader.LoadLines([&](std::string_view) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(doc.lstOriginal.ListCount(), 2);
}

TEST(SourceReader, KeepsItsOwnCopyWhenTheFileChangesAfterCounting) {
    TempDir d;
    const auto path = d.write("a.txt", "1\r\n2\r\n3");
    LoadedDocument doc;
    SettingsValues s = SettingsValues::Defaults();
    doc.resetFiles({path});
    SourceReader reader(doc, s);
    ASSERT_EQ(reader.CountLines().total, 3);
    // Loading still yields the three lines counted earlier, so the content read while counting is
    // the one that gets split.
    d.write("a.txt", ""); // truncated by another program
    reader.LoadLines([](std::string_view) { return true; });
    ASSERT_EQ(doc.lstOriginal.ListCount(), 3);
    EXPECT_EQ(doc.lstOriginal.List(2), "3");
}

TEST(SourceReader, ReportsAFileThatCannotBeRead) {
    LoadedDocument doc;
    SettingsValues s = SettingsValues::Defaults();
    // Opening this path fails, so CountLines reports not ok with a fixed message.
    doc.resetFiles({"/nonexistent/twinsift/none.txt"});
    SourceReader reader(doc, s);
    const auto c = reader.CountLines();
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.error, "Error: Can't Open File...");
}

// The ending is compared without regard to case, and only the last ending counts; a bare "xls"
// with no dot, or an empty name, is Text.
TEST(ClassifyFile, DecidesByTheLowerCasedEnding) {
    EXPECT_EQ(ClassifyFile("REPORT.DOCX"), SourceKind::Word);
    EXPECT_EQ(ClassifyFile("notes.doc.txt"), SourceKind::Text);
    EXPECT_EQ(ClassifyFile("a.rtf"), SourceKind::Word);
    EXPECT_EQ(ClassifyFile("a.odt"), SourceKind::Word);
    EXPECT_EQ(ClassifyFile("b.XLSB"), SourceKind::Excel);
    EXPECT_EQ(ClassifyFile("b.ods"), SourceKind::Excel);
    EXPECT_EQ(ClassifyFile("xls"), SourceKind::Text);
    EXPECT_EQ(ClassifyFile(""), SourceKind::Text);
}
