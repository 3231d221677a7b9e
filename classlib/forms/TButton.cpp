/*
 * Wraps a QPushButton so that a click by mouse, Space or Enter reaches OnClick through Qt's
 * clicked signal inside SafeCall, while Click() calls OnClick directly and lets exceptions through
 * to its caller.
 */
#include "TButton.h"

#include "TApplication.h"

#include <QKeyEvent>
#include <QPushButton>

class TButton::ButtonWidget : public QPushButton {
public:
    ButtonWidget()
    {
        setAutoDefault(false);
        setDefault(false);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // A focused button takes Enter as a click; it is never the window's default button.
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // Keypad Enter carries KeypadModifier, so that bit is masked out first; Ctrl+Enter still
        // goes to QPushButton.
        if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            event->accept();
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

TButton::TButton(TComponent* owner, TControl* parent) : TControl(owner, parent, new ButtonWidget)
{
    QObject::connect(Button(), &QAbstractButton::clicked, Button(), [this] {
        SafeCall([this] {
            if (OnClick)
                OnClick(this);
        });
    });
}

QPushButton* TButton::Button() const
{
    // The cast holds because the constructor hands TControl a ButtonWidget; the result is null
    // once the widget is gone.
    return static_cast<QPushButton*>(TControl::Widget());
}

void TButton::SetCaption(const std::string& caption)
{
    caption_ = caption;
    if (Button())
        Button()->setText(QString::fromStdString(caption));
}

void TButton::Click()
{
    if (OnClick)
        OnClick(this);
}
