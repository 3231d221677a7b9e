#pragma once

#include "TControl.h"

#include <string>

class QPushButton;

// Push button. Space or Enter clicks it while it has the focus; it is never a default or cancel button.
class TButton : public TControl {
public:
    explicit TButton(TComponent* owner, TControl* parent = nullptr);

    const char* ClassName() const override { return "TButton"; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    // Runs on each click; an exception that escapes it goes to the application's default handling.
    TNotifyEvent OnClick;
    // Runs OnClick; unlike a click by the user, an exception goes to the caller.
    void Click();

    QPushButton* Button() const;

private:
    class ButtonWidget;
    std::string caption_;
};
