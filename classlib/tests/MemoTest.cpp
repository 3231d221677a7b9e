/*
 * Checks how a TMemo turns appended text into lines and how its editor shows them. Text() ends
 * each line with CR LF, so a fresh memo is one empty line, and Append adds the message plus one
 * line end. A CR LF inside a message starts a new line, while a lone line feed stays in its line
 * and shows as a break. The fixture does not show the form; tests that depend on scrolling or
 * wrapping do so themselves.
 */
#include "FormsTestSupport.h"

#include "TMemo.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include <memory>

namespace {

class Memo : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        form = std::make_unique<TForm>(Application);
        form->SetBounds(0, 0, 700, 400);
        memo = new TMemo(form.get());
        memo->SetBounds(8, 8, 577, 161);
        memo->SetReadOnly(true);
        memo->SetScrollBars(TScrollStyle::ssVertical);
    }
    std::unique_ptr<TForm> form;
    TMemo* memo = nullptr;
};

TEST_F(Memo, StartsAsOneEmptyLineAndTheFirstMessageIsOnLineTwo)
{
    EXPECT_EQ(memo->Text(), "\r\n");
    EXPECT_EQ(memo->LineCount(), 1);
    EXPECT_EQ(memo->Append("first failure"), 1);
    EXPECT_EQ(memo->Text(), "\r\nfirst failure\r\n");
    EXPECT_EQ(memo->Line(0), "");
    EXPECT_EQ(memo->Line(1), "first failure");
    EXPECT_EQ(memo->Append("second"), 2);
    EXPECT_EQ(memo->Text(), "\r\nfirst failure\r\nsecond\r\n");
}

struct AppendCase {
    const char* name;
    std::string message;
    std::vector<std::string> lines; // what the message adds, line by line
};

class AppendRule : public Memo, public ::testing::WithParamInterface<AppendCase> {};

TEST_P(AppendRule, AddsTheTextExactlyAndOneLineEnd)
{
    const AppendCase& c = GetParam();
    memo->Append(c.message);
    EXPECT_EQ(memo->Text(), "\r\n" + c.message + "\r\n");
    // The 1 is the memo's first empty line: "a\r\nb" adds two lines, which makes 3.
    ASSERT_EQ(memo->LineCount(), 1 + static_cast<int>(c.lines.size()));
    for (size_t i = 0; i < c.lines.size(); ++i)
        EXPECT_EQ(memo->Line(static_cast<int>(i) + 1), c.lines[i]);
    // One paragraph per line, and the empty last line that takes the next message.
    EXPECT_EQ(memo->Editor()->document()->blockCount(), memo->LineCount() + 1);
}

// An empty message still adds a line, and one that ends in CR LF adds an empty line after it,
// because Append puts its own line end behind. The UTF-8 literal is broken before the e, which
// would otherwise be read as another digit of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Messages, AppendRule,
    ::testing::Values(
        AppendCase{"Plain", "x", {"x"}},
        AppendCase{"LineFeedStaysInItsLine",
                   "could not connect to server: Connection refused\n\tIs the server running?\n\r\n"
                   "PostgreSQL Error Code: (1)",
                   {"could not connect to server: Connection refused\n\tIs the server running?\n",
                    "PostgreSQL Error Code: (1)"}},
        AppendCase{"CrLfSplits", "a\r\nb", {"a", "b"}}, AppendCase{"Empty", "", {""}},
        AppendCase{"EndingCrLfLeavesAnEmptyLine", "a\r\n", {"a", ""}},
        AppendCase{"LoneCarriageReturnStays", "a\rb", {"a\rb"}},
        AppendCase{"Utf8AndParagraphMark", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\xA9 x", {"Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\xA9 x"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Memo, LineFeedShowsAsABreakInsideTheParagraph)
{
    memo->Append("one\ntwo");
    const QString shown = memo->Editor()->document()->findBlockByNumber(1).text();
    // U+2028 is the Unicode line separator: it breaks the row without starting a new paragraph, so
    // block numbers keep matching line numbers.
    EXPECT_EQ(shown, QString("one") + QChar(0x2028) + "two");
}

TEST_F(Memo, LineFeedBeforeTheLineEndAddsNoEmptyRow)
{
    memo->Append("libpq text\n\r\nPostgreSQL Error Code: (1)");
    EXPECT_EQ(memo->Line(1), "libpq text\n");
    EXPECT_EQ(memo->Editor()->document()->findBlockByNumber(1).text(), "libpq text");
}

TEST_F(Memo, AppendGivesUpTheSelectionAndShowsTheEnd)
{
    for (int i = 0; i < 50; ++i)
        memo->Append("line " + std::to_string(i));
    ASSERT_TRUE(ShowActive(*form));
    QPlainTextEdit* editor = memo->Editor();
    editor->selectAll();
    editor->verticalScrollBar()->setValue(0);
    ASSERT_TRUE(editor->textCursor().hasSelection());

    memo->Append("newest");
    QApplication::processEvents();
    const QTextCursor cursor = editor->textCursor();
    EXPECT_FALSE(cursor.hasSelection());
    // The character count includes the final paragraph's end, so the last cursor position is one
    // less.
    EXPECT_EQ(cursor.position(), editor->document()->characterCount() - 1);
    // The caret on the empty last line is in view, and the newest message just above it.
    EXPECT_GT(editor->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(editor->viewport()->rect().contains(editor->cursorRect()));
    // There are 52 lines here, so the newest message is block 51 and the caret's empty paragraph
    // is block 52.
    QTextCursor newest(editor->document()->findBlockByNumber(memo->LineCount() - 1));
    EXPECT_TRUE(editor->viewport()->rect().contains(editor->cursorRect(newest)));
    EXPECT_EQ(memo->Line(memo->LineCount() - 1), "newest");
}

TEST_F(Memo, LongLinesWrapWithoutAHorizontalBar)
{
    ASSERT_TRUE(ShowActive(*form));
    // The 400 letters have no space to break at, so wrapping has to split the word; the extra rows
    // do not count as lines.
    memo->Append(std::string(400, 'w') + " " + std::string(20, 'v'));
    QApplication::processEvents();
    EXPECT_FALSE(memo->Editor()->horizontalScrollBar()->isVisible());
    EXPECT_GT(memo->Editor()->document()->findBlockByNumber(1).layout()->lineCount(), 1);
    EXPECT_EQ(memo->LineCount(), 2);
}

TEST_F(Memo, StoredLinesReplaceTheText)
{
    memo->SetLines({""});
    EXPECT_EQ(memo->Text(), "\r\n");
    memo->SetLines({"a", "b"});
    EXPECT_EQ(memo->Text(), "a\r\nb\r\n");
    EXPECT_EQ(memo->Append("c"), 2);
    EXPECT_EQ(memo->Text(), "a\r\nb\r\nc\r\n");
}

} // namespace
