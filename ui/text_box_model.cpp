/*
 * Implements the byte text, its wrapped line starts with their CR LF flags, and the block index of
 * two-byte characters, and keeps all three consistent through every edit. ReplaceSelection and
 * Undo go through Splice; Splice and Append change the bytes and then call Relayout, which lays
 * out again only from up to two lines before the change until a new line start matches a shifted
 * old one, then patches starts_, hard_ and blocks_ in place. SetText, SetMeasure and SetWrapWidth
 * call LayoutAll instead. Layout gets its memory before it changes any member, and each caller
 * restores what it changed earlier when a later step throws.
 */
#include "ui/text_box_model.h"

#include <algorithm>
#include <new>

#include "text/fault_points.h"

namespace yz::ui {
namespace {

// Marks that WrapLine has met no break opportunity yet on the current line.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Blanks are where lines may wrap and where word moves stop; CR and LF are not blanks.
bool IsBlank(unsigned char b) { return b == ' ' || b == '\t'; }

// Room for n elements, grown by half again when it must grow: a box that
// appends batch after batch must not copy its line starts every time.
template <class V>
void MakeRoom(V& v, std::size_t n) {
    // Example: capacity 100 and n = 101 reserve 150, n = 200 reserves 200; nothing happens while n
    // already fits.
    if (n > v.capacity()) v.reserve(std::max(n, v.capacity() + v.capacity() / 2));
}

// Replaces v[first, last) by src in place; the room must be there already,
// so nothing here can fail.
template <class V, class Src>
void ReplaceRange(V& v, std::size_t first, std::size_t last, const Src& src) {
    // Example: size 10, replacing [3, 5) by 4 elements gives 12; the tail [5, 10) moves back to
    // [7, 12) before src fills [3, 7). Shrinking moves the tail forward before cutting the end, so
    // no element is overwritten early.
    const std::size_t oldSize = v.size(), newSize = oldSize - (last - first) + src.size();
    const auto at = [&v](std::size_t i) { return v.begin() + static_cast<std::ptrdiff_t>(i); };
    if (newSize > oldSize) {
        v.resize(newSize);
        std::move_backward(at(last), at(oldSize), at(newSize));
    } else if (newSize < oldSize) {
        std::move(at(last), at(oldSize), at(first + src.size()));
        v.resize(newSize);
    }
    std::copy(src.begin(), src.end(), at(first));
}

}  // namespace

// Starts as an empty text of one line at offset 0 with one index block, what LayoutAll builds for
// no text; blockLines is kept at 2 or more, and the width cache has one slot per 16-bit code.
TextBoxModel::TextBoxModel(std::size_t blockLines)
    : starts_{0}, hard_{0}, blocks_{{0, 0}}, blockLines_(std::max<std::size_t>(2, blockLines)), widths_(65536, -1) {}

void TextBoxModel::Grow() {
    // Called before each step that may allocate, so an armed test failure strikes while the model
    // can still be put back as it was.
    if (FaultDue(FaultPoint::TextBoxGrowth)) throw std::bad_alloc();
}

// --- Layout parameters ---

void TextBoxModel::SetMeasure(Measure measure, void* context, int tabWidth, int wrapWidth) {
    const Measure oldMeasure = measure_;
    void* const oldContext = measureContext_;
    const int oldTab = tabWidth_;
    const int oldWrap = wrapWidth_;
    measure_ = measure;
    measureContext_ = context;
    tabWidth_ = std::max(1, tabWidth);
    if (wrapWidth > 0) wrapWidth_ = wrapWidth;
    // Cached widths belong to the old measure, so all are forgotten before the new layout asks for
    // them.
    std::fill(widths_.begin(), widths_.end(), static_cast<std::int16_t>(-1));
    try {
        LayoutAll();
    } catch (...) {
        measure_ = oldMeasure;
        measureContext_ = oldContext;
        tabWidth_ = oldTab;
        wrapWidth_ = oldWrap;
        // Cleared again on failure: widths the failed layout stored came from the new measure and
        // would be wrong for the old one.
        std::fill(widths_.begin(), widths_.end(), static_cast<std::int16_t>(-1));
        throw;
    }
}

void TextBoxModel::SetWrapWidth(int pixels) {
    pixels = std::max(1, pixels);
    // An unchanged width returns early, sparing a full layout of a possibly huge text.
    if (pixels == wrapWidth_) return;
    const int old = wrapWidth_;
    wrapWidth_ = pixels;
    try {
        LayoutAll();
    } catch (...) {
        wrapWidth_ = old;
        throw;
    }
}

// --- Characters ---

std::size_t TextBoxModel::CharLength(std::size_t offset) const {
    if (offset >= text_.size()) return 0;
    // A lead byte that is the text's last byte has no trail and counts as a one-byte character.
    if (IsLead(static_cast<unsigned char>(text_[offset])) && offset + 1 < text_.size()) return 2;
    return 1;
}

int TextBoxModel::CachedWidth(unsigned code) const {
    std::int16_t& w = widths_[code & 0xFFFF];
    if (w < 0) {
        int measured = measure_ ? measure_(measureContext_, code) : (code < 0x100 ? 8 : 16);
        // Clamped to 0..4096 so the value fits the int16 slot and never equals -1, the mark of a
        // code not asked yet. Without a measure, one-byte codes take 8 pixels and others 16.
        w = static_cast<std::int16_t>(std::clamp(measured, 0, 4096));
    }
    return w;
}

int TextBoxModel::Advance(std::size_t offset, int x) const {
    const auto b = static_cast<unsigned char>(text_[offset]);
    // A tab reaches the next multiple of tabWidth_: with 32 at x = 40 it is 32 - 8 = 24 pixels
    // wide, ending at 64.
    if (b == '\t') return tabWidth_ - x % tabWidth_;
    if (!IsLead(b)) return CachedWidth(b);
    const unsigned trail = offset + 1 < text_.size() ? static_cast<unsigned char>(text_[offset + 1]) : 0;
    return CachedWidth((static_cast<unsigned>(b) << 8) | trail);
}

std::size_t TextBoxModel::NextChar(std::size_t offset) const {
    if (offset >= text_.size()) return text_.size();
    // A CR not followed by LF is an ordinary one-byte character.
    if (text_[offset] == '\r' && offset + 1 < text_.size() && text_[offset + 1] == '\n') return offset + 2;
    return offset + CharLength(offset);
}

std::size_t TextBoxModel::PrevChar(std::size_t offset) const {
    offset = std::min(offset, text_.size());
    if (offset == 0) return 0;
    // Scans forward from a line start because a GBK trail byte can have a lead byte's value, so
    // the bytes before an offset do not show where the previous character begins.
    std::size_t line = LineOf(offset);
    if (starts_[line] == offset) {
        if (hard_[line - 1]) return offset - 2;
        --line;
    }
    std::size_t p = starts_[line], last = p;
    while (p < offset) {
        last = p;
        p = NextChar(p);
    }
    return last;
}

std::size_t TextBoxModel::Snap(std::size_t offset) const {
    // An offset inside a two-byte character or between CR and LF moves back to its start: with a
    // two-byte character at 10, offset 11 gives NextChar(10) = 12 > 11 and returns 10.
    if (offset >= text_.size()) return text_.size();
    std::size_t p = starts_[LineOf(offset)];
    for (;;) {
        const std::size_t next = NextChar(p);
        if (next > offset) return p;
        p = next;
    }
}

std::size_t TextBoxModel::WordLeft(std::size_t offset) const {
    std::size_t p = Snap(offset);
    if (p == 0) return 0;
    std::size_t q = PrevChar(p);
    // Just after a line break, one move left lands before the CR LF and goes no further.
    if (text_[q] == '\r' && q + 1 < text_.size() && text_[q + 1] == '\n') return q;
    // Steps back over blanks, then over the word before them, stopping after a blank or a CR LF.
    while (p > 0 && IsBlank(static_cast<unsigned char>(text_[q]))) {
        p = q;
        if (p == 0) return 0;
        q = PrevChar(p);
    }
    while (p > 0) {
        q = PrevChar(p);
        const auto b = static_cast<unsigned char>(text_[q]);
        if (IsBlank(b) || (b == '\r' && NextChar(q) == q + 2)) break;
        p = q;
    }
    return p;
}

std::size_t TextBoxModel::WordRight(std::size_t offset) const {
    std::size_t p = Snap(offset);
    const std::size_t n = text_.size();
    if (p >= n) return n;
    // On a CR LF one move right only crosses the break; otherwise it passes the rest of the word,
    // then the blanks after it, stopping before any CR LF. Example: in "ab  cd" from 0 it stops at
    // 4.
    if (NextChar(p) == p + 2 && text_[p] == '\r') return p + 2;
    while (p < n && !IsBlank(static_cast<unsigned char>(text_[p])) && !(text_[p] == '\r' && NextChar(p) == p + 2))
        p = NextChar(p);
    while (p < n && IsBlank(static_cast<unsigned char>(text_[p]))) p = NextChar(p);
    return p;
}

void TextBoxModel::WordAt(std::size_t offset, std::size_t& start, std::size_t& end) const {
    std::size_t p = Snap(offset);
    const std::size_t n = text_.size();
    auto isBreak = [&](std::size_t q) { return text_[q] == '\r' && NextChar(q) == q + 2; };
    // At the text's end or on a CR LF the character before is taken instead, unless none precedes
    // on that line (an empty text, a line that is only CR LF, or the end right after CR LF): then
    // the range is empty.
    if (p >= n || isBreak(p)) {
        if (p == 0 || (p < n && p == starts_[LineOf(p)] && p > 0 && isBreak(PrevChar(p)))) {
            start = end = p;
            return;
        }
        const std::size_t at = p;
        p = PrevChar(p);
        if (isBreak(p)) {
            start = end = at;
            return;
        }
    }
    // The word is a run of characters as blank as the one at p, never crossing a CR LF; end is
    // exclusive.
    const bool blank = IsBlank(static_cast<unsigned char>(text_[p]));
    auto same = [&](std::size_t q) {
        return !isBreak(q) && IsBlank(static_cast<unsigned char>(text_[q])) == blank;
    };
    start = p;
    while (start > 0) {
        const std::size_t q = PrevChar(start);
        if (!same(q)) break;
        start = q;
    }
    end = p;
    while (end < n && same(end)) end = NextChar(end);
}

std::size_t TextBoxModel::CharIndexOf(std::size_t offset) const {
    offset = std::min(offset, text_.size());
    const std::size_t block = BlockOfLine(LineOf(offset));
    // Starts at the nearest block: BlockCharStart is the bytes before the block minus its two-byte
    // characters, so 100 bytes holding 30 of them are 70 characters, and the walk covers at most
    // one block.
    std::size_t p = starts_[blocks_[block].line], index = BlockCharStart(block);
    while (p < offset) {
        p += IsLead(static_cast<unsigned char>(text_[p])) ? 2 : 1;
        ++index;
    }
    return index;
}

std::size_t TextBoxModel::OffsetOfCharIndex(std::size_t index) const {
    // The last block that starts at or before the index.
    std::size_t lo = 1, hi = blocks_.size();
    // Finds the first block from 1 on that starts after index; block 0 starts at character 0, so
    // lo - 1 is never negative.
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (BlockCharStart(mid) <= index) lo = mid + 1;
        else hi = mid;
    }
    const std::size_t block = lo - 1;
    std::size_t p = starts_[blocks_[block].line];
    const std::size_t n = text_.size();
    // Stopping at the text's end clamps large indices; Snap moves an index between CR and LF back
    // to the CR.
    for (std::size_t i = BlockCharStart(block); i < index && p < n; ++i) p += CharLength(p);
    return Snap(p);
}

// --- Character index ---

std::size_t TextBoxModel::DoublesIn(std::size_t from, std::size_t to) const {
    const std::size_t n = text_.size();
    std::size_t doubles = 0;
    for (std::size_t p = from; p < to;) {
        // A lead byte with nothing after it counts as one byte, as in CharLength; from must be a
        // character start.
        if (IsLead(static_cast<unsigned char>(text_[p])) && p + 1 < n) {
            ++doubles;
            p += 2;
        } else {
            ++p;
        }
    }
    return doubles;
}

// Example with blockLines_ 256: 1000 lines give (1000 + 128) / 256 = 4 blocks, the last holding
// 232; 383 lines give one block, 384 give two of 256 and 128.
std::size_t TextBoxModel::BlockCount(std::size_t lines) const {
    // Blocks of blockLines_, the last one between half and one and a half.
    return std::max<std::size_t>(1, (lines + blockLines_ / 2) / blockLines_);
}

std::size_t TextBoxModel::IndexLines(std::size_t first, std::size_t end, std::size_t doubles,
                                     std::vector<Block>& out) const {
    // The last block runs to end and takes the remainder. It reads starts_, which must already
    // hold the lines being indexed.
    const std::size_t count = BlockCount(end - first);
    for (std::size_t b = 0; b < count; ++b) {
        const std::size_t line = first + b * blockLines_;
        const std::size_t next = b + 1 < count ? line + blockLines_ : end;
        out.push_back({static_cast<std::uint32_t>(line), static_cast<std::uint32_t>(doubles)});
        doubles += DoublesIn(starts_[line], next < starts_.size() ? starts_[next] : text_.size());
    }
    return doubles;
}

std::size_t TextBoxModel::BlockOfLine(std::size_t line) const {
    const auto it = std::upper_bound(blocks_.begin(), blocks_.end(), line,
                                     [](std::size_t l, const Block& b) { return l < b.line; });
    return static_cast<std::size_t>(it - blocks_.begin()) - 1;
}

// --- Lines ---

std::size_t TextBoxModel::LineEnd(std::size_t line) const {
    return line + 1 < starts_.size() ? starts_[line + 1] : text_.size();
}

std::size_t TextBoxModel::LineContentEnd(std::size_t line) const {
    return LineEnd(line) - (hard_[line] ? 2 : 0);
}

std::size_t TextBoxModel::LineOf(std::size_t offset, bool afterWrap) const {
    auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
    std::size_t line = static_cast<std::size_t>(it - starts_.begin()) - 1;
    if (afterWrap && line > 0 && IsAfterWrap(line - 1, offset)) --line;
    return line;
}

int TextBoxModel::XOf(std::size_t line, std::size_t offset) const {
    const std::size_t end = std::min(offset, LineContentEnd(line));
    int x = 0;
    // Walks from the line's start because a tab's width depends on x.
    for (std::size_t p = starts_[line]; p < end; p += CharLength(p)) x += Advance(p, x);
    return x;
}

std::size_t TextBoxModel::OffsetAtX(std::size_t line, int x) const {
    const std::size_t end = LineContentEnd(line);
    int cx = 0;
    for (std::size_t p = starts_[line]; p < end; p += CharLength(p)) {
        const int w = Advance(p, cx);
        // A point left of a character's middle (rounded up) falls before it: at cx = 10 with width
        // 7, x = 13 returns this character and x = 14 moves on.
        if (x < cx + (w + 1) / 2) return p;
        cx += w;
    }
    return end;
}

std::size_t TextBoxModel::WrapLine(std::size_t start, bool& hard) {
    const std::size_t n = text_.size();
    std::size_t p = start, lastBreak = kNone;
    int x = 0;
    hard = false;
    while (p < n) {
        if (text_[p] == '\r' && p + 1 < n && text_[p + 1] == '\n') {
            hard = true;
            return p + 2;
        }
        const std::size_t len = CharLength(p);
        const int w = Advance(p, x);
        // p > start keeps a first character wider than wrapWidth_ on the line, so each line takes
        // at least one character and layout always advances.
        if (x + w > wrapWidth_ && p > start) {
            if (IsBlank(static_cast<unsigned char>(text_[p]))) {
                // Blanks hang past the edge at the end of the line.
                while (p < n && IsBlank(static_cast<unsigned char>(text_[p]))) ++p;
                // A CR LF right after the hanging blanks ends this same line, so no empty line
                // appears between them.
                if (p + 1 < n && text_[p] == '\r' && text_[p + 1] == '\n') {
                    hard = true;
                    return p + 2;
                }
                return p;
            }
            // Example with 8-pixel characters and wrapWidth_ 40: in "ab cdef" the e does not fit
            // at x = 40, and the line ends after the blank, at offset 3.
            return lastBreak != kNone ? lastBreak : p;
        }
        // A two-byte character may both start and end a line, so break points fall before and
        // after it.
        if (len == 2 && p > start) lastBreak = p;
        x += w;
        p += len;
        if (len == 2 || IsBlank(static_cast<unsigned char>(text_[p - 1]))) lastBreak = p;
    }
    return n;
}

void TextBoxModel::LayoutAll() {
    // Laid out beside the old layout, which stays if memory runs out.
    Grow();
    std::vector<std::uint32_t> starts;
    std::vector<std::uint8_t> hard;
    std::size_t p = 0;
    for (;;) {
        starts.push_back(static_cast<std::uint32_t>(p));
        bool h = false;
        const std::size_t q = WrapLine(p, h);
        hard.push_back(h);
        // A text ending in CR LF goes round once more and gets a final empty line at its end.
        if (!h && q >= text_.size()) break;
        p = q;
    }
    Grow();
    std::vector<Block> blocks;
    // Reserved for exactly the blocks IndexLines appends, so nothing allocates after the swaps.
    blocks.reserve(BlockCount(starts.size()));
    starts_.swap(starts);
    hard_.swap(hard);
    IndexLines(0, starts_.size(), 0, blocks);
    blocks_.swap(blocks);
}

void TextBoxModel::Relayout(std::size_t from, std::size_t oldTo, std::size_t newTo) {
    // The line before the change may take up the start of the changed line,
    // and the line before that may end where it does only because the first
    // character of the changed line did not fit after it.
    std::size_t first = LineOf(from);
    // Only wrapped line ends are crossed: a line after CR LF starts where it did whatever follows.
    for (int back = 0; back < 2 && first > 0 && !hard_[first - 1]; ++back) --first;
    const long long delta = static_cast<long long>(newTo) - static_cast<long long>(oldTo);
    const std::size_t oldCount = starts_.size();
    Grow();
    std::vector<std::uint32_t> lines;
    std::vector<std::uint8_t> hard;
    std::size_t p = starts_[first], j = first + 1;
    for (;;) {
        lines.push_back(static_cast<std::uint32_t>(p));
        bool h = false;
        const std::size_t q = WrapLine(p, h);
        hard.push_back(h);
        if (!h && q >= text_.size()) {
            j = oldCount;   // laid out to the end
            break;
        }
        p = q;
        if (p < newTo) continue;
        // Past the change, a line that starts where an old line started
        // (shifted) lays out as it did: the rest stays.
        while (j < oldCount && (starts_[j] < oldTo || static_cast<long long>(starts_[j]) + delta < static_cast<long long>(p)))
            ++j;
        if (j < oldCount && static_cast<long long>(starts_[j]) + delta == static_cast<long long>(p)) break;
    }
    const std::size_t replaced = j - first;
    const std::size_t newCount = oldCount - replaced + lines.size();
    const long long lineDelta = static_cast<long long>(lines.size()) - static_cast<long long>(replaced);

    // The blocks of the character index that hold relaid lines are indexed
    // again; the ones after them only move.
    const std::size_t kb = BlockOfLine(first);
    // Blocks kb to ke - 1 hold replaced lines and are rebuilt over [regionStart, regionEnd) in new
    // line numbers; regionEnd is block ke's first line moved by lineDelta, or the new line count.
    std::size_t ke = kb + 1;
    while (ke < blocks_.size() && blocks_[ke].line < j) ++ke;
    const std::size_t regionStart = blocks_[kb].line;
    const std::size_t regionEnd =
        static_cast<std::size_t>(static_cast<long long>(ke < blocks_.size() ? blocks_[ke].line : oldCount) + lineDelta);
    // All memory is obtained here, before any member changes; ReplaceRange relies on this room.
    Grow();
    std::vector<Block> fresh;
    fresh.reserve(BlockCount(regionEnd - regionStart));
    MakeRoom(starts_, newCount);
    MakeRoom(hard_, newCount);
    MakeRoom(blocks_, blocks_.size() - (ke - kb) + fresh.capacity());

    // Nothing below allocates: the change cannot stop half-way.
    ReplaceRange(starts_, first, j, lines);
    ReplaceRange(hard_, first, j, hard);
    if (delta != 0)
        for (std::size_t k = first + lines.size(); k < starts_.size(); ++k)
            starts_[k] = static_cast<std::uint32_t>(static_cast<long long>(starts_[k]) + delta);
    // Read before blocks_ changes: the two-byte count before block ke in the old text.
    const std::uint32_t oldEndDoubles = ke < blocks_.size() ? blocks_[ke].doubles : 0;
    // Must follow the line replacement and shift above; the region's first block keeps its count,
    // as nothing before it changed.
    const auto endDoubles = static_cast<std::uint32_t>(IndexLines(regionStart, regionEnd, blocks_[kb].doubles, fresh));
    for (std::size_t k = ke; k < blocks_.size(); ++k) {
        blocks_[k].line = static_cast<std::uint32_t>(static_cast<long long>(blocks_[k].line) + lineDelta);
        // The uint32 subtraction wraps, so a fall in the count still adds correctly modulo 2^32.
        blocks_[k].doubles += endDoubles - oldEndDoubles;
    }
    // Last, because the loop above still addresses later blocks at their old positions.
    ReplaceRange(blocks_, kb, ke, fresh);
}

// --- Text ---

void TextBoxModel::SetText(std::string text) {
    // The old text stays in the parameter and comes back if layout fails; selection and undo reset
    // only after success.
    text_.swap(text);
    try {
        LayoutAll();
    } catch (...) {
        text_.swap(text);
        throw;
    }
    anchor_ = caret_ = 0;
    afterWrap_ = false;
    undo_ = {};
}

void TextBoxModel::Splice(std::size_t from, std::size_t to, std::string_view insert, std::string_view removed) {
    Grow();
    text_.replace(from, to - from, insert);
    try {
        Relayout(from, to, from + insert.size());
    } catch (...) {
        // Back to the old bytes: they fit in the capacity the text had.
        text_.replace(from, insert.size(), removed);
        throw;
    }
}

bool TextBoxModel::ReplaceSelection(std::string_view insert, bool canUndo) {
    const std::size_t s = SelectionStart(), e = SelectionEnd();
    if (s == e && insert.empty()) return false;
    Grow();
    // Copied first; it feeds both the undo record and Splice's way back.
    std::string removed = text_.substr(s, e - s);
    // The undo record's memory is found before the text changes.
    enum { kForgetUndo, kTypingOn, kBackspacingOn, kDeletingOn, kNew } step = kNew;
    std::string backspaced;
    // Typing right after the inserted bytes extends them; a deletion ending at the position of a
    // removal-only record puts its bytes in front; one starting there puts them behind; anything
    // else starts a new record. Example: "ab" typed at 5 leaves inserted 2; typing at 7 makes it
    // 3.
    if (!canUndo) {
        step = kForgetUndo;
    } else if (undo_.valid && removed.empty() && s == undo_.position + undo_.inserted) {
        step = kTypingOn;
    } else if (undo_.valid && insert.empty() && undo_.inserted == 0 && e == undo_.position) {
        // Example: record at 10 with removed "x"; backspacing [9, 10) gives removed "wx" at
        // position 9.
        step = kBackspacingOn;
        Grow();
        backspaced.reserve(removed.size() + undo_.removed.size());
        backspaced.append(removed).append(undo_.removed);
    } else if (undo_.valid && insert.empty() && undo_.inserted == 0 && s == undo_.position) {
        step = kDeletingOn;
        Grow();
        // Reserved now so the += below cannot fail after the text has changed.
        undo_.removed.reserve(undo_.removed.size() + removed.size());
    }
    Splice(s, e, insert, removed);
    switch (step) {
    case kForgetUndo:
        undo_ = {};
        break;
    case kTypingOn:
        undo_.inserted += insert.size();
        break;
    case kBackspacingOn:
        undo_.removed = std::move(backspaced);
        undo_.position = s;
        break;
    case kDeletingOn:
        undo_.removed += removed;
        break;
    case kNew:
        undo_ = {true, s, insert.size(), std::move(removed)};
        break;
    }
    // A lone lead byte at the very end pairs with what is typed after it.
    anchor_ = caret_ = Snap(s + insert.size());
    afterWrap_ = false;
    return true;
}

void TextBoxModel::Append(std::string_view more) {
    if (more.empty()) return;
    const std::size_t end = text_.size();
    Grow();
    text_.append(more);
    try {
        // Relays out from the old end; on failure the text is cut back to its old length.
        Relayout(end, end, text_.size());
    } catch (...) {
        text_.resize(end);
        throw;
    }
    // A lone lead byte at the old end now pairs with the first byte added.
    Select(anchor_, caret_, afterWrap_);
}

void TextBoxModel::Reserve(std::size_t bytes, std::size_t lines) {
    Grow();
    text_.reserve(bytes);
    starts_.reserve(lines);
    hard_.reserve(lines);
}

bool TextBoxModel::Undo() {
    if (!undo_.valid) return false;
    Grow();
    std::string takenOut = text_.substr(undo_.position, undo_.inserted);
    const std::size_t position = undo_.position, putBack = undo_.removed.size();
    Splice(position, position + undo_.inserted, undo_.removed, takenOut);
    // Turned around so the next Undo reverses this one: position 5, inserted 3, removed "xy"
    // becomes inserted 2 with the 3 taken-out bytes as removed.
    undo_.inserted = putBack;
    undo_.removed = std::move(takenOut);
    // Snapped: text typed after a lone lead byte starts inside a character.
    anchor_ = Snap(position);
    caret_ = Snap(position + putBack);
    afterWrap_ = false;
    return true;
}

// --- Selection ---

void TextBoxModel::Select(std::size_t anchor, std::size_t caret, bool afterWrap) {
    anchor_ = Snap(anchor);
    caret_ = Snap(caret);
    const std::size_t line = LineOf(caret_);
    // afterWrap is kept only when the caret really stands at the end of the wrapped line above.
    afterWrap_ = afterWrap && line > 0 && IsAfterWrap(line - 1, caret_);
}

}  // namespace yz::ui
