#pragma once

#include "TControl.h"

#include <string>

class QLineEdit;

// One-line input. With AutoSelect the whole text is selected when the focus arrives by the keyboard.
class TEdit : public TControl {
public:
    explicit TEdit(TComponent* owner, TControl* parent = nullptr);

    const char* ClassName() const override { return "TEdit"; }

    // The exact characters in the box, UTF-8.
    std::string Text() const;
    void SetText(const std::string& text);

    // 0: no limit.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int maxLength);

    // Shown once for every character instead of the characters; '\0' shows the text itself.
    char PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char c);

    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool autoSelect) { autoSelect_ = autoSelect; }

    // The height follows the font: its text height and the border.
    void SetBounds(int left, int top, int width, int height) override;

    QLineEdit* LineEdit() const;

private:
    class EditWidget;
    class MaskStyle;
    int maxLength_ = 0;
    char passwordChar_ = 0;
    bool autoSelect_ = true;
};
