/*
 * Runs a top-level window whose controls sit on a client widget inside a scroll area. The inner
 * Window passes close, activation and geometry events to the form. Bounds go both ways:
 * ApplyBounds sends the stored outer rectangle to the window, and WindowGeometryChanged reads back
 * what the user did, with applying_ keeping the first from setting off the second. Adding a
 * control updates the tab order and the scroll extent, which Loaded computes once more.
 */
#include "TForm.h"

#include "TApplication.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <climits>

class TForm::Window : public QWidget {
public:
    explicit Window(TForm* form) : QWidget(nullptr, Qt::Window), form_(form) {}

    // After this, events that still arrive no longer reach the form.
    void Detach() { form_ = nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        bool accept = true;
        if (form_)
            SafeCall([&] { form_->CloseRequested(accept); });
        event->setAccepted(accept);
    }

    bool event(QEvent* event) override
    {
        const bool result = QWidget::event(event);
        if (!form_)
            return result;
        SafeCall([&] {
            switch (event->type()) {
            case QEvent::WindowActivate:
                form_->WindowGeometryChanged();
                form_->FocusFirstControl();
                break;
            case QEvent::Show:
            case QEvent::Move:
            case QEvent::Resize:
                form_->WindowGeometryChanged();
                break;
            default:
                break;
            }
        });
        return result;
    }

private:
    TForm* form_;
};

// Scroll bars for a window smaller than its controls; keys that a control leaves unused must not
// scroll it, so only the bars and the wheel move the view.
class ClientScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void keyPressEvent(QKeyEvent* event) override { event->ignore(); }
};

TForm::TForm(TComponent* owner) : TControl(owner, nullptr, new Window(this), false)
{
    window_ = static_cast<Window*>(Widget());
    visible_ = false;

    scrollArea_ = new ClientScrollArea(window_);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    // The client widget fills the window but doesn't shrink below its minimum size, which
    // UpdateExtent sets; beyond that point the scroll bars appear.
    scrollArea_->setWidgetResizable(true);
    client_ = new QWidget;
    client_->setAutoFillBackground(true);
    client_->setBackgroundRole(QPalette::Window);
    scrollArea_->setWidget(client_);
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scrollArea_);

    SetBorderIcons(borderIcons_);
    UpdatePalette();
    window_->setFont(font_.ToQFont());
}

// The window is detached before it is hidden, so the events from hiding don't call into a form
// being destroyed. The last loop runs over a copy, since ControlRemoved erases from controls_.
TForm::~TForm()
{
    if (Application)
        Application->FormDestroyed(this);
    BeginDestroy();
    window_->Detach();
    window_->hide();
    for (int i = ComponentCount() - 1; i >= 0; --i) {
        // Deleting one control may take other components with it, so the index is checked against
        // the current count.
        if (i >= ComponentCount())
            continue;
        if (auto* control = dynamic_cast<TControl*>(Component(i)))
            delete control;
    }
    // Controls placed here but owned elsewhere stay alive without their widgets' parent.
    for (TControl* control : std::vector<TControl*>(controls_))
        control->SetParent(nullptr);
    DestroyComponents();
}

QWidget* TForm::ClientWidget() const
{
    return client_;
}

void TForm::SetCaption(const std::string& caption)
{
    caption_ = caption;
    window_->setWindowTitle(QString::fromStdString(caption));
}

void TForm::SetBorderIcons(TBorderIcons icons)
{
    borderIcons_ = icons;
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    // Without the system menu there is no close box and no minimise or maximise box either.
    if (icons & biSystemMenu) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (icons & biMinimize)
            flags |= Qt::WindowMinimizeButtonHint;
        if (icons & biMaximize)
            flags |= Qt::WindowMaximizeButtonHint;
        if (icons & biHelp)
            flags |= Qt::WindowContextHelpButtonHint;
    }
    // Read first, because setWindowFlags hides a window that is showing.
    const bool shown = window_->isVisible();
    window_->setWindowFlags(flags);
    if (shown)
        window_->show();
}

void TForm::SetColor(TColor color)
{
    color_ = color;
    UpdatePalette();
}

void TForm::SetFont(const TFont& font)
{
    font_ = font;
    window_->setFont(font_.ToQFont());
    // A QFont carries no colour, so the font's colour goes through the palette.
    UpdatePalette();
}

void TForm::UpdatePalette()
{
    // A palette with only these roles set, so every other role still follows the application's.
    QPalette palette;
    const QPalette base = QApplication::palette();
    palette.setColor(QPalette::Window, ColorToQColor(color_, base));
    if (font_.Color != clWindowText) {
        const QColor text = ColorToQColor(font_.Color, base);
        palette.setColor(QPalette::WindowText, text);
        palette.setColor(QPalette::Text, text);
        palette.setColor(QPalette::ButtonText, text);
    }
    window_->setPalette(palette);
}

void TForm::SetAutoScroll(bool autoScroll)
{
    autoScroll_ = autoScroll;
    const auto policy = autoScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    scrollArea_->setHorizontalScrollBarPolicy(policy);
    scrollArea_->setVerticalScrollBarPolicy(policy);
    UpdateExtent();
}

// The right and bottom edges of the visible controls: one at 200 with a width of 121 needs 321.
// Without visible controls the result is 0 by 0.
QSize TForm::ClientExtent() const
{
    int right = 0, bottom = 0;
    for (const TControl* c : children_) {
        if (!c->Visible())
            continue;
        right = std::max(right, c->Left() + c->Width());
        bottom = std::max(bottom, c->Top() + c->Height());
    }
    return {right, bottom};
}

void TForm::UpdateExtent()
{
    if (Destroying())
        return;
    // With scrolling off a minimum of zero lets the client shrink with the window.
    client_->setMinimumSize(autoScroll_ ? ClientExtent() : QSize(0, 0));
}

void TForm::ControlAdded(TControl* control)
{
    if (std::find(controls_.begin(), controls_.end(), control) == controls_.end())
        controls_.push_back(control);
    UpdateTabOrder();
    UpdateExtent();
}

void TForm::ControlRemoved(TControl* control)
{
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    UpdateExtent();
}

namespace {

// A negative tab order sorts last. The stable sorts that use this key keep equal controls in the
// order they were added.
int TabKey(const TControl* c)
{
    return c->TabOrder() < 0 ? INT_MAX : c->TabOrder();
}

} // namespace

void TForm::UpdateTabOrder()
{
    if (Destroying())
        return;
    std::vector<TControl*> stops;
    for (TControl* c : controls_)
        if (c->Widget() && c->TabStop() && (c->Widget()->focusPolicy() & Qt::TabFocus))
            stops.push_back(c);
    std::stable_sort(stops.begin(), stops.end(), [](const TControl* a, const TControl* b) { return TabKey(a) < TabKey(b); });
    // Qt links two widgets at a time, so A, B, C takes the calls A to B and B to C, in that order.
    for (size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1]->Widget(), stops[i]->Widget());
}

// Acts on the first activation only, and leaves a focus that is already set alone. Later
// activations keep whatever control had it.
void TForm::FocusFirstControl()
{
    if (activatedOnce_)
        return;
    activatedOnce_ = true;
    if (window_->focusWidget())
        return;
    std::vector<TControl*> stops(controls_);
    std::stable_sort(stops.begin(), stops.end(), [](const TControl* a, const TControl* b) { return TabKey(a) < TabKey(b); });
    for (TControl* c : stops) {
        QWidget* w = c->Widget();
        if (w && c->TabStop() && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window_) && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

QMargins TForm::FrameMargins() const
{
    const QWindow* handle = window_->windowHandle();
    // Before the window has a native handle and is visible, the margins count as zero.
    return handle && window_->isVisible() ? handle->frameMargins() : QMargins();
}

void TForm::ApplyBounds()
{
    const QMargins frame = FrameMargins();
    // Kept so that WindowGeometryChanged and Show can tell when the frame has changed since.
    appliedFrame_ = frame;
    // Moving and resizing send events that lead to WindowGeometryChanged, which must not take
    // these steps for the user's.
    applying_ = true;
    // A window's position includes its frame; its size does not.
    window_->move(Left(), Top());
    // An outer width of 400 with frame sides of 4 leaves 392 for the client. The minimum of 1
    // covers a form smaller than its frame.
    window_->resize(std::max(1, Width() - frame.left() - frame.right()),
                    std::max(1, Height() - frame.top() - frame.bottom()));
    applying_ = false;
}

void TForm::WindowGeometryChanged()
{
    if (applying_ || !window_->isVisible())
        return;
    // Until the user moves or sizes the window, a frame that the window manager adds later is
    // taken out of the client area, so the outer size stays as stored.
    if (!userGeometry_ && FrameMargins() != appliedFrame_) {
        ApplyBounds();
        return;
    }
    const QRect outer = window_->frameGeometry();
    if (outer == QRect(Left(), Top(), Width(), Height()))
        return;
    // From here on the user's rectangle holds, and a changed frame no longer brings the stored
    // size back. The fields are written directly, as the window is already in place.
    userGeometry_ = true;
    left_ = outer.x();
    top_ = outer.y();
    width_ = outer.width();
    height_ = outer.height();
}

void TForm::Show()
{
    if (!shownOnce_) {
        shownOnce_ = true;
        if (position_ == TPosition::poMainFormCenter) {
            const TForm* main = Application && Application->MainForm() ? Application->MainForm() : this;
            // With the main form at 100 and 800 wide, a form of 400 lands at 200 + 100 = 300.
            // Negative results become 0, which keeps the top left corner on the screen.
            left_ = std::max(0, (main->Width() - Width()) / 2 + main->Left());
            top_ = std::max(0, (main->Height() - Height()) / 2 + main->Top());
        }
        // The window isn't showing yet, so this runs with zero margins; the check after show()
        // repeats it once the frame is known.
        ApplyBounds();
    }
    visible_ = true;
    window_->show();
    window_->raise();
    window_->activateWindow();
    if (!userGeometry_ && FrameMargins() != appliedFrame_)
        ApplyBounds();
}

void TForm::Hide()
{
    visible_ = false;
    window_->hide();
}

void TForm::SetVisible(bool visible)
{
    if (visible)
        Show();
    else
        Hide();
}

void TForm::Close()
{
    // Goes through closeEvent, so CloseRequested decides here just as it does for the close box.
    window_->close();
}

void TForm::CloseRequested(bool& accept)
{
    if (Application && Application->MainForm() == this) {
        // The window stays on the screen until the application destroys it.
        accept = false;
        Application->Terminate();
        return;
    }
    accept = true;
    visible_ = false;
}

TNotifyEvent TForm::FindMethod(const std::string&)
{
    return {};
}

void TForm::Loaded()
{
    // The base class goes first; tab order and extent are then worked out from the controls as
    // loaded.
    TControl::Loaded();
    UpdateTabOrder();
    UpdateExtent();
}
