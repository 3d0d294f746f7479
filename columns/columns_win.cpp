// Column change handling and the clear buttons: each column's word list and
// count label follow its edit box's text.
#include <memory>
#include <new>
#include <string>

#include "app/handlers.h"
#include "columns/columns_win.h"
#include "columns/column_store.h"
#include "text/text.h"
#include "text/word_list.h"
#include "ui/control_table.h"
#include "ui/runtime.h"

namespace yz {

namespace {
bool g_failNextRefresh = false;  // tests: memory runs out making the list
}  // namespace

void RefreshColumn(int column) {
    if (column < 1 || column > ColumnStore::kColumns) return;
    // Until the new list is in place the old one no longer matches the box:
    // should memory run out on the way, a run makes the list again first.
    Columns().MarkOutOfDate(column);
    if (g_failNextRefresh) {
        g_failNextRefresh = false;
        throw std::bad_alloc();
    }
    // Typing one character into a column of megabytes reads and splits the
    // whole text again: one copy out of the box, which the new list keeps.
    std::string text;
    ui::ReadText(ui::kColumnEdit[column], text);
    const bool empty = text.empty();
    auto list = std::make_shared<const WordList>(WordList::FromText(std::move(text)));
    const std::int32_t count = list->MemberCount();
    Columns().ReplaceWordList(column, std::move(list));
    ui::SetCaption(ui::kColumnLabel[column], JoinTexts({IntegerToText(count), "个"}));
    // Emptiness is a property of the text, not of the count: "\r\n" has one
    // (empty) member and keeps its tick.
    if (column >= 2 && empty) ui::SetChecked(ui::kColumnCheck[column], false);
}

void RefreshOutOfDateColumns() {
    for (int column = 1; column <= ColumnStore::kColumns; ++column)
        if (Columns().OutOfDate(column)) RefreshColumn(column);
}

void FailNextColumnRefreshForTest() { g_failNextRefresh = true; }

void ClearColumn(int column) {
    if (column < 1 || column > ColumnStore::kColumns) return;
    ui::SetText(ui::kColumnEdit[column], "");
}

void FollowIncludeBox(int column) {
    if (column < 2 || column > ColumnStore::kColumns) return;
    Columns().SetTicked(column, ui::GetChecked(ui::kColumnCheck[column]));
}

}  // namespace yz
