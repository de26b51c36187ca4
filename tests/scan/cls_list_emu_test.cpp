/*
 * Tests clsListEmu, a list of texts with one selection flag per position. It holds three kinds of
 * items: plain texts, lines that borrow bytes from a block adopted with AdoptBlock and referenced
 * with AddItemRef, and entries added with AddEntryRef that build their text from a borrowed key, a
 * line number padded to SetEntryWidth, and, after MarkEntrySortGroup, a padded group ordinal in
 * front. The sorts reorder texts by a Collation but leave flags at their positions. OwnTexts must
 * run before the lines that entries borrow from are cleared, and DropEntrySortKeys removes the
 * group prefix.
 */
#include "scan/cls_list_emu.h"
#include "scan/text_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace twinsift;

namespace {
// Reads every item through List, so each comparison sees the text as composed for that item's
// kind.
std::vector<std::string> texts(const clsListEmu& l) {
    std::vector<std::string> v;
    for (int i = 0; i < l.ListCount(); ++i) v.push_back(l.List(i));
    return v;
}
} // namespace

// Capacity starts at 0 and rises by 100 only when an add finds the list full: the 100th item still
// fits, and the 101st lifts it to 200.
TEST(ClsListEmu, GrowsItsCapacityInStepsOfAHundredKeepingTextsAndFlags) {
    clsListEmu l;
    EXPECT_EQ(l.ListCount(), 0);
    EXPECT_EQ(l.Capacity(), 0);
    for (int i = 0; i < 100; ++i) l.AddItem("item" + std::to_string(i));
    l.Selected(42, true);
    EXPECT_EQ(l.Capacity(), 100);
    l.AddItem("item100");
    EXPECT_EQ(l.Capacity(), 200);
    EXPECT_EQ(l.ListCount(), 101);
    EXPECT_EQ(l.List(0), "item0");
    EXPECT_EQ(l.List(100), "item100");
    EXPECT_TRUE(l.Selected(42));
    EXPECT_FALSE(l.Selected(41));
    // Flags of positions never set, including a newly added one, read false.
    EXPECT_FALSE(l.Selected(100));
    // RemoveItem shrinks the count only, while Clear also returns the capacity to 0.
    l.RemoveItem(0);
    EXPECT_EQ(l.Capacity(), 200) << "RemoveItem keeps the capacity";
    l.Clear();
    EXPECT_EQ(l.ListCount(), 0);
    EXPECT_EQ(l.Capacity(), 0);
}

TEST(ClsListEmu, FindIsExactAndReturnsTheFirstMatch) {
    clsListEmu l;
    // An empty list answers -1, the same as a text that is not found.
    EXPECT_EQ(l.Find("abc"), -1);
    l.AddItem("x");
    l.AddItem("abc");
    l.AddItem("abc");
    l.AddItem("");
    // Two items hold "abc", and the lower index wins. "ABC" misses because Find is case-sensitive.
    EXPECT_EQ(l.Find("abc"), 1);
    EXPECT_EQ(l.Find("ABC"), -1);
    EXPECT_EQ(l.Find(""), 3);
    // The four-byte text with an embedded NUL matches nothing, so lengths are compared whole and
    // not up to the NUL.
    EXPECT_EQ(l.Find(std::string("ab\0c", 4)), -1);
}

TEST(ClsListEmu, RemoveItemMovesLaterItemsDownWithTheirFlags) {
    clsListEmu l;
    for (auto s : {"a", "b", "c", "d"}) l.AddItem(s);
    // The flag set on "c" at index 2 travels with it to index 1, and index 2, now "d", reads
    // false.
    l.Selected(2, true);
    l.RemoveItem(1);
    EXPECT_EQ(texts(l), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_TRUE(l.Selected(1));
    EXPECT_FALSE(l.Selected(2));
}

TEST(ClsListEmu, ReplacingTextKeepsTheFlagAndHandlesLongerShorterAndSelfTexts) {
    clsListEmu l;
    l.AddItem("0005[0006]   hello");
    l.AddItem("second");
    l.Selected(0, true);
    // Cutting a prefix off the item's own text, as the scan's final step does.
    l.List(0, l.ListView(0).substr(4));
    EXPECT_EQ(l.List(0), "[0006]   hello");
    EXPECT_TRUE(l.Selected(0));
    // A 5000-byte replacement must not disturb the neighbouring item's text.
    l.List(1, std::string(5000, 'z'));
    EXPECT_EQ(l.List(1), std::string(5000, 'z'));
    EXPECT_EQ(l.List(0), "[0006]   hello");
}

TEST(ClsListEmu, ManyItemsSurviveArenaGrowth) {
    clsListEmu l;
    // Texts of 0 to 49 extra bytes each, 200,000 of them, so the storage behind the texts must
    // grow many times.
    for (int i = 0; i < 200000; ++i) l.AddItem(std::to_string(i) + std::string(i % 50, 'q'));
    // Every 997th item is checked after all adds, so early texts must survive later growth.
    for (int i = 0; i < 200000; i += 997) EXPECT_EQ(l.List(i), std::to_string(i) + std::string(i % 50, 'q'));
}

TEST(ClsListEmu, ShellSortIsCaseInsensitiveAndLeavesFlagsInPlace) {
    Collation coll(Codec::Utf8, "en_US");
    clsListEmu l;
    for (auto s : {"b", "A", "a", "C"}) l.AddItem(s);
    // The flag is set on "A" at index 1, and after sorting it stays at index 1 whatever text lands
    // there.
    l.Selected(1, true);
    l.ShellSort(coll);
    auto v = texts(l);
    ASSERT_EQ(v.size(), 4u);
    // "A" and "a" collate equal case-insensitively, so either order is accepted.
    EXPECT_TRUE((v[0] == "A" && v[1] == "a") || (v[0] == "a" && v[1] == "A"));
    EXPECT_EQ(v[2], "b");
    EXPECT_EQ(v[3], "C");
    EXPECT_FALSE(l.Selected(0));
    EXPECT_TRUE(l.Selected(1));

    // Descending order reverses the same collation, so "C" leads and "b" follows.
    l.ShellSort_Descending(coll);
    v = texts(l);
    EXPECT_EQ(v[0], "C");
    EXPECT_EQ(v[1], "b");
}

TEST(ClsListEmu, ShellSortMatchesAnOrdinarySortOnLargerLists) {
    Collation coll(Codec::Utf8, "en_US");
    clsListEmu l;
    std::vector<std::string> expect;
    unsigned x = 12345;
    for (int i = 0; i < 3000; ++i) {
        // A fixed linear congruential sequence gives the same 3000 keys on every run, with repeats
        // among them.
        x = x * 1103515245u + 12345u;
        std::string s = "k" + std::to_string((x >> 8) % 100000);
        l.AddItem(s);
        expect.push_back(s);
    }
    std::sort(expect.begin(), expect.end(), [&](auto& a, auto& b) { return coll.compare(a, b) < 0; });
    l.ShellSort(coll);
    // Items are compared by collation rather than by bytes, so texts that collate equal may sit in
    // either order.
    for (int i = 0; i < l.ListCount(); ++i) ASSERT_EQ(coll.compare(l.List(i), expect[i]), 0) << i;
}

TEST(ClsListEmu, SortingFewerThanTwoItemsDoesNothing) {
    Collation coll(Codec::Utf8, "en_US");
    clsListEmu l;
    // An empty list and a single item sort without failing and keep their text.
    l.ShellSort(coll);
    l.AddItem("only");
    l.ShellSort_Descending(coll);
    EXPECT_EQ(l.List(0), "only");
}

namespace {
// Two blocks of bytes loaded in bulk, as the source reader does, lines split at '\n'.
clsListEmu bulkLoaded(const std::vector<std::string>& files) {
    clsListEmu l;
    for (const std::string& f : files) {
        ByteBlock b(f.size());
        std::copy(f.begin(), f.end(), b.data());
        // AdoptBlock takes ownership of the bytes and returns where they now live, and AddItemRef
        // offsets must be taken from that base.
        const char* base = l.AdoptBlock(std::move(b));
        std::size_t start = 0;
        // The loop runs to i == size so that a last line without a '\n' is still added. For "b\nc"
        // it adds (0,1) and (2,1).
        for (std::size_t i = 0; i <= f.size(); ++i)
            if (i == f.size() || f[i] == '\n') {
                l.AddItemRef(base + start, static_cast<std::uint32_t>(i - start));
                start = i + 1;
            }
    }
    return l;
}
} // namespace

TEST(ClsListEmu, BulkLoadedLinesBehaveLikeAddedOnesThroughEveryChange) {
    clsListEmu l = bulkLoaded({"bom-first\nb\nc", "d\nee"});
    EXPECT_EQ(texts(l), (std::vector<std::string>{"bom-first", "b", "c", "d", "ee"}));
    // Five referenced lines take the same first step of 100 as added ones.
    EXPECT_EQ(l.Capacity(), 100);
    l.Selected(3, true);
    // Cutting a line down to a piece of itself (a byte-order mark) and
    // replacing it with a new text.
    l.List(0, l.ListView(0).substr(4));
    // A referenced line replaced by a longer text must stop reading the block.
    l.List(4, "a longer text than before");
    EXPECT_EQ(texts(l), (std::vector<std::string>{"first", "b", "c", "d", "a longer text than before"}));
    EXPECT_TRUE(l.Selected(3));
    EXPECT_FALSE(l.Selected(4));
    EXPECT_EQ(l.Find("d"), 3);
    // Removing index 1 moves "d" and its flag from 3 down to 2.
    l.RemoveItem(1);
    l.AddItem("z");
    EXPECT_EQ(texts(l), (std::vector<std::string>{"first", "c", "d", "a longer text than before", "z"}));
    EXPECT_TRUE(l.Selected(2));

    clsListEmu sorted = bulkLoaded({"Pear\napple\nfig"});
    sorted.Selected(0, true);
    // A Collation given no locale still orders apple, fig, Pear without regard to case.
    sorted.ShellSort(Collation(Codec::Utf8));
    EXPECT_EQ(texts(sorted), (std::vector<std::string>{"apple", "fig", "Pear"}));
    EXPECT_TRUE(sorted.Selected(0)) << "the flags stay where they are";
}

TEST(ClsListEmu, EntryItemsPutTheirTextTogetherFromTheBorrowedKey) {
    clsListEmu lines = bulkLoaded({"alpha\nbeta\nalpha"});
    clsListEmu dups;
    dups.SetEntryWidth(2);
    // Marks a group starting at index 0, so the following entries carry group ordinal 0, padded to
    // width 2 as "00".
    dups.MarkEntrySortGroup(0);
    // Passes the key's pointer and length and the line number 1, and the text "alpha" stays in the
    // lines list.
    dups.AddEntryRef(lines.ListView(0).data(), 5, 1);
    dups.AddEntryRef(lines.ListView(2).data(), 5, 3);
    dups.AddItem("plain text");
    EXPECT_EQ(texts(dups), (std::vector<std::string>{"00[01]   alpha", "00[03]   alpha", "plain text"}));
    EXPECT_EQ(dups.EntryLineNumber(1), 3);
    EXPECT_EQ(dups.EntryLineNumber(2), 0);
    // A plain item reports line number 0 and sort key -1.
    EXPECT_EQ(dups.EntrySortKey(1), 0);
    EXPECT_EQ(dups.EntrySortKey(2), -1);
    // A caller may hold one entry's text while it reads the next.
    const std::string_view first = dups.ListView(0);
    EXPECT_EQ(dups.ListView(1), "00[03]   alpha");
    EXPECT_EQ(first, "00[01]   alpha");

    // A block of them as lines, with the sort keys and without.
    std::string block = "x";
    // Appends items 0 to 2, each followed by '\n', after what the string already holds.
    dups.AppendLines(0, 3, block);
    EXPECT_EQ(block, "x00[01]   alpha\n00[03]   alpha\nplain text\n");
    // A null key of length 0 makes an entry with an empty key, shown as "[07]   ".
    dups.AddEntryRef(nullptr, 0, 7);
    dups.DropEntrySortKeys();
    block.clear();
    // After DropEntrySortKeys with no argument, no entry shows a prefix. Range 1 to 4 covers items
    // 1, 2 and 3.
    dups.AppendLines(1, 4, block);
    EXPECT_EQ(block, "[03]   alpha\nplain text\n[07]   \n");
    dups.RemoveItem(3);

    dups.Selected(1, true);
    // OwnTexts copies the borrowed keys into the list, which lets the source lines be cleared
    // next.
    dups.OwnTexts();
    lines.Clear(); // the keys now live in the entry list
    EXPECT_EQ(texts(dups), (std::vector<std::string>{"[01]   alpha", "[03]   alpha", "plain text"}));
    EXPECT_TRUE(dups.Selected(1));
    // Writing an entry's text turns it into a plain item, and its line number then reads 0.
    dups.List(0, "[01]   changed");
    EXPECT_EQ(dups.List(0), "[01]   changed");
    EXPECT_EQ(dups.EntryLineNumber(0), 0);
}

TEST(ClsListEmu, EntryNumbersArePaddedToTheWidthAndNeverCut) {
    // Every number of digits, at both of its edges, under every width.
    std::vector<std::uint32_t> numbers = {1, 0x7FFFFFFFu};
    // Collects 9, 10, 99, 100 up to 999999999 and 1000000000. The break stops power from being
    // multiplied past the range of uint32.
    for (std::uint32_t power = 10; power <= 1000000000u; power *= 10) {
        numbers.push_back(power - 1);
        numbers.push_back(power);
        if (power == 1000000000u) break;
    }
    for (std::int32_t width = 1; width <= 10; ++width) {
        clsListEmu dups;
        dups.SetEntryWidth(width);
        // No MarkEntrySortGroup here, so the expected lines carry no group prefix.
        for (const std::uint32_t n : numbers) dups.AddEntryRef("k", 1, static_cast<std::int32_t>(n));
        std::string block;
        dups.AppendLines(0, dups.ListCount(), block);
        std::string expected;
        for (const std::uint32_t n : numbers) {
            const std::string digits = std::to_string(n);
            // Zeros fill only up to the width. For width 3, 7 becomes "[007]" and 12345 stays
            // "[12345]".
            expected += "[" + std::string(static_cast<std::size_t>(std::max<std::int32_t>(width - static_cast<std::int32_t>(digits.size()), 0)), '0') +
                        digits + "]   k\n";
        }
        EXPECT_EQ(block, expected) << "width " << width;
    }
}

TEST(ClsListEmu, EntriesKeepTheirSortableTextWhenItemsMove) {
    clsListEmu lines = bulkLoaded({"b\na\nb\na"});
    clsListEmu dups;
    dups.SetEntryWidth(1);
    for (int group : {0, 1}) {
        // Each group starts at the current count: group 0 at 0 and group 1 at 2. The prefix shows
        // the ordinal 1, not the index.
        dups.MarkEntrySortGroup(dups.ListCount());
        for (int line : {group + 1, group + 3}) dups.AddEntryRef(lines.ListView(line - 1).data(), 1, line);
    }
    EXPECT_EQ(texts(dups), (std::vector<std::string>{"0[1]   b", "0[3]   b", "1[2]   a", "1[4]   a"}));
    // The remaining entries keep their group prefixes after a removal.
    dups.RemoveItem(0);
    EXPECT_EQ(texts(dups), (std::vector<std::string>{"0[3]   b", "1[2]   a", "1[4]   a"}));
    // The comparator reverses byte order of the composed texts, so "1[4]" comes before "1[2]",
    // which comes before "0[3]".
    dups.ShellSortWith([](std::string_view a, std::string_view b) { return b.compare(a); }, false);
    EXPECT_EQ(texts(dups), (std::vector<std::string>{"1[4]   a", "1[2]   a", "0[3]   b"}));

    // The display drops the keys of the entries it has finished with.
    clsListEmu shown;
    shown.SetEntryWidth(1);
    shown.MarkEntrySortGroup(0);
    shown.AddEntryRef(lines.ListView(0).data(), 1, 1);
    shown.AddEntryRef(lines.ListView(2).data(), 1, 3);
    // With a count of 1, only the first entry loses its prefix.
    shown.DropEntrySortKeys(1);
    EXPECT_EQ(texts(shown), (std::vector<std::string>{"[1]   b", "0[3]   b"}));
}

TEST(ClsListEmu, BulkLinesKeepTheirExactTextsWhateverSeparatesThem) {
    // Each case: the block, then the lines a reader cut from it (start, length).
    struct Case {
        std::string block;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> lines;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        // CR LF, a lone CR, an LF that belongs to the text before a CR, an
        // empty line, and a last line without an end.
        {"one\r\ntwo\n\r\r\nlast", {{0, 3}, {5, 4}, {10, 0}, {12, 4}}, {"one", "two\n", "", "last"}},
        // Pieces split at LF, the last one ended by a CR.
        {"a\nb\n\nc\r", {{0, 1}, {2, 1}, {4, 0}, {5, 1}}, {"a", "b", "", "c"}},
        // Lines the separator rule does not give: a CR the reader kept, bytes
        // skipped between lines.
        {"k\r\nnext\r\nz", {{0, 2}, {3, 4}, {9, 1}}, {"k\r", "next", "z"}},
        {"p--q\rr", {{0, 1}, {3, 1}, {5, 1}}, {"p", "q", "r"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        clsListEmu l;
        ByteBlock b(c.block.size());
        std::copy(c.block.begin(), c.block.end(), b.data());
        const char* base = l.AdoptBlock(std::move(b));
        for (const auto& [start, length] : c.lines) {
            l.AddItemRef(base + start, length);
            // Each line is checked right after it is added, before later references are made.
            EXPECT_EQ(l.List(l.ListCount() - 1), c.expected[static_cast<std::size_t>(l.ListCount() - 1)]);
        }
        EXPECT_EQ(texts(l), c.expected);
        l.Selected(1, true);
        l.Selected(2, true);
        // Clearing index 2 after setting it must leave index 1 set.
        l.Selected(2, false);
        EXPECT_TRUE(l.Selected(1));
        EXPECT_FALSE(l.Selected(0));
        EXPECT_FALSE(l.Selected(2));
        // Cuts: the first bytes of a block's first line, the first bytes of a
        // line in the middle (its neighbour must keep its end), the last bytes
        // of a line.
        l.List(0, l.ListView(0).substr(1));
        // The min keeps substr within range for an empty line such as the third one in the first
        // case, where substr(1) would throw.
        l.List(2, l.ListView(2).substr(std::min<std::size_t>(1, l.ListView(2).size())));
        l.List(1, l.ListView(1).substr(0, 1));
        std::vector<std::string> cut = c.expected;
        cut[0] = cut[0].substr(1);
        cut[2] = cut[2].substr(std::min<std::size_t>(1, cut[2].size()));
        cut[1] = cut[1].substr(0, 1);
        EXPECT_EQ(texts(l), cut);
        EXPECT_TRUE(l.Selected(1));
        EXPECT_FALSE(l.Selected(2));
    }
}

TEST(ClsListEmu, OwningTheKeysGivesBackTheLinesBehindAndKeepsEveryKey) {
    // 300,000 lines of about 76 bytes. Group k holds lines k and k + 150,000
    // (k < 100,000); then a group of two "abc" lines, and far behind it one of
    // two lines of three NUL bytes, which must not be taken for the bytes of
    // the "abc" lines once those are given back.
    constexpr int kLines = 300000;
    std::vector<std::string> lineTexts(kLines);
    // Each line is its index followed by 70 'x', so about 76 bytes each.
    for (int i = 0; i < kLines; ++i) lineTexts[static_cast<std::size_t>(i)] = std::to_string(i) + std::string(70, 'x');
    for (int k = 0; k < 100000; ++k) lineTexts[static_cast<std::size_t>(k + 150000)] = lineTexts[static_cast<std::size_t>(k)];
    lineTexts[100000] = lineTexts[100001] = "abc";
    lineTexts[290000] = lineTexts[290001] = std::string(3, '\0');
    std::string text;
    for (const std::string& t : lineTexts) text += t + "\n";
    text.pop_back();
    clsListEmu lines = bulkLoaded({text});
    ASSERT_EQ(lines.ListCount(), kLines);
    clsListEmu dups;
    dups.SetEntryWidth(6);
    std::vector<std::string> expected;
    auto group = [&](std::vector<int> members) {
        dups.MarkEntrySortGroup(dups.ListCount());
        for (int m : members) {
            const std::string_view key = lines.ListView(m);
            dups.AddEntryRef(key.data(), static_cast<std::uint32_t>(key.size()), m + 1);
            std::string n = std::to_string(m + 1);
            // The expected text uses the line number padded to 6 and the line's own text, with no
            // prefix, because keys are dropped before reading.
            expected.push_back("[" + std::string(6 - n.size(), '0') + n + "]   " + lineTexts[static_cast<std::size_t>(m)]);
        }
    };
    for (int k = 0; k < 100000; ++k) group({k, k + 150000});
    group({100000, 100001});
    group({290000, 290001});
    // Taken before OwnTexts so the block's first byte can be read once the lines have been given
    // back.
    const char* firstLine = lines.ListView(0).data();
    // Passing the lines list lets OwnTexts give back the lines' bytes as it copies the keys.
    dups.OwnTexts(&lines);
    dups.DropEntrySortKeys();
    const std::vector<std::string> got = texts(dups);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != expected[i]) FAIL() << "entry " << i << ": " << got[i] << " instead of " << expected[i];
#if defined(__linux__)
    // On Linux, the pages behind the given-back block read as zero.
    EXPECT_EQ(firstLine[0], '\0') << "the lines passed were given back";
#endif
    (void)firstLine;
}

TEST(ClsListEmu, AppendedTextsAreTheTextsEveryKindOfItemShows) {
    clsListEmu lines = bulkLoaded({"alpha\nbeta\nalpha"});
    clsListEmu dups;
    dups.SetEntryWidth(3);
    dups.AddItem("plain text");
    dups.MarkEntrySortGroup(1);
    dups.AddEntryRef(lines.ListView(0).data(), 5, 1);
    // 12345 has more digits than the width of 3 and appears whole, while the group ordinal is
    // padded to "000".
    dups.AddEntryRef(lines.ListView(2).data(), 5, 12345); // wider than the width
    dups.AddEntryRef(nullptr, 0, 7);
    auto check = [](const clsListEmu& l) {
        std::string all = "x", allLines = "x";
        for (int i = 0; i < l.ListCount(); ++i) {
            std::string appended = "x";
            // AppendText must add exactly what List returns, for plain items, referenced lines,
            // entries and the null-key entry.
            l.AppendText(i, appended);
            EXPECT_EQ(appended, "x" + l.List(i));
            all += l.List(i) + "\n";
        }
        // AppendLines over the whole list must equal every text joined with '\n' after each one.
        l.AppendLines(0, l.ListCount(), allLines);
        EXPECT_EQ(allLines, all);
    };
    check(lines);
    check(dups);
    EXPECT_EQ(dups.List(2), "000[12345]   alpha");
    dups.DropEntrySortKeys();
    check(dups);
    EXPECT_EQ(dups.List(2), "[12345]   alpha");
}
