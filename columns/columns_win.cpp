// Column change handling and the clear buttons: each column's word list and
// count label follow its edit box's text.
#include <memory>
#include <new>
#include <string>

#include "columns/columns_win.h"
#include "columns/column_store.h"
#include "text/fault_points.h"
#include "text/text.h"
#include "text/word_list.h"
#include "ui/runtime.h"

namespace yz {

void RefreshColumn(int column) {
    if (column < 1 || column > ColumnStore::kColumns) return;
    // Until the new list is in place the old one no longer matches the box:
    // should memory run out on the way, a run makes the list again first.
    Columns().MarkOutOfDate(column);
    if (FaultDue(FaultPoint::ColumnList)) throw std::bad_alloc();
    // Typing one character into a column of megabytes reads and splits the
    // whole text again: one copy out of the box, which the new list keeps.
    std::string text;
    ui::ReadText(kColumnIds[column].box, text);
    const bool empty = text.empty();
    auto list = std::make_shared<const WordList>(WordList::FromText(std::move(text)));
    const std::int32_t count = list->MemberCount();
    Columns().ReplaceWordList(column, std::move(list));
    ui::SetCaption(kColumnIds[column].count, JoinTexts({IntegerToText(count), "个"}));
    // Emptiness is a property of the text, not of the count: "\r\n" has one
    // (empty) member and keeps its tick.
    if (column >= 2 && empty) ui::SetChecked(kColumnIds[column].include, false);
}

void RefreshOutOfDateColumns() {
    for (int column = 1; column <= ColumnStore::kColumns; ++column)
        if (Columns().OutOfDate(column)) RefreshColumn(column);
}

void ClearColumn(int column) {
    if (column < 1 || column > ColumnStore::kColumns) return;
    ui::SetText(kColumnIds[column].box, "");
}

void FollowIncludeBox(int column) {
    if (column < 2 || column > ColumnStore::kColumns) return;
    Columns().SetTicked(column, ui::GetChecked(kColumnIds[column].include));
}

}  // namespace yz
