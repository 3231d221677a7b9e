#pragma once

#include "TControl.h"

#include <string>

class QCheckBox;

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// Two-state check box with its caption to the right of the box.
class TCheckBox : public TControl {
public:
    explicit TCheckBox(TComponent* owner, TControl* parent = nullptr);

    const char* ClassName() const override { return "TCheckBox"; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    bool Checked() const;
    void SetChecked(bool checked);
    TCheckBoxState State() const;

    QCheckBox* CheckBox() const;

private:
    std::string caption_;
};
