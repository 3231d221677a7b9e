/*
 * Tests the form and its controls against real Qt widgets: geometry, scroll bars, label sizing,
 * edit text, password masking, focus and tab order, key handling, and the order of destruction.
 * The fixture builds a form with a fixed font and bounds; a test adds controls owned by that form,
 * usually shows it with ShowActive, sends mouse and key events through QTest, and checks the
 * control object and the Qt widget behind it. The raw control pointers are not deleted by the
 * tests because the form owns them.
 */
#include "FormsTestSupport.h"

#include "TButton.h"
#include "TCheckBox.h"
#include "TEdit.h"
#include "TLabel.h"
#include "TMemo.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>

namespace {

class Controls : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        form = std::make_unique<TForm>(Application);
        TFont font;
        font.Name = "MS Sans Serif";
        // A height of -11 comes out as an 11-pixel font, which FormGeometryFrameAndFont checks.
        font.Height = -11;
        form->SetFont(font);
        form->SetBounds(100, 50, 990, 415);
    }
    std::unique_ptr<TForm> form;
};

TEST_F(Controls, FormGeometryFrameAndFont)
{
    // The system menu alone gives a close button but neither minimize nor maximize.
    form->SetBorderIcons(biSystemMenu);
    form->SetCaption("postgreSQL connection test");
    ASSERT_TRUE(ShowActive(*form));
    QWidget* window = form->Widget();
    // The offscreen platform has no frame, so the client area takes the whole outer size.
    EXPECT_EQ(window->frameGeometry(), QRect(100, 50, 990, 415));
    EXPECT_EQ(window->windowTitle(), "postgreSQL connection test");
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(QFontInfo(window->font()).pixelSize(), 11);
    EXPECT_EQ(window->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
}

TEST_F(Controls, ScrollBarsWhenTheClientAreaIsSmallerThanTheControls)
{
    auto* button = new TButton(form.get());
    button->SetBounds(840, 16, 75, 25);
    auto* memo = new TMemo(form.get());
    memo->SetBounds(248, 192, 577, 161);
    // The extent reaches the farthest right and bottom edges: 840 + 75 = 915 from the button and
    // 192 + 161 = 353 from the memo.
    EXPECT_EQ(form->ClientExtent(), QSize(915, 353));
    ASSERT_TRUE(ShowActive(*form));
    QScrollArea* area = form->ScrollArea();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());

    // 600 by 300 is less than 915 by 353 in both directions, so both bars are needed; the first
    // size, 990 by 415, needed none.
    form->SetBounds(100, 50, 600, 300);
    QApplication::processEvents();
    EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    EXPECT_EQ(button->Widget()->geometry(), QRect(840, 16, 75, 25));
    EXPECT_EQ(memo->Widget()->geometry(), QRect(248, 192, 577, 161));

    // Keys a control leaves unused do not scroll the window; only its bars do.
    auto* edit = new TEdit(form.get());
    edit->SetBounds(96, 8, 121, 21);
    // The form is already on screen, and Qt leaves a child added to a visible parent hidden until
    // it is shown.
    edit->Widget()->show();
    edit->SetFocus();
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Right, Qt::Key_End})
        QTest::keyClick(edit->Widget(), key);
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    EXPECT_EQ(area->horizontalScrollBar()->value(), 0);
}

TEST_F(Controls, LabelIsSizedToItsCaption)
{
    auto* label = new TLabel(form.get());
    // The caption set next replaces the 100 by 100 size but leaves the left edge at 24.
    label->SetBounds(24, 16, 100, 100);
    label->SetCaption("Database");
    const QFontMetrics metrics(label->Label()->font());
    EXPECT_EQ(label->Width(), metrics.horizontalAdvance("Database"));
    EXPECT_EQ(label->Height(), metrics.height());
    EXPECT_EQ(label->Left(), 24);
    EXPECT_EQ(label->Label()->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->Label()->focusPolicy(), Qt::NoFocus);
}

TEST_F(Controls, EditTextIsExactAndUnlimited)
{
    auto* edit = new TEdit(form.get());
    // Blanks at both ends and characters of two and three bytes must come back byte for byte.
    const std::string text = " h\xC3\xA4lt \xE2\x82\xAC ";
    edit->SetText(text);
    EXPECT_EQ(edit->Text(), text);
    // 40000 is above the 32767 characters that a QLineEdit takes by default.
    const std::string longText(40000, 'x');
    edit->SetText(longText);
    EXPECT_EQ(edit->Text(), longText);
    EXPECT_EQ(edit->Height(), QFontMetrics(edit->LineEdit()->font()).height() + 8);
}

TEST_F(Controls, PasswordCharMasksEachCharacter)
{
    auto* edit = new TEdit(form.get());
    edit->SetPasswordChar('#');
    ASSERT_TRUE(ShowActive(*form));
    edit->SetFocus();
    QTest::keyClicks(edit->LineEdit(), "s3cr t");
    EXPECT_EQ(edit->Text(), "s3cr t");
    EXPECT_EQ(edit->LineEdit()->displayText(), "######");
    // Five bytes but four characters, so four marks; Text() still returns the real text.
    edit->SetText("p\xC3\xA4ss");
    EXPECT_EQ(edit->LineEdit()->displayText(), "####");
    EXPECT_EQ(edit->Text(), "p\xC3\xA4ss");
}

TEST_F(Controls, AutoSelectOnKeyboardFocusOnly)
{
    auto* first = new TEdit(form.get());
    first->SetBounds(96, 8, 121, 21);
    auto* second = new TEdit(form.get());
    second->SetBounds(96, 40, 121, 21);
    second->SetText("5432");
    ASSERT_TRUE(ShowActive(*form));
    ASSERT_TRUE(first->Focused());

    // Focus gained by Tab selects the whole text; the mouse click further down gives focus without
    // selecting.
    QTest::keyClick(first->LineEdit(), Qt::Key_Tab);
    ASSERT_TRUE(second->Focused());
    EXPECT_EQ(second->LineEdit()->selectedText(), "5432");

    QTest::keyClick(second->LineEdit(), Qt::Key_Backtab);
    ASSERT_TRUE(first->Focused());
    EXPECT_FALSE(second->LineEdit()->hasSelectedText());
    QTest::mouseClick(second->LineEdit(), Qt::LeftButton);
    ASSERT_TRUE(second->Focused());
    EXPECT_FALSE(second->LineEdit()->hasSelectedText());
}

TEST_F(Controls, CheckBoxHasTwoStates)
{
    auto* box = new TCheckBox(form.get());
    box->SetBounds(96, 216, 97, 17);
    box->SetCaption("useSSL");
    ASSERT_TRUE(ShowActive(*form));
    EXPECT_FALSE(box->Checked());
    // The loop runs twice and takes a mouse click and then Space in each round, so four entries
    // alternate and no third state appears.
    const std::vector<TCheckBoxState> expected{TCheckBoxState::cbChecked, TCheckBoxState::cbUnchecked,
                                               TCheckBoxState::cbChecked, TCheckBoxState::cbUnchecked};
    std::vector<TCheckBoxState> seen;
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(box->CheckBox(), Qt::LeftButton);
        seen.push_back(box->State());
        QTest::keyClick(box->CheckBox(), Qt::Key_Space);
        seen.push_back(box->State());
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(box->CheckBox()->text(), "useSSL");
}

TEST_F(Controls, EnterAndSpaceClickOnlyAFocusedButtonAndEscNever)
{
    auto* edit = new TEdit(form.get());
    edit->SetTabOrder(0);
    auto* box = new TCheckBox(form.get());
    box->SetTabOrder(1);
    auto* button = new TButton(form.get());
    button->SetBounds(840, 16, 75, 25);
    button->SetTabOrder(2);
    int clicks = 0;
    button->OnClick = [&](TComponent*) { ++clicks; };
    ASSERT_TRUE(ShowActive(*form));

    for (QWidget* w : {edit->Widget(), box->Widget()}) {
        w->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w, Qt::Key_Return);
        // Key_Enter with the keypad modifier is the Enter key of the number pad; Key_Return is the
        // main one.
        QTest::keyClick(w, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(w, Qt::Key_Escape);
    }
    EXPECT_EQ(clicks, 0);

    button->SetFocus();
    QTest::keyClick(button->Button(), Qt::Key_Escape);
    EXPECT_EQ(clicks, 0);
    QTest::keyClick(button->Button(), Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    QTest::keyClick(button->Button(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicks, 2);
    QTest::keyClick(button->Button(), Qt::Key_Space);
    EXPECT_EQ(clicks, 3);
    QTest::mouseClick(button->Button(), Qt::LeftButton);
    EXPECT_EQ(clicks, 4);
    EXPECT_TRUE(button->Focused());
    EXPECT_TRUE(button->Enabled());
    EXPECT_FALSE(button->Button()->isDefault());
    EXPECT_FALSE(button->Button()->autoDefault());
}

TEST_F(Controls, TabOrderFirstFocusAndWrapping)
{
    // Created out of tab order on purpose; labels take no focus.
    auto* memo = new TMemo(form.get());
    memo->SetReadOnly(true);
    memo->SetTabOrder(3);
    auto* label = new TLabel(form.get());
    label->SetCaption("Server");
    auto* button = new TButton(form.get());
    button->SetTabOrder(2);
    auto* edit2 = new TEdit(form.get());
    edit2->SetTabOrder(1);
    auto* edit1 = new TEdit(form.get());
    edit1->SetTabOrder(0);
    auto* box = new TCheckBox(form.get());
    box->SetTabOrder(4);
    ASSERT_TRUE(ShowActive(*form));

    // Starting at edit1 with order 0, Tab visits orders 1, 2, 3 and 4 and then wraps to edit1. The
    // read-only memo is a stop and the label is not.
    const std::vector<QWidget*> forward{edit2->Widget(), button->Widget(), memo->Widget(), box->Widget(),
                                        edit1->Widget()};
    ASSERT_EQ(QApplication::focusWidget(), edit1->Widget());
    for (QWidget* expected : forward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), box->Widget());
    // Arrow keys move on from buttons and check boxes.
    button->SetFocus();
    QTest::keyClick(button->Widget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), memo->Widget());
}

// Records when it is destroyed and what the form looked like then.
class Probe : public TComponent {
public:
    // Both references are kept, so the log and the form must outlive the probe.
    Probe(TComponent* owner, std::vector<std::string>& log, const TForm& form) : TComponent(owner), log_(log), form_(form) {}
    ~Probe() override
    {
        // This runs while the form is being destroyed, so Widget() and ComponentCount() are read
        // from a half-dismantled form. The "controls=" number is the count of all its remaining
        // components.
        log_.push_back(Name() + (form_.Widget()->isVisible() ? " visible" : " hidden") + " controls=" +
                       std::to_string(form_.ComponentCount()) + (Destroying() ? " destroying" : ""));
    }

private:
    std::vector<std::string>& log_;
    const TForm& form_;
};

TEST_F(Controls, FormDestroysWindowThenControlsThenComponentsLastFirst)
{
    std::vector<std::string> log;
    auto* first = new Probe(form.get(), log, *form);
    first->SetName("PSQLDatabase1");
    auto* edit = new TEdit(form.get());
    // A QPointer turns null when its widget is deleted, so it can be checked after the form is
    // gone.
    QPointer<QWidget> editWidget = edit->Widget();
    auto* second = new Probe(form.get(), log, *form);
    second->SetName("DataSource1");
    ASSERT_TRUE(ShowActive(*form));
    form.reset();
    EXPECT_TRUE(editWidget.isNull());
    // Of the three components the edit has already gone when DataSource1 logs 1: only
    // PSQLDatabase1 is left, as the dying probe no longer counts. PSQLDatabase1 then logs 0.
    EXPECT_EQ(log, (std::vector<std::string>{"DataSource1 hidden controls=1 destroying",
                                             "PSQLDatabase1 hidden controls=0 destroying"}));
}

TEST_F(Controls, MemoTakesNoTabAndNoTyping)
{
    auto* memo = new TMemo(form.get());
    memo->SetReadOnly(true);
    memo->SetScrollBars(TScrollStyle::ssVertical);
    auto* edit = new TEdit(form.get());
    ASSERT_TRUE(ShowActive(*form));
    memo->SetFocus();
    QTest::keyClicks(memo->Editor(), "typed");
    QTest::keyClick(memo->Editor(), Qt::Key_Return);
    QTest::keyClick(memo->Editor(), Qt::Key_Delete);
    // An empty memo reads as one line break, so this is the unchanged state after typing, Return
    // and Delete.
    EXPECT_EQ(memo->Text(), "\r\n");
    // Tab moves on to the edit, the next control, and puts no tab character in the memo.
    QTest::keyClick(memo->Editor(), Qt::Key_Tab);
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(memo->Text(), "\r\n");
    // ssVertical keeps the vertical bar on permanently and wraps lines at the widget's width, so
    // no horizontal bar is needed.
    EXPECT_EQ(memo->Editor()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(memo->Editor()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->Editor()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

} // namespace
