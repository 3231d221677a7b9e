#pragma once

#include "TControl.h"

#include <string>
#include <vector>

class QPlainTextEdit;

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// Multi-line text box. Its text is 8-bit UTF-8 in which only CR LF ends a line; a lone LF stays a
// character of its line (shown as a break inside the line). It starts as one empty line ("\r\n").
class TMemo : public TControl {
public:
    explicit TMemo(TComponent* owner, TControl* parent = nullptr);

    const char* ClassName() const override { return "TMemo"; }

    const std::string& Text() const { return text_; }
    // Replaces the whole text by the lines, each ended by CR LF.
    void SetLines(const std::vector<std::string>& lines);
    // Lines ended by CR LF, plus an unended last line when it is not empty.
    int LineCount() const;
    // A line without its CR LF; empty past the end.
    std::string Line(int index) const;

    // Adds `text` and CR LF at the very end: any selection is given up, the caret and the view go to
    // the end. Costs the same however long the text is. Returns the index of the new line.
    int Append(const std::string& text);

    // The user cannot change a read-only memo; Append still works.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle scrollBars);

    QPlainTextEdit* Editor() const;

private:
    class MemoWidget;
    void SyncFromDocument();

    std::string text_ = "\r\n";
    int endedLines_ = 1;
    bool readOnly_ = false;
    bool wordWrap_ = true;
    bool appending_ = false;
    TScrollStyle scrollBars_ = TScrollStyle::ssNone;
};
