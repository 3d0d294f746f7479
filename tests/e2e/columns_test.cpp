// Column editing: the count labels and include boxes follow every change of
// a column's text; the clear buttons empty one column and nothing else.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/driver.h"
#include "app/window_tables.h"

using namespace yz::e2e;
namespace ui = yz::ui;
using yz::app::kColumnCheck;
using yz::app::kColumnClear;
using yz::app::kColumnEdit;
using yz::app::kColumnLabel;

namespace {

constexpr const char* kInitialLabel = "当前词数0个";

void Tick(App& app, int column) {
    if (!app.Checked(kColumnCheck[column])) app.Click(kColumnCheck[column]);
    ASSERT_TRUE(app.Checked(kColumnCheck[column]));
}

}  // namespace

TEST(Columns, CountLabelAndIncludeBoxFollowTheText) {
    struct Case {
        const char* text;
        const char* shown;  // what the column holds: bare LF and CR become CR LF
        const char* label;
    };
    // The empty text comes last: replacing an empty box with "" is no change.
    const Case cases[] = {
        {"a", "a", "1个"},
        {"a\r\nb", "a\r\nb", "2个"},
        {"a\r\nb\r\n", "a\r\nb\r\n", "2个"},
        {"a\r\n\r\nb", "a\r\n\r\nb", "3个"},
        {"\r\n", "\r\n", "1个"},
        {" ", " ", "1个"},
        {"a\nb", "a\r\nb", "2个"},
        {"a\rb\n\n", "a\r\nb\r\n\r\n", "3个"},
        {"词一\r\n词二", "词一\r\n词二", "2个"},
        {"", "", "0个"},
    };
    App app;
    for (const auto& k : cases) {
        for (int c = 1; c <= 4; ++c) {
            SCOPED_TRACE("column " + std::to_string(c) + ", case " + std::to_string(&k - cases));
            if (c > 1) Tick(app, c);
            app.TypeAsUser(kColumnEdit[c], k.text);
            EXPECT_EQ(app.Text(kColumnEdit[c]), k.shown);
            EXPECT_EQ(app.Text(kColumnLabel[c]), k.label);
            // Only a wholly empty text unticks; one line break or a space does not.
            if (c > 1) {
                EXPECT_EQ(app.Checked(kColumnCheck[c]), k.text[0] != '\0');
            }
        }
    }
    EXPECT_TRUE(app.Checked(yz::app::kColumn1Check));
}

TEST(Columns, TheFirstChangeReplacesTheInitialCaptionOfThatColumnOnly) {
    App app;
    for (int c = 1; c <= 4; ++c) {
        EXPECT_EQ(app.Text(kColumnLabel[c]), kInitialLabel);
    }
    app.TypeAsUser(yz::app::kColumn2Edit, "a");
    EXPECT_EQ(app.Text(yz::app::kColumn2Label), "1个");
    for (int c : {1, 3, 4}) {
        EXPECT_EQ(app.Text(kColumnLabel[c]), kInitialLabel);
    }
    // Emptying again never brings the words back.
    app.TypeAsUser(yz::app::kColumn2Edit, "");
    EXPECT_EQ(app.Text(yz::app::kColumn2Label), "0个");
}

TEST(Columns, ClearButtonsEmptyTheirColumnAlsoWhenItIsEmpty) {
    App app;
    // Already empty: the label still becomes a count and the box is unticked.
    for (int c = 1; c <= 4; ++c) {
        SCOPED_TRACE("empty column " + std::to_string(c));
        if (c > 1) Tick(app, c);
        app.Click(kColumnClear[c]);
        EXPECT_EQ(app.Text(kColumnLabel[c]), "0个");
        if (c > 1) {
            EXPECT_FALSE(app.Checked(kColumnCheck[c]));
        }
    }
    for (int c = 1; c <= 4; ++c) {
        SCOPED_TRACE("filled column " + std::to_string(c));
        app.TypeAsUser(kColumnEdit[c], "x\r\ny\r\nz");
        if (c > 1) Tick(app, c);
        ASSERT_EQ(app.Text(kColumnLabel[c]), "3个");
        app.Click(kColumnClear[c]);
        EXPECT_EQ(app.Text(kColumnEdit[c]), "");
        EXPECT_EQ(app.Text(kColumnLabel[c]), "0个");
        if (c > 1) {
            EXPECT_FALSE(app.Checked(kColumnCheck[c]));
        }
    }
}

TEST(Columns, AClickOnTheLowerRightCornerOfAColumnHitsItsClearButton) {
    App app;
    app.TypeAsUser(yz::app::kColumn4Edit, "a\r\nb");
    Tick(app, 4);
    // The clear button lies over the box's corner: a click there clears.
    app.MouseClick(yz::app::kColumn4Edit, -10, -8);
    EXPECT_TRUE(WaitFor([&] { return app.Text(yz::app::kColumn4Edit).empty(); }, 2000));
    EXPECT_EQ(app.Text(yz::app::kColumn4Label), "0个");
    EXPECT_FALSE(app.Checked(yz::app::kColumn4Check));
}

TEST(Columns, EmptyingOneColumnTouchesNothingElse) {
    App app;
    const char* texts[5] = {nullptr, "a", "b\r\nc", "d\r\ne\r\nf", "g\r\n"};
    for (int c = 1; c <= 4; ++c) {
        app.TypeAsUser(kColumnEdit[c], texts[c]);
        if (c > 1) Tick(app, c);
    }
    app.TypeAsUser(yz::app::kResultBox, "r\r\n");

    app.Click(yz::app::kColumn1Clear);
    EXPECT_EQ(app.Text(yz::app::kColumn1Label), "0个");
    EXPECT_TRUE(app.Checked(yz::app::kColumn1Check));
    app.TypeAsUser(yz::app::kColumn3Edit, "");  // a user's emptying, too
    EXPECT_FALSE(app.Checked(yz::app::kColumn3Check));
    for (int c : {2, 4}) {
        EXPECT_EQ(app.Text(kColumnEdit[c]), texts[c]);
        EXPECT_TRUE(app.Checked(kColumnCheck[c]));
    }
    EXPECT_EQ(app.Text(yz::app::kColumn2Label), "2个");
    EXPECT_EQ(app.Text(yz::app::kColumn4Label), "1个");
    EXPECT_EQ(app.Text(yz::app::kResultBox), "r\r\n");
}

TEST(Columns, DeletingTheLastCharacterUnticksAndTypingAgainDoesNotTick) {
    App app;
    Tick(app, 3);
    app.SetFocus(yz::app::kColumn3Edit);
    app.TypeChars(yz::app::kColumn3Edit, L"a");
    EXPECT_EQ(app.Text(yz::app::kColumn3Label), "1个");
    EXPECT_TRUE(app.Checked(yz::app::kColumn3Check));
    app.TypeChars(yz::app::kColumn3Edit, L"\b");
    EXPECT_EQ(app.Text(yz::app::kColumn3Label), "0个");
    EXPECT_FALSE(app.Checked(yz::app::kColumn3Check));
    app.TypeChars(yz::app::kColumn3Edit, L"b");
    EXPECT_EQ(app.Text(yz::app::kColumn3Label), "1个");
    EXPECT_FALSE(app.Checked(yz::app::kColumn3Check));
}

// Another program writes the columns with WM_SETTEXT, as automation tools do:
// the counts, the include boxes and the next run follow the new texts.
TEST(Columns, WmSetTextFromAnotherProgramIsAChangeOfTheColumn) {
    App app;
    app.SetText(kColumnEdit[1], "甲\r\n乙\r\n丙");
    EXPECT_EQ(app.Text(kColumnLabel[1]), "3个");
    Tick(app, 2);
    app.SetText(kColumnEdit[2], "一");
    EXPECT_EQ(app.Text(kColumnLabel[2]), "1个");
    EXPECT_TRUE(app.Checked(kColumnCheck[2]));
    Tick(app, 3);
    app.SetText(kColumnEdit[3], "x");
    app.SetText(kColumnEdit[3], "");
    EXPECT_EQ(app.Text(kColumnLabel[3]), "0个");
    EXPECT_FALSE(app.Checked(kColumnCheck[3])) << "an emptied column is unticked";

    app.SetText(yz::app::kCountBox, "20");
    app.Click(yz::app::kGenerateButton);
    ASSERT_TRUE(WaitFor([&] { return app.ProgressMax() == 20 && app.ProgressPos() == 20; }, 30000));
    const auto lines = Lines(app.Text(yz::app::kResultBox));
    ASSERT_EQ(lines.size(), 20u);
    for (const std::string& line : lines) {
        EXPECT_TRUE(line == "甲一" || line == "乙一" || line == "丙一") << line;
    }
}
