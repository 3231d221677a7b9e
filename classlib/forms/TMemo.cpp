/*
 * Keeps a memo's text twice: text_ is the 8-bit original with CR LF line ends, and the Qt document
 * is a display copy made by ToDisplay. SetLines and Append change text_ first and then the
 * document with appending_ set, while the user's typing goes the other way through
 * SyncFromDocument. endedLines_ must match the CR LF pairs in text_, so code that changes text_
 * updates the count too.
 */
#include "TMemo.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

constexpr char16_t kLineSeparator = 0x2028;

// The document shows each CR LF as a paragraph break and any other CR or LF as a break inside
// the paragraph, so a paragraph is exactly one line of the text.
QString ToDisplay(const std::string& text)
{
    // For example, a CR LF b LF c comes out as a, newline, b, U+2028, c, which the document shows
    // as two paragraphs.
    QString out;
    size_t runStart = 0;
    // UTF-8 is decoded in whole runs between breaks, so a multi-byte character is not split; CR
    // and LF bytes cannot occur inside one.
    auto flush = [&](size_t end) {
        if (end > runStart)
            out += QString::fromUtf8(text.data() + runStart, static_cast<qsizetype>(end - runStart));
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        flush(i);
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += QChar(u'\n');
            ++i;
        } else if (text.compare(i + 1, 2, "\r\n") != 0) {
            // A break right before the line's end would only show as an empty line.
            out += QChar(kLineSeparator);
        }
        runStart = i + 1;
    }
    flush(text.size());
    // Characters that the document would take as paragraph or frame marks.
    out.replace(QChar(QChar::ParagraphSeparator), QChar(kLineSeparator));
    out.replace(QChar(0xFDD0), QChar(QChar::ReplacementCharacter));
    out.replace(QChar(0xFDD1), QChar(QChar::ReplacementCharacter));
    return out;
}

int CountLineEnds(const std::string& text)
{
    int n = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '\r' && text[i + 1] == '\n') {
            ++n;
            ++i;
        }
    return n;
}

bool EndsWithLineEnd(const std::string& text)
{
    return text.size() >= 2 && text[text.size() - 2] == '\r' && text.back() == '\n';
}

} // namespace

class TMemo::MemoWidget : public QPlainTextEdit {
public:
    MemoWidget()
    {
        setTabChangesFocus(true);
        setUndoRedoEnabled(false);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    }
};

TMemo::TMemo(TComponent* owner, TControl* parent) : TControl(owner, parent, new MemoWidget)
{
    QPlainTextEdit* editor = Editor();
    editor->setPlainText(ToDisplay(text_));
    // Changes made by SetLines and Append must not be read back: text_ already holds them, the
    // pass costs the whole length of the text, and a lone CR would return as LF.
    QObject::connect(editor->document(), &QTextDocument::contentsChanged, editor, [this] {
        if (!appending_ && !readOnly_)
            SyncFromDocument();
    });
    SetReadOnly(false);
    SetWordWrap(true);
    SetScrollBars(TScrollStyle::ssNone);
}

QPlainTextEdit* TMemo::Editor() const
{
    return static_cast<QPlainTextEdit*>(TControl::Widget());
}

void TMemo::SetLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    text_ = std::move(text);
    // Counted in the joined text, since a given line may itself hold CR LF: the single entry x CR
    // LF y makes two lines. An empty list leaves an empty text with no lines.
    endedLines_ = CountLineEnds(text_);
    if (QPlainTextEdit* editor = Editor()) {
        appending_ = true;
        editor->setPlainText(ToDisplay(text_));
        appending_ = false;
    }
}

int TMemo::LineCount() const
{
    // The text a CR LF b has one ended line and one open line, so 2; a CR LF gives 1 and an empty
    // text 0.
    return EndsWithLineEnd(text_) || text_.empty() ? endedLines_ : endedLines_ + 1;
}

std::string TMemo::Line(int index) const
{
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const size_t end = text_.find("\r\n", start);
        if (end == std::string::npos)
            return {};
        start = end + 2;
    }
    const size_t end = text_.find("\r\n", start);
    return text_.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

int TMemo::Append(const std::string& text)
{
    // The new line starts after the last ended one; a text left unended by the user is ended first.
    std::string chunk;
    if (!text_.empty() && !EndsWithLineEnd(text_))
        chunk = "\r\n";
    // With text_ holding just "a", appending "b" makes the chunk CR LF b CR LF: the new line has
    // index 0 + 1 = 1, and endedLines_ rises to 2.
    const int line = endedLines_ + (chunk.empty() ? 0 : 1);
    chunk += text;
    chunk += "\r\n";
    text_ += chunk;
    endedLines_ += CountLineEnds(chunk);

    QPlainTextEdit* editor = Editor();
    if (!editor)
        return line;
    appending_ = true;
    QTextCursor cursor(editor->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(ToDisplay(chunk));
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
    appending_ = false;
    return line;
}

void TMemo::SyncFromDocument()
{
    QString plain;
    const QTextDocument* document = Editor()->document();
    // Line ends go between blocks and not after the last one, so the blocks "a" and "" turn back
    // into a CR LF, with no extra line end.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin())
            plain += QStringLiteral("\r\n");
        QString line = block.text();
        line.replace(QChar(kLineSeparator), QChar(u'\n'));
        plain += line;
    }
    text_ = plain.toStdString();
    endedLines_ = CountLineEnds(text_);
}

void TMemo::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    QPlainTextEdit* editor = Editor();
    if (!editor)
        return;
    editor->setReadOnly(readOnly);
    // Must follow setReadOnly, which sets interaction flags of its own and would leave a read-only
    // editor without keyboard selection.
    editor->setTextInteractionFlags(readOnly ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                             : Qt::TextEditorInteraction);
    editor->setFocusPolicy(Qt::StrongFocus);
}

void TMemo::SetWordWrap(bool wordWrap)
{
    wordWrap_ = wordWrap;
    if (QPlainTextEdit* editor = Editor())
        editor->setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    // The horizontal bar depends on wrapping, so the policies are worked out again. scrollBars_
    // keeps the requested style, so ssBoth gets its horizontal bar back once wrapping is off.
    SetScrollBars(scrollBars_);
}

void TMemo::SetScrollBars(TScrollStyle scrollBars)
{
    scrollBars_ = scrollBars;
    QPlainTextEdit* editor = Editor();
    if (!editor)
        return;
    const bool vertical = scrollBars == TScrollStyle::ssVertical || scrollBars == TScrollStyle::ssBoth;
    // Wrapped lines never need a horizontal bar.
    const bool horizontal = !wordWrap_ && (scrollBars == TScrollStyle::ssHorizontal || scrollBars == TScrollStyle::ssBoth);
    editor->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    editor->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}
