#pragma once

#include "TControl.h"

#include <string>

class QLabel;

// Plain text sized to its caption in its font; takes no focus and has no access key.
class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner, TControl* parent = nullptr);

    const char* ClassName() const override { return "TLabel"; }
    bool TabStop() const override { return false; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

    // The size follows the caption while AutoSize is on.
    void SetBounds(int left, int top, int width, int height) override;

    QLabel* Label() const;

private:
    class LabelWidget;
    void AdjustSize();

    std::string caption_;
    bool autoSize_ = true;
};
