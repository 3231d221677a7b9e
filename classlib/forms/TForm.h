#pragma once

#include "TColor.h"
#include "TControl.h"
#include "TFont.h"

#include <functional>
#include <string>

class QScrollArea;

enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = unsigned;

enum class TPosition { poDesigned, poMainFormCenter };

// A top-level window. Left/Top/Width/Height are the outer frame, title bar included; controls sit in
// a client area that gets scroll bars when it is smaller than the controls' extent.
class TForm : public TControl {
public:
    explicit TForm(TComponent* owner);
    // Hides the window first, then destroys the controls, then the other components, the last created first.
    ~TForm() override;

    const char* ClassName() const override { return "TForm"; }

    QWidget* ClientWidget() const override;
    QScrollArea* ScrollArea() const { return scrollArea_; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons);

    TColor Color() const { return color_; }
    void SetColor(TColor color);

    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font);

    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }

    // Stored for the description; the form never scales.
    bool Scaled() const { return scaled_; }
    void SetScaled(bool scaled) { scaled_ = scaled; }

    bool AutoScroll() const { return autoScroll_; }
    void SetAutoScroll(bool autoScroll);

    // Extent of the controls in the client area (their right and bottom edges).
    QSize ClientExtent() const;

    void Show();
    void Hide();
    void SetVisible(bool visible) override;
    // Asks the window to close; the main form's closing ends the application instead of hiding it.
    void Close();

    // Handler named in the stored description (OnClick = Button1Click); empty when there is none.
    virtual TNotifyEvent FindMethod(const std::string& name);

    void Loaded() override;

private:
    friend class TControl;
    class Window;
    void ApplyBounds() override;
    void ControlAdded(TControl* control);
    void ControlRemoved(TControl* control);
    void UpdateTabOrder();
    void UpdateExtent();
    void UpdatePalette();
    void FocusFirstControl();
    void WindowGeometryChanged();
    QMargins FrameMargins() const;
    void CloseRequested(bool& accept);

    Window* window_;
    QScrollArea* scrollArea_;
    QWidget* client_;
    std::vector<TControl*> controls_;
    std::string caption_;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TColor color_ = clBtnFace;
    TFont font_;
    TPosition position_ = TPosition::poDesigned;
    bool scaled_ = true;
    bool autoScroll_ = true;
    bool shownOnce_ = false;
    bool activatedOnce_ = false;
    bool applying_ = false;
    bool userGeometry_ = false;
    QMargins appliedFrame_;
};
