#pragma once

#include "TComponent.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class TForm;

using TNotifyEvent = std::function<void(TComponent* Sender)>;

// A visible control over one Qt widget, which it owns. Left/Top/Width/Height are in the parent's
// client area; a control owned by a form and given no parent is placed on that form.
class TControl : public TComponent {
public:
    ~TControl() override;

    const char* ClassName() const override { return "TControl"; }

    QWidget* Widget() const { return widget_; }
    // Where child controls sit.
    virtual QWidget* ClientWidget() const { return widget_; }

    TControl* Parent() const { return parent_; }
    void SetParent(TControl* parent);
    // The form this control is on (itself for a form); nullptr when it is on none.
    TForm* ParentForm() const;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
    void SetTop(int top) { SetBounds(left_, top, width_, height_); }
    void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
    void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
    virtual void SetBounds(int left, int top, int width, int height);

    // Position in the form's tab order; -1 for controls that take no focus.
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int order);
    virtual bool TabStop() const { return true; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);

    bool Focused() const;
    void SetFocus();

protected:
    // Takes ownership of `widget`. Without a `parent` the control goes on its owner when that is a
    // form, unless `onOwnerForm` is false (a form itself).
    TControl(TComponent* owner, TControl* parent, QWidget* widget, bool onOwnerForm = true);

    // Moves and sizes the widget to the stored bounds.
    virtual void ApplyBounds();

private:
    friend class TForm;
    void Detach();

    QPointer<QWidget> widget_;
    TControl* parent_ = nullptr;
    std::vector<TControl*> children_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int tabOrder_ = -1;
    bool enabled_ = true;
    bool visible_ = true;
};
