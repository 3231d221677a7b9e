/*
 * Sizes a label to its caption. A caption change, a switch of auto-sizing or a font change
 * reported by the Qt widget leads to AdjustSize, which sends the current bounds back through
 * SetBounds, where the caption is measured. The widget reaches its owner through a back pointer
 * that stays null until Attach runs.
 */
#include "TLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

class TLabel::LabelWidget : public QLabel {
public:
    LabelWidget()
    {
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setFocusPolicy(Qt::NoFocus);
    }

    void Attach(TLabel* owner) { owner_ = owner; }

protected:
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        if (owner_ && event->type() == QEvent::FontChange)
            owner_->AdjustSize();
    }

private:
    TLabel* owner_ = nullptr;
};

TLabel::TLabel(TComponent* owner, TControl* parent) : TControl(owner, parent, new LabelWidget)
{
    static_cast<LabelWidget*>(TControl::Widget())->Attach(this);
    AdjustSize();
}

QLabel* TLabel::Label() const
{
    return static_cast<QLabel*>(TControl::Widget());
}

void TLabel::SetCaption(const std::string& caption)
{
    caption_ = caption;
    if (QLabel* label = Label())
        label->setText(QString::fromStdString(caption));
    AdjustSize();
}

void TLabel::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    AdjustSize();
}

void TLabel::SetBounds(int left, int top, int width, int height)
{
    // The caller's width and height are dropped here; an empty caption gives width 0 but still the
    // height of one line.
    if (autoSize_ && Label()) {
        const QFontMetrics metrics(Label()->font());
        width = metrics.horizontalAdvance(QString::fromStdString(caption_));
        height = metrics.height();
    }
    TControl::SetBounds(left, top, width, height);
}

void TLabel::AdjustSize()
{
    SetBounds(Left(), Top(), Width(), Height());
}
