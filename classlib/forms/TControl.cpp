/*
 * Keeps a tree of controls in step with the tree of Qt widgets beneath it. Position, visibility
 * and enabled state are stored here and passed on to the widget while it exists. Changes of
 * parent, bounds or tab order are also reported to the form found by walking up the parents.
 */
#include "TControl.h"

#include "TForm.h"

#include <algorithm>

TControl::TControl(TComponent* owner, TControl* parent, QWidget* widget, bool onOwnerForm)
    : TComponent(owner), widget_(widget)
{
    if (!parent && onOwnerForm)
        parent = dynamic_cast<TForm*>(owner);
    // During construction the virtual ApplyBounds reached from here is TControl's own, not an
    // override.
    if (parent)
        SetParent(parent);
}

TControl::~TControl()
{
    // Children are unlinked, not deleted. Deleting the widget below also deletes the child widgets
    // inside it, and their QPointers then become null.
    for (TControl* child : children_)
        child->parent_ = nullptr;
    children_.clear();
    Detach();
    delete widget_.data();
}

void TControl::Detach()
{
    if (!parent_)
        return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    if (TForm* form = parent_->ParentForm())
        form->ControlRemoved(this);
    parent_ = nullptr;
}

void TControl::SetParent(TControl* parent)
{
    if (parent == parent_)
        return;
    Detach();
    parent_ = parent;
    if (!widget_)
        return;
    // Qt hides a widget when its parent changes, so the stored visibility is applied again below,
    // after the bounds.
    widget_->setParent(parent_ ? parent_->ClientWidget() : nullptr);
    if (!parent_)
        return;
    parent_->children_.push_back(this);
    ApplyBounds();
    widget_->setVisible(visible_);
    if (TForm* form = parent_->ParentForm())
        form->ControlAdded(this);
}

TForm* TControl::ParentForm() const
{
    // The walk starts at the control itself, so a form finds itself.
    for (const TControl* c = this; c; c = c->parent_)
        if (auto* form = dynamic_cast<TForm*>(const_cast<TControl*>(c)))
            return form;
    return nullptr;
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    left_ = left;
    top_ = top;
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    ApplyBounds();
    if (parent_)
        if (TForm* form = parent_->ParentForm())
            form->UpdateExtent();
}

void TControl::ApplyBounds()
{
    if (widget_)
        widget_->setGeometry(left_, top_, width_, height_);
}

void TControl::SetTabOrder(int order)
{
    tabOrder_ = order;
    if (parent_)
        if (TForm* form = parent_->ParentForm())
            form->UpdateTabOrder();
}

void TControl::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    if (widget_)
        widget_->setEnabled(enabled);
}

void TControl::SetVisible(bool visible)
{
    visible_ = visible;
    // Showing a widget without a parent would open it as a window of its own, so the wish is only
    // stored until SetParent applies it.
    if (widget_ && (parent_ || !visible))
        widget_->setVisible(visible);
}

bool TControl::Focused() const
{
    return widget_ && widget_->hasFocus();
}

void TControl::SetFocus()
{
    if (widget_)
        widget_->setFocus(Qt::OtherFocusReason);
}
