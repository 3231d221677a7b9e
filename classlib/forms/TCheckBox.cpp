/*
 * Wraps a QCheckBox that itself holds the check state, so Checked and State read it from the
 * widget on each call, while the caption is also kept here.
 */
#include "TCheckBox.h"

#include <QCheckBox>

TCheckBox::TCheckBox(TComponent* owner, TControl* parent) : TControl(owner, parent, new QCheckBox)
{
    CheckBox()->setTristate(false);
    CheckBox()->setLayoutDirection(Qt::LeftToRight);
}

QCheckBox* TCheckBox::CheckBox() const
{
    return static_cast<QCheckBox*>(Widget());
}

void TCheckBox::SetCaption(const std::string& caption)
{
    caption_ = caption;
    if (CheckBox())
        CheckBox()->setText(QString::fromStdString(caption));
}

bool TCheckBox::Checked() const
{
    // With the widget gone this reads as unchecked, as State does.
    return CheckBox() && CheckBox()->checkState() == Qt::Checked;
}

void TCheckBox::SetChecked(bool checked)
{
    if (CheckBox())
        CheckBox()->setChecked(checked);
}

TCheckBoxState TCheckBox::State() const
{
    if (!CheckBox())
        return TCheckBoxState::cbUnchecked;
    switch (CheckBox()->checkState()) {
    case Qt::Unchecked: return TCheckBoxState::cbUnchecked;
    // With tristate off, user clicks switch only between the other two states.
    case Qt::PartiallyChecked: return TCheckBoxState::cbGrayed;
    case Qt::Checked: return TCheckBoxState::cbChecked;
    }
    return TCheckBoxState::cbUnchecked;
}
