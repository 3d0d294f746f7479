// The text box's model: layout, character steps, selection, undo, and the
// incremental re-layout checked against a layout from scratch.
// GBK bytes are written as hex escapes; "\xB0\xA1" is one two-byte character.
#include "text/fault_points.h"
#include "ui/text_box_model.h"
#include "tests/support/reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace yz::ui {
namespace {

const std::string kHan = "\xB0\xA1";   // a two-byte character, 2 px wide
const std::string kHan2 = "\xC4\xE3";

// Readable widths: a one-byte character is 1 px, a two-byte one 2 px,
// 'M' is 6 px (wider than the small boxes below), a lone lead byte 1 px;
// tab stops every 4 px.
int TestMeasure(void*, unsigned code) {
    if (code == 'M') return 6;
    if (code < 0x100) return 1;
    if ((code & 0xFF) == 0) return 1;
    return 2;
}
constexpr int kTab = 4;

TextBoxModel MakeModel(const std::string& text, int wrap, std::size_t blockLines = 256) {
    TextBoxModel m(blockLines);
    m.SetMeasure(TestMeasure, nullptr, kTab);
    m.SetWrapWidth(wrap);
    m.SetText(text);
    return m;
}

struct Layout {
    std::vector<std::string> lines;   // each line's bytes, its CR LF included
    std::string hard;                 // '1' for a line ending with CR LF
};

Layout LayoutOf(const TextBoxModel& m) {
    Layout out;
    for (std::size_t i = 0; i < m.LineCount(); ++i) {
        out.lines.push_back(m.Text().substr(m.LineStart(i), m.LineEnd(i) - m.LineStart(i)));
        out.hard += m.EndsWithBreak(i) ? '1' : '0';
    }
    return out;
}

struct LayoutCase {
    const char* name;
    std::string text;
    int wrap;
    std::vector<std::string> lines;
    std::string hard;
};

void CheckLayouts(const std::vector<LayoutCase>& cases) {
    for (const LayoutCase& c : cases) {
        const TextBoxModel m = MakeModel(c.text, c.wrap);
        const Layout got = LayoutOf(m);
        EXPECT_EQ(got.lines, c.lines) << c.name;
        EXPECT_EQ(got.hard, c.hard) << c.name;
    }
}

// --- Layout ---

TEST(TextBoxLayout, HardBreaksOnlyAtCrLfAtACharacterStart) {
    CheckLayouts({
        {"empty text", "", 100, {""}, "0"},
        {"one line", "ab", 100, {"ab"}, "0"},
        {"break", "a\r\nb", 100, {"a\r\n", "b"}, "10"},
        {"ends with break", "a\r\n", 100, {"a\r\n", ""}, "10"},
        {"only breaks", "\r\n\r\n", 100, {"\r\n", "\r\n", ""}, "110"},
        {"lone CR", "a\rb", 100, {"a\rb"}, "0"},
        {"lone LF", "a\nb", 100, {"a\nb"}, "0"},
        {"LF CR", "a\n\rb", 100, {"a\n\rb"}, "0"},
        {"CR before CR LF", "a\r\r\nb", 100, {"a\r\r\n", "b"}, "10"},
        {"lead byte takes CR", "\x81\r\nb", 100, {"\x81\r\nb"}, "0"},
        {"lead byte takes CR at end", "\x81\r\n", 100, {"\x81\r\n"}, "0"},
        {"two-byte char then break", "\x81\x81\r\n", 100, {"\x81\x81\r\n", ""}, "10"},
        {"lone lead byte at end", "a\xB0", 100, {"a\xB0"}, "0"},
    });
}

TEST(TextBoxLayout, WrapsAtBlanksAroundTwoByteCharsAndInsideLongWords) {
    CheckLayouts({
        {"after blanks", "ab cd ef", 4, {"ab ", "cd ", "ef"}, "000"},
        {"blank at the edge hangs", "ab cd ef", 5, {"ab cd ", "ef"}, "00"},
        {"run of blanks hangs", "ab     cd", 3, {"ab     ", "cd"}, "00"},
        {"hanging blanks keep the break", "abc   \r\nd", 3, {"abc   \r\n", "d"}, "10"},
        {"forced inside a long word", "abcdefghij", 4, {"abcd", "efgh", "ij"}, "000"},
        {"word too long after a blank", "a bcdefg", 4, {"a ", "bcde", "fg"}, "000"},
        {"one px per line", "ab", 1, {"a", "b"}, "00"},
        {"between two-byte chars", "ab" + kHan + kHan + "c", 5, {"ab" + kHan, kHan + "c"}, "00"},
        {"after a two-byte char", kHan + "abcd", 4, {kHan, "abcd"}, "00"},
        {"before a two-byte char", "ab" + kHan, 3, {"ab", kHan}, "00"},
        {"word then two-byte char", "abc" + kHan, 4, {"abc", kHan}, "00"},
        {"char wider than the box", "aMb", 4, {"a", "M", "b"}, "000"},
        {"wide char alone", "M", 4, {"M"}, "0"},
        {"two-byte char wider than box", kHan + kHan, 1, {kHan, kHan}, "00"},
        // a: 1, tab to 4, b c: 6, tab to 8 > 6 hangs.
        {"tabs reach the next stop", "a\tbc\td", 6, {"a\tbc\t", "d"}, "00"},
        {"tab fits exactly", "a\tb", 5, {"a\tb"}, "0"},
        {"wrap then hard break", "abcdef\r\ngh", 4, {"abcd", "ef\r\n", "gh"}, "010"},
        {"break exactly at the edge", "abcd\r\nef", 4, {"abcd\r\n", "ef"}, "10"},
        {"lone CR has a width", "ab\rcd", 3, {"ab\r", "cd"}, "00"},
    });
}

TEST(TextBoxLayout, SetWrapWidthAndSetMeasureLayOutAgain) {
    TextBoxModel m = MakeModel("ab cd", 100);
    EXPECT_EQ(m.LineCount(), 1u);
    m.SetWrapWidth(3);
    EXPECT_EQ(LayoutOf(m).lines, (std::vector<std::string>{"ab ", "cd"}));
    m.SetWrapWidth(0);   // clamped to 1 px
    EXPECT_EQ(m.WrapWidth(), 1);
    EXPECT_EQ(LayoutOf(m).lines, (std::vector<std::string>{"a", "b ", "c", "d"}));
    m.SetWrapWidth(6);
    m.SetMeasure([](void*, unsigned) { return 3; }, nullptr, kTab);
    EXPECT_EQ(LayoutOf(m).lines, (std::vector<std::string>{"ab ", "cd"}));
}

TEST(TextBoxLayout, LineOfPutsAWrapPointOnTheLowerLineUnlessAfterWrap) {
    // Lines: "abcd" | "efgh\r\n" | "xy"
    const TextBoxModel m = MakeModel("abcdefgh\r\nxy", 4);
    ASSERT_EQ(m.LineCount(), 3u);
    const struct {
        std::size_t offset;
        bool afterWrap;
        std::size_t line;
    } cases[] = {
        {0, false, 0}, {0, true, 0}, {3, true, 0},  {4, false, 1},  {4, true, 0},  // wrap point
        {8, false, 1}, {8, true, 1}, {10, false, 2}, {10, true, 2},                 // after CR LF: no wrap
        {12, false, 2}, {99, false, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.LineOf(c.offset, c.afterWrap), c.line) << c.offset << " afterWrap " << c.afterWrap;
    EXPECT_EQ(m.LineContentEnd(1), 8u);
    EXPECT_EQ(m.LineEnd(1), 10u);
    EXPECT_EQ(m.LineContentEnd(2), 12u);
}

TEST(TextBoxLayout, XOfAndOffsetAtX) {
    // Line 0: "a" tab "b" HAN "M" (x: 0 1 4 5 7 13); line 1 after the wrap.
    const std::string text = "a\tb" + kHan + "M\r\nz";
    const TextBoxModel m = MakeModel(text, 100);
    const struct {
        std::size_t offset;
        int x;
    } xs[] = {{0, 0}, {1, 1}, {2, 4}, {3, 5}, {5, 7}, {6, 13}, {7, 13}, {8, 13}};
    for (const auto& c : xs) EXPECT_EQ(m.XOf(0, c.offset), c.x) << c.offset;
    EXPECT_EQ(m.XOf(1, 9), 1);

    // The nearer edge of the character under x wins.
    const struct {
        int x;
        std::size_t offset;
    } hits[] = {{-5, 0}, {0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 5}, {9, 5}, {10, 6}, {13, 6}, {500, 6}};
    for (const auto& c : hits) EXPECT_EQ(m.OffsetAtX(0, c.x), c.offset) << "x " << c.x;
    EXPECT_EQ(m.OffsetAtX(1, 99), 9u);

    // On a wrapped line the columns count from the line's own start.
    const TextBoxModel w = MakeModel("abcdef", 4);
    EXPECT_EQ(w.XOf(1, 6), 2);
    EXPECT_EQ(w.OffsetAtX(1, 1), 5u);
    EXPECT_EQ(w.OffsetAtX(1, 0), 4u);
    // A tab's width depends on where it starts.
    EXPECT_EQ(m.Advance(1, 1), 3);
    EXPECT_EQ(m.Advance(1, 4), 4);
}

// --- Characters ---

TEST(TextBoxChars, NextAndPrevStepOverWholeCharactersAndCrLf) {
    // a | HAN | CR LF | CR | b | LF | lone lead; wrap 2 puts a soft break before "b".
    const std::string text = "a" + kHan + "\r\n\r" + "b\n\xB0";
    const std::vector<std::size_t> stops = {0, 1, 3, 5, 6, 7, 8, 9};
    for (int wrap : {100, 2, 1}) {
        const TextBoxModel m = MakeModel(text, wrap);
        for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
            EXPECT_EQ(m.NextChar(stops[i]), stops[i + 1]) << "wrap " << wrap << " from " << stops[i];
            EXPECT_EQ(m.PrevChar(stops[i + 1]), stops[i]) << "wrap " << wrap << " from " << stops[i + 1];
        }
        EXPECT_EQ(m.NextChar(9), 9u);
        EXPECT_EQ(m.NextChar(50), 9u);
        EXPECT_EQ(m.PrevChar(0), 0u);
        EXPECT_EQ(m.PrevChar(50), 8u);
        EXPECT_EQ(m.CharLength(1), 2u);
        EXPECT_EQ(m.CharLength(8), 1u);   // the lone lead byte
        EXPECT_EQ(m.CharLength(9), 0u);
    }
}

TEST(TextBoxChars, WordMoves) {
    // o0 n1 e2 _3 t4 w5 o6 TAB7 _8 t9 h10 r11 e12 e13 CR14 LF15 CR16 LF17 f18 o19 u20 r21 |22
    const TextBoxModel m = MakeModel("one two\t three\r\n\r\nfour", 100);
    const struct {
        std::size_t from, right, left;
    } cases[] = {
        {0, 4, 0},   {2, 4, 0},   {3, 4, 0},    {4, 9, 0},    {9, 14, 4},   {13, 14, 9}, {14, 16, 9},
        {15, 16, 9},  // between CR and LF: snaps to the CR
        {16, 18, 14}, {18, 22, 16}, {20, 22, 18}, {22, 22, 18},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m.WordRight(c.from), c.right) << "right from " << c.from;
        EXPECT_EQ(m.WordLeft(c.from), c.left) << "left from " << c.from;
    }
    // Two-byte characters belong to the word around them.
    const TextBoxModel h = MakeModel("ab" + kHan + kHan2 + " x", 100);
    EXPECT_EQ(h.WordRight(0), 7u);
    EXPECT_EQ(h.WordLeft(7), 0u);
    EXPECT_EQ(h.WordRight(3), 7u);   // inside HAN: snapped to its start
}

TEST(TextBoxChars, WordAtPicksTheWordOrBlankRunUnderTheOffset) {
    const TextBoxModel m = MakeModel("one two\t three\r\n\r\nfour", 100);
    const struct {
        std::size_t at, start, end;
    } cases[] = {
        {0, 0, 3},    {1, 0, 3},    {3, 3, 4},    {7, 7, 9},  {8, 7, 9},
        {14, 9, 14},   // at the end of a line: the word before the break
        {16, 16, 16},  // an empty line
        {17, 16, 16},  // between its CR and LF
        {22, 18, 22},  // the text's end: the last word
    };
    for (const auto& c : cases) {
        std::size_t s = 99, e = 99;
        m.WordAt(c.at, s, e);
        EXPECT_EQ(s, c.start) << "at " << c.at;
        EXPECT_EQ(e, c.end) << "at " << c.at;
    }
    std::size_t s = 99, e = 99;
    MakeModel("", 100).WordAt(0, s, e);
    EXPECT_EQ(s, 0u);
    EXPECT_EQ(e, 0u);
    MakeModel("ab\r\n", 100).WordAt(4, s, e);   // after a final break: nothing
    EXPECT_EQ(s, 4u);
    EXPECT_EQ(e, 4u);
    MakeModel("ab\r\n", 100).WordAt(100, s, e);   // past the end: the end, never outside
    EXPECT_EQ(s, 4u);
    EXPECT_EQ(e, 4u);
    MakeModel("x " + kHan + kHan2 + "y", 100).WordAt(4, s, e);
    EXPECT_EQ(s, 2u);
    EXPECT_EQ(e, 7u);
}

TEST(TextBoxChars, CharIndexCountsCrLfAsTwoAndATwoByteCharAsOne) {
    // a0 HAN1-2 CR3 LF4 b5 lone-lead6 |7
    const TextBoxModel m = MakeModel("a" + kHan + "\r\nb\xB0", 100);
    const std::size_t offsets[] = {0, 1, 3, 4, 5, 6, 7};
    const std::size_t indexes[] = {0, 1, 2, 3, 4, 5, 6};
    for (std::size_t i = 0; i < std::size(offsets); ++i) EXPECT_EQ(m.CharIndexOf(offsets[i]), indexes[i]) << offsets[i];
    EXPECT_EQ(m.CharCount(), 6u);
    EXPECT_EQ(m.CharIndexOf(100), 6u);
    // Index 3 lies between CR and LF: it comes back as the CR.
    const std::size_t back[] = {0, 1, 3, 3, 5, 6, 7, 7, 7};
    for (std::size_t i = 0; i < std::size(back); ++i) EXPECT_EQ(m.OffsetOfCharIndex(i), back[i]) << "index " << i;
}

// --- Selection ---

TEST(TextBoxSelection, SelectSnapsToCharacterStarts) {
    // a0 HAN1-2 CR3 LF4 b5 |6
    TextBoxModel m = MakeModel("a" + kHan + "\r\nb", 100);
    const struct {
        std::size_t anchor, caret, wantAnchor, wantCaret;
    } cases[] = {
        {2, 2, 1, 1},     // inside the two-byte char
        {4, 4, 3, 3},     // between CR and LF
        {100, 2, 6, 1},   // past the end
        {0, 6, 0, 6},
    };
    for (const auto& c : cases) {
        m.Select(c.anchor, c.caret);
        EXPECT_EQ(m.Anchor(), c.wantAnchor) << c.anchor;
        EXPECT_EQ(m.Caret(), c.wantCaret) << c.caret;
        EXPECT_EQ(m.SelectionStart(), std::min(c.wantAnchor, c.wantCaret));
        EXPECT_EQ(m.SelectionEnd(), std::max(c.wantAnchor, c.wantCaret));
    }
}

TEST(TextBoxSelection, AfterWrapHoldsOnlyAtASoftWrapPoint) {
    TextBoxModel m = MakeModel("abcdef\r\ngh", 4);   // "abcd" | "ef\r\n" | "gh"
    m.Select(4, 4, true);
    EXPECT_TRUE(m.CaretAfterWrap());
    EXPECT_EQ(m.CaretLine(), 0u);
    m.Select(4, 4, false);
    EXPECT_FALSE(m.CaretAfterWrap());
    EXPECT_EQ(m.CaretLine(), 1u);
    m.Select(8, 8, true);   // after a hard break
    EXPECT_FALSE(m.CaretAfterWrap());
    EXPECT_EQ(m.CaretLine(), 2u);
    m.Select(0, 2, true);
    EXPECT_FALSE(m.CaretAfterWrap());
    m.Select(4, 4, true);
    m.ReplaceSelection("x");
    EXPECT_FALSE(m.CaretAfterWrap());
}

// --- Editing and undo ---

void Type(TextBoxModel& m, const std::string& chars) {
    for (char c : chars) m.ReplaceSelection(std::string(1, c));
}
void Backspace(TextBoxModel& m) {
    if (!m.HasSelection()) m.Select(m.PrevChar(m.Caret()), m.Caret());
    m.ReplaceSelection("");
}
void Delete(TextBoxModel& m) {
    if (!m.HasSelection()) m.Select(m.NextChar(m.Caret()), m.Caret());
    m.ReplaceSelection("");
}
void ExpectSelection(const TextBoxModel& m, std::size_t start, std::size_t end) {
    EXPECT_EQ(m.SelectionStart(), start);
    EXPECT_EQ(m.SelectionEnd(), end);
}

TEST(TextBoxUndo, TypingMergesAndUndoAgainRedoes) {
    TextBoxModel m = MakeModel("xy", 100);
    m.Select(1, 1);
    Type(m, "abc");
    EXPECT_EQ(m.Text(), "xabcy");
    EXPECT_EQ(m.Caret(), 4u);
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(m.Text(), "xy");
    ExpectSelection(m, 1, 1);
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(m.Text(), "xabcy");
    ExpectSelection(m, 1, 4);   // the text put back is selected
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(m.Text(), "xy");
}

TEST(TextBoxUndo, TypingElsewhereStartsANewRecord) {
    TextBoxModel m = MakeModel("0123", 100);
    Type(m, "a");
    m.Select(3, 3);
    Type(m, "b");
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(m.Text(), "a0123");
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(m.Text(), "a01b23");
}

TEST(TextBoxUndo, BackspaceMergesLeftwardsAndDeleteRightwards) {
    TextBoxModel m = MakeModel("hello", 100);
    m.Select(5, 5);
    Backspace(m);
    Backspace(m);
    Backspace(m);
    EXPECT_EQ(m.Text(), "he");
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(m.Text(), "hello");
    ExpectSelection(m, 2, 5);
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(m.Text(), "he");
    ExpectSelection(m, 2, 2);

    m.SetText("hello");
    m.Select(1, 1);
    Delete(m);
    Delete(m);
    Delete(m);
    EXPECT_EQ(m.Text(), "ho");
    EXPECT_EQ(m.Caret(), 1u);
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(m.Text(), "hello");
    ExpectSelection(m, 1, 4);
}

TEST(TextBoxUndo, BackspaceOverCrLfAndTwoByteCharsRestoresThem) {
    TextBoxModel m = MakeModel("a" + kHan + "\r\nb", 100);
    m.Select(6, 6);
    for (int i = 0; i < 3; ++i) Backspace(m);
    EXPECT_EQ(m.Text(), "a");
    EXPECT_EQ(m.LineCount(), 1u);
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(m.Text(), "a" + kHan + "\r\nb");
    EXPECT_EQ(m.LineCount(), 2u);
    ExpectSelection(m, 1, 6);
}

TEST(TextBoxUndo, ReplacedSelectionComesBackSelected) {
    TextBoxModel m = MakeModel("hello world", 100);
    m.Select(11, 6);
    ASSERT_TRUE(m.ReplaceSelection("there"));
    Type(m, "!");   // typing on after the replacement belongs to it
    EXPECT_EQ(m.Text(), "hello there!");
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(m.Text(), "hello world");
    ExpectSelection(m, 6, 11);
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(m.Text(), "hello there!");
    ExpectSelection(m, 6, 12);
}

TEST(TextBoxUndo, BackspaceAfterTypingIsItsOwnStep) {
    TextBoxModel m = MakeModel("", 100);
    Type(m, "abc");
    Backspace(m);
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(m.Text(), "abc");
    ExpectSelection(m, 2, 3);
}

TEST(TextBoxUndo, NoUndoCasesAndNoOpEdits) {
    TextBoxModel m = MakeModel("abc", 100);
    EXPECT_FALSE(m.CanUndo());
    EXPECT_FALSE(m.Undo());
    m.Select(1, 1);
    EXPECT_FALSE(m.ReplaceSelection(""));   // nothing selected, nothing typed
    EXPECT_FALSE(m.CanUndo());
    Type(m, "x");
    EXPECT_TRUE(m.CanUndo());
    EXPECT_FALSE(m.ReplaceSelection(""));
    EXPECT_TRUE(m.CanUndo());   // a no-op keeps the record
    m.ReplaceSelection("y", false);
    EXPECT_FALSE(m.CanUndo());
    EXPECT_EQ(m.Text(), "axybc");
    Type(m, "z");
    m.SetText("new");
    EXPECT_FALSE(m.CanUndo());
    ExpectSelection(m, 0, 0);
    Type(m, "q");
    m.EmptyUndo();
    EXPECT_FALSE(m.Undo());
}

TEST(TextBoxEdit, LoneLeadByteAtTheEndPairsWithTypedText) {
    TextBoxModel m = MakeModel("x\xB0", 100);
    m.Select(2, 2);
    EXPECT_EQ(m.Caret(), 2u);
    ASSERT_TRUE(m.ReplaceSelection("a"));
    EXPECT_EQ(m.Text(), "x\xB0" "a");
    EXPECT_EQ(m.Caret(), 3u);
    EXPECT_EQ(m.CharCount(), 2u);
    EXPECT_EQ(m.NextChar(1), 3u);
    EXPECT_EQ(m.PrevChar(3), 1u);
    Type(m, "bc");
    EXPECT_EQ(m.Text(), "x\xB0" "abc");
    EXPECT_EQ(m.Caret(), 5u);

    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(m.Text(), "x\xB0");
    ExpectSelection(m, 2, 2);
    // Redo puts "abc" back; the selection must not start inside "\xB0" "a".
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(m.Text(), "x\xB0" "abc");
    const std::vector<bool> starts = reference::TextBoxCharStarts(m.Text());
    EXPECT_TRUE(starts[m.Anchor()]) << m.Anchor();
    EXPECT_TRUE(starts[m.Caret()]) << m.Caret();
    ExpectSelection(m, 1, 5);

    // A typed two-byte character after a lone lead leaves its own trail alone at the end.
    m.SetText("x\xB0");
    m.Select(2, 2);
    m.ReplaceSelection(kHan);
    EXPECT_EQ(m.Text(), "x\xB0\xB0\xA1");
    EXPECT_EQ(m.Caret(), 4u);
    EXPECT_EQ(m.CharCount(), 3u);
}

// --- Incremental layout against a layout from scratch ---

void ExpectSameAsFullLayout(const TextBoxModel& m, const std::string& what) {
    // One model reused: a new one would clear its width cache each time.
    static TextBoxModel fresh = MakeModel("", 100);
    fresh.SetWrapWidth(m.WrapWidth());
    fresh.SetText(m.Text());
    ASSERT_EQ(m.LineCount(), fresh.LineCount()) << what;
    for (std::size_t i = 0; i < m.LineCount(); ++i) {
        ASSERT_EQ(m.LineStart(i), fresh.LineStart(i)) << what << " line " << i;
        ASSERT_EQ(m.EndsWithBreak(i), fresh.EndsWithBreak(i)) << what << " line " << i;
    }
}

void ExpectSoundState(const TextBoxModel& m, const std::string& what) {
    const std::vector<bool> starts = reference::TextBoxCharStarts(m.Text());
    ASSERT_EQ(m.LineStart(0), 0u) << what;
    for (std::size_t i = 0; i < m.LineCount(); ++i) {
        ASSERT_TRUE(starts[m.LineStart(i)]) << what << " line " << i;
        if (i + 1 < m.LineCount()) {
            ASSERT_LT(m.LineStart(i), m.LineStart(i + 1)) << what << " line " << i;
        }
        if (m.EndsWithBreak(i)) {
            ASSERT_EQ(m.Text().substr(m.LineContentEnd(i), 2), "\r\n") << what << " line " << i;
        }
    }
    ASSERT_LE(m.LineStart(m.LineCount() - 1), m.Text().size()) << what;
    ASSERT_LE(m.Anchor(), m.Text().size()) << what;
    ASSERT_LE(m.Caret(), m.Text().size()) << what;
    ASSERT_TRUE(starts[m.Anchor()]) << what << " anchor " << m.Anchor();
    ASSERT_TRUE(starts[m.Caret()]) << what << " caret " << m.Caret();
}

// Edits found by the random test below, kept as they are.
TEST(TextBoxRelayout, EditAtTheStartOfALineCanChangeTheLineTwoAbove) {
    // "  \t " | "M\n" | "M\r\n" ...: the first line breaks early only because
    // the M two lines down does not fit after "M\n"; deleting that M lets
    // the first line run on to the CR LF.
    TextBoxModel m = MakeModel("  \t M\nM\r\n\r\n\t\r\n\r\t\r\n", 12);
    ASSERT_EQ(m.LineStart(2), 6u);
    m.Select(6, 16);
    m.ReplaceSelection("");
    EXPECT_EQ(LayoutOf(m).lines, (std::vector<std::string>{"  \t M\n\r\n", ""}));
    ExpectSameAsFullLayout(m, "delete");

    // The same through typing: a blank typed at the start of the third line
    // lets the first line take "c" and hang the blank.
    TextBoxModel t = MakeModel("ab cM", 4);   // "ab " | "c" | "M"
    ASSERT_EQ(t.LineCount(), 3u);
    t.Select(4, 4);
    t.ReplaceSelection(" ");
    EXPECT_EQ(LayoutOf(t).lines, (std::vector<std::string>{"ab c ", "M"}));
    ExpectSameAsFullLayout(t, "type");
}

// Pieces typed or pasted: whole characters only.
const std::vector<std::string>& Pieces() {
    static const std::vector<std::string> pieces = {
        "a",     "b",     " ",          "\t",         "\r\n",       "\r",          "\n",       kHan,
        kHan2,   "M",     "word ",      "ab cd",      "abcdefghij", "  \t ",       "x\r\ny",   kHan + kHan2 + kHan,
        "\r\n\r\n", "a" + kHan + " b", "\r\n" + kHan, " \r\n ",    "\n\r",       "lmnop qrs tu"};
    return pieces;
}

std::string Describe(const std::string& s) { return testing::PrintToString(s); }

// One random step; returns what it did, for the failure message.
std::string RandomEdit(TextBoxModel& m, std::mt19937& rng, bool allowWrapChange) {
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    const std::size_t n = m.Text().size();
    const std::size_t kind = pick(100);
    std::string what;
    if (kind < 40) {
        const std::size_t a = pick(n + 2), c = pick(5) == 0 ? pick(n + 2) : a;
        m.Select(a, c);
        const std::string& piece = Pieces()[pick(Pieces().size())];
        m.ReplaceSelection(piece);
        what = "select " + std::to_string(a) + "," + std::to_string(c) + " insert " + Describe(piece);
    } else if (kind < 55) {
        const std::size_t a = pick(n + 2), c = std::min(n, a + pick(12));
        m.Select(a, c);
        m.ReplaceSelection("");
        what = "delete " + std::to_string(a) + ".." + std::to_string(c);
    } else if (kind < 68) {
        // Keep typing where the caret is (merges the undo record).
        const std::string& piece = Pieces()[pick(8)];
        m.ReplaceSelection(piece);
        what = "type " + Describe(piece);
    } else if (kind < 76) {
        Backspace(m);
        what = "backspace";
    } else if (kind < 82) {
        Delete(m);
        what = "delete key";
    } else if (kind < 92) {
        m.Undo();
        what = "undo";
    } else if (kind < 95) {
        m.Select(n, n);
        m.ReplaceSelection("\xB0");   // a lone lead byte at the very end
        what = "append lone lead";
    } else if (allowWrapChange && kind < 97) {
        const int w = 1 + static_cast<int>(pick(12));
        m.SetWrapWidth(w);
        what = "wrap " + std::to_string(w);
    } else {
        m.ReplaceSelection(Pieces()[pick(Pieces().size())], false);
        what = "insert without undo";
    }
    return what;
}

TEST(TextBoxRelayout, MatchesFullLayoutAfterRandomEditsOnSmallTexts) {
    std::mt19937 rng(20261211);
    const std::string starts[] = {"", "ab cd ef", "abcdefgh\r\nij kl", "a" + kHan + kHan + " b\tc\r\n\r\nM",
                                  "\x81\r\n\r\n"};
    int edits = 0;
    for (int wrap : {1, 3, 4, 5, 7, 100}) {
        for (const std::string& text : starts) {
            TextBoxModel m = MakeModel(text, wrap);
            for (int step = 0; step < 150; ++step, ++edits) {
                const std::string before = m.Text();
                const std::string what = RandomEdit(m, rng, true);
                // Keep the texts small so many layouts are tried.
                const std::string ctx = "wrap " + std::to_string(m.WrapWidth()) + " text " + Describe(before) +
                                        " then " + what + " -> " + Describe(m.Text());
                ExpectSameAsFullLayout(m, ctx);
                ExpectSoundState(m, ctx);
                if (HasFatalFailure()) return;
                if (m.Text().size() > 80) m.SetText(m.Text().substr(0, 40));
            }
        }
    }
    EXPECT_GE(edits, 4000);
}

TEST(TextBoxRelayout, MatchesFullLayoutAfterRandomEditsOnALongText) {
    // About 20,000 lines, hard and soft, with two-byte characters and tabs.
    std::mt19937 rng(7);
    std::string text;
    for (int i = 0; i < 17000; ++i) {
        switch (rng() % 5) {
        case 0: text += "word" + std::to_string(i); break;
        case 1: text += kHan + kHan2 + "x"; break;
        case 2: text += "a b\tc defghijk"; break;
        case 3: text += ""; break;
        default: text += "lm " + kHan; break;
        }
        text += "\r\n";
    }
    TextBoxModel m = MakeModel(text, 9);
    ASSERT_GE(m.LineCount(), 20000u);
    for (int step = 0; step < 300; ++step) {
        const std::string what = RandomEdit(m, rng, false);
        ExpectSameAsFullLayout(m, "step " + std::to_string(step) + ": " + what);
        if (HasFatalFailure()) return;
    }
    ExpectSoundState(m, "long text");
}

// --- Character index ---

// Every offset's character index and every index's offset, against a walk
// from the start of the text.
void ExpectIndexMatchesWalk(const TextBoxModel& m, const std::string& what, std::size_t stride = 1) {
    const std::string& t = m.Text();
    const std::vector<bool> starts = reference::TextBoxCharStarts(t);
    std::vector<std::size_t> offsetOf;   // character index -> byte offset
    for (std::size_t p = 0; p < t.size(); ++p)
        if (starts[p]) offsetOf.push_back(p);
    const std::size_t count = offsetOf.size();
    ASSERT_EQ(m.CharCount(), count) << what;
    std::size_t before = 0;   // character starts below p
    for (std::size_t p = 0; p <= t.size() + 1; ++p) {
        if (p % stride == 0 || p >= t.size()) {
            ASSERT_EQ(m.CharIndexOf(p), std::min(before, count)) << what << " offset " << p;
        }
        if (p < t.size() && starts[p]) ++before;
    }
    for (std::size_t i = 0; i <= count + 1; ++i) {
        if (i % stride != 0 && i < count) continue;
        std::size_t p = i < count ? offsetOf[i] : t.size();
        // Between CR and LF stands the CR.
        if (p > 0 && p < t.size() && t[p] == '\n' && t[p - 1] == '\r' && starts[p - 1]) --p;
        ASSERT_EQ(m.OffsetOfCharIndex(i), p) << what << " index " << i;
    }
}

TEST(TextBoxCharIndex, MatchesAWalkAfterRandomEditsAndAppendsAcrossBlockEdges) {
    std::mt19937 rng(20261212);
    const std::string appends[] = {"abc\r\n", kHan + "x\r\n" + kHan2 + "\r\n", "\xB0", "\xA1" "def",
                                   "\n", "\r\n\r\n\r\n", "long line without a break " + kHan + kHan + kHan};
    for (std::size_t blockLines : {2, 3, 5, 256}) {
        TextBoxModel m = MakeModel("ab\r\ncd " + kHan + "\r\n", 5, blockLines);
        for (int step = 0; step < 400; ++step) {
            std::string what;
            if (rng() % 4 == 0) {
                const std::string& more = appends[rng() % std::size(appends)];
                m.Append(more);
                what = "append " + Describe(more);
            } else {
                what = RandomEdit(m, rng, true);
            }
            const std::string ctx = "blocks of " + std::to_string(blockLines) + ", step " + std::to_string(step) +
                                    ": " + what + " -> " + Describe(m.Text());
            ExpectSameAsFullLayout(m, ctx);
            ExpectSoundState(m, ctx);
            ExpectIndexMatchesWalk(m, ctx);
            if (HasFatalFailure()) return;
            if (m.Text().size() > 400) m.SetText(m.Text().substr(0, 100));
        }
    }
}

TEST(TextBoxCharIndex, MatchesAWalkOnALongTextEditedNearItsStart) {
    // Edits near the start move every block after them.
    std::mt19937 rng(11);
    std::string text;
    for (int i = 0; i < 6000; ++i) text += (i % 3 ? "line" + std::to_string(i) : kHan + kHan2 + "q") + "\r\n";
    TextBoxModel m = MakeModel(text, 7, 16);
    const std::string inserts[] = {"\r\n\r\n\r\n", kHan, "ab\r\n" + kHan + "\r\n" + kHan2, ""};
    for (int step = 0; step < 40; ++step) {
        const std::size_t a = rng() % 200, c = a + rng() % (step % 2 ? 3 : 90);
        m.Select(a, c);
        m.ReplaceSelection(inserts[rng() % std::size(inserts)]);
        ExpectIndexMatchesWalk(m, "step " + std::to_string(step), 97);
        if (HasFatalFailure()) return;
    }
    ExpectSameAsFullLayout(m, "long text");
}

// --- Append ---

TEST(TextBoxAppend, KeepsSelectionAndUndoAndLaysOutAsAWhole) {
    TextBoxModel m = MakeModel("ab cd", 4);
    m.Select(1, 1);
    Type(m, "x");   // "axb cd", caret 2, one undo record
    m.Select(3, 1);
    m.Append("ef\r\n" + kHan + kHan + kHan);
    EXPECT_EQ(m.Text(), "axb cdef\r\n" + kHan + kHan + kHan);
    EXPECT_EQ(m.Anchor(), 3u);
    EXPECT_EQ(m.Caret(), 1u);
    ExpectSameAsFullLayout(m, "append");
    ASSERT_TRUE(m.Undo());   // still undoes the typed "x", not the append
    EXPECT_EQ(m.Text(), "ab cdef\r\n" + kHan + kHan + kHan);

    // A lone lead byte at the end takes the first appended byte as its trail;
    // a caret that stood after it stays on a character start.
    TextBoxModel lead = MakeModel("x\xB0", 100);
    lead.Select(2, 2);
    lead.Append("\xA1y");
    EXPECT_EQ(lead.CharCount(), 3u);
    EXPECT_EQ(lead.Caret(), 1u);
    ExpectIndexMatchesWalk(lead, "lead");

    // Appending nothing changes nothing.
    lead.Append("");
    EXPECT_EQ(lead.Text(), "x\xB0\xA1y");
}

// --- Out of memory ---

// What a change must leave untouched when it fails.
void ExpectSameModel(const TextBoxModel& got, const TextBoxModel& want, const std::string& what) {
    ASSERT_EQ(got.Text(), want.Text()) << what;
    ASSERT_EQ(LayoutOf(got).lines, LayoutOf(want).lines) << what;
    ASSERT_EQ(LayoutOf(got).hard, LayoutOf(want).hard) << what;
    ASSERT_EQ(got.WrapWidth(), want.WrapWidth()) << what;
    ASSERT_EQ(got.Anchor(), want.Anchor()) << what;
    ASSERT_EQ(got.Caret(), want.Caret()) << what;
    ASSERT_EQ(got.CanUndo(), want.CanUndo()) << what;
    ASSERT_EQ(got.CharCount(), want.CharCount()) << what;
    // The undo record too: undoing both gives the same text.
    TextBoxModel a = got, b = want;
    a.Undo();
    b.Undo();
    ASSERT_EQ(a.Text(), b.Text()) << what;
}

TEST(TextBoxOutOfMemory, EveryChangeCompletesOrLeavesTheModelAsItWas) {
    struct Case {
        const char* name;
        void (*prepare)(TextBoxModel&);
        void (*change)(TextBoxModel&);
    };
    const Case cases[] = {
        {"paste over a selection", [](TextBoxModel& m) { m.Select(2, 9); },
         [](TextBoxModel& m) { m.ReplaceSelection("pasted\r\nlines " + kHan + "\r\n\r\nmore"); }},
        {"typing on", [](TextBoxModel& m) { Type(m, "q"); }, [](TextBoxModel& m) { Type(m, "r"); }},
        // The key selects the character, then removes it: the removal is what may fail.
        {"backspacing on", [](TextBoxModel& m) { m.Select(12, 12); Backspace(m); m.Select(m.PrevChar(m.Caret()), m.Caret()); },
         [](TextBoxModel& m) { m.ReplaceSelection(""); }},
        {"deleting on", [](TextBoxModel& m) { m.Select(5, 5); Delete(m); m.Select(m.NextChar(m.Caret()), m.Caret()); },
         [](TextBoxModel& m) { m.ReplaceSelection(""); }},
        {"undo", [](TextBoxModel& m) { m.Select(0, 30); m.ReplaceSelection("x"); },
         [](TextBoxModel& m) { m.Undo(); }},
        {"append", [](TextBoxModel& m) { m.Select(4, 8); },
         [](TextBoxModel& m) { m.Append("appended\r\n" + kHan + "\r\nand more"); }},
        {"whole text", [](TextBoxModel&) {}, [](TextBoxModel& m) { m.SetText("new\r\ntext " + kHan); }},
        {"room reserved", [](TextBoxModel&) {}, [](TextBoxModel& m) { m.Reserve(1 << 20, 5000); }},
        {"wrap width", [](TextBoxModel&) {}, [](TextBoxModel& m) { m.SetWrapWidth(3); }},
    };
    std::string text;
    for (int i = 0; i < 40; ++i) text += "word " + std::to_string(i) + kHan + "\r\n";
    for (const Case& c : cases) {
        TextBoxModel m = MakeModel(text, 9, 4);
        c.prepare(m);
        int failures = 0;
        for (int n = 0;; ++n) {
            const TextBoxModel before = m;
            ArmFault(FaultPoint::TextBoxGrowth, n);
            bool threw = false;
            try {
                c.change(m);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            DisarmFault(FaultPoint::TextBoxGrowth);
            if (!threw) break;
            ++failures;
            ExpectSameModel(m, before, std::string(c.name) + ", failure " + std::to_string(n));
            ExpectIndexMatchesWalk(m, c.name);
            if (HasFatalFailure()) return;
        }
        EXPECT_GT(failures, 0) << c.name;
        // And the change goes through once memory is there.
        ExpectSameAsFullLayout(m, c.name);
        ExpectIndexMatchesWalk(m, c.name);
    }
}

}  // namespace
}  // namespace yz::ui
