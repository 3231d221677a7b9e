/*
 * Wraps a QLineEdit in a control whose height is computed from its font. The inner widget tells
 * its control about font changes, which run SetBounds again, and undoes Qt's select-all on focus
 * when AutoSelect is off. A password character is shown through a proxy style set on this one box.
 */
#include "TEdit.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QProxyStyle>

#include <limits>

// Shows the control's own password character instead of the platform's bullet.
class TEdit::MaskStyle : public QProxyStyle {
public:
    // Goes through unsigned char because a plain char may be signed: -73 becomes 183 and not a
    // negative code.
    explicit MaskStyle(char mask) : mask_(static_cast<unsigned char>(mask)) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return mask_;
        // No delay, so a typed character is masked at once.
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    int mask_;
};

class TEdit::EditWidget : public QLineEdit {
public:
    EditWidget()
    {
        // The selection shows only while the box has the focus.
        QPalette p;
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Inactive, QPalette::Base));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Inactive, QPalette::Text));
        setPalette(p);
    }

    void Attach(TEdit* owner) { owner_ = owner; }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        // Read before the base class runs, so that only a selection made by the focus change is
        // removed.
        const bool hadSelection = hasSelectedText();
        // QLineEdit selects everything on keyboard focus and nothing on a click: that is AutoSelect.
        QLineEdit::focusInEvent(event);
        if (owner_ && !owner_->autoSelect_ && !hadSelection && hasSelectedText())
            deselect();
    }

    void changeEvent(QEvent* event) override
    {
        QLineEdit::changeEvent(event);
        if (owner_ && event->type() == QEvent::FontChange)
            owner_->SetBounds(owner_->Left(), owner_->Top(), owner_->Width(), owner_->Height());
    }

private:
    TEdit* owner_ = nullptr;
};

TEdit::TEdit(TComponent* owner, TControl* parent) : TControl(owner, parent, new EditWidget)
{
    static_cast<EditWidget*>(TControl::Widget())->Attach(this);
    // Replaces QLineEdit's default limit of 32767 characters.
    SetMaxLength(0);
    SetBounds(Left(), Top(), 121, Height());
}

QLineEdit* TEdit::LineEdit() const
{
    return static_cast<QLineEdit*>(TControl::Widget());
}

std::string TEdit::Text() const
{
    return LineEdit() ? LineEdit()->text().toStdString() : std::string();
}

void TEdit::SetText(const std::string& text)
{
    if (LineEdit())
        LineEdit()->setText(QString::fromStdString(text));
}

void TEdit::SetMaxLength(int maxLength)
{
    maxLength_ = maxLength < 0 ? 0 : maxLength;
    if (LineEdit())
        LineEdit()->setMaxLength(maxLength_ == 0 ? std::numeric_limits<int>::max() : maxLength_);
}

void TEdit::SetPasswordChar(char c)
{
    passwordChar_ = c;
    QLineEdit* edit = LineEdit();
    if (!edit)
        return;
    QStyle* old = edit->style();
    if (c == 0) {
        edit->setStyle(nullptr);
        edit->setEchoMode(QLineEdit::Normal);
    } else {
        auto* style = new MaskStyle(c);
        // setStyle doesn't take ownership, so the box is made the style's parent.
        style->setParent(edit);
        edit->setStyle(style);
        edit->setEchoMode(QLineEdit::Password);
    }
    // Deleted only after the new style is in place. The type test matters because a box without a
    // style of its own returns the application's shared one.
    if (dynamic_cast<MaskStyle*>(old) && old != edit->style())
        delete old;
}

void TEdit::SetBounds(int left, int top, int width, int height)
{
    // The caller's height is dropped: a font 13 pixels high gives 21.
    if (LineEdit())
        height = QFontMetrics(LineEdit()->font()).height() + 8;
    TControl::SetBounds(left, top, width, height);
}
