/*
 * Checks the connection window as its stored description builds it: bindings, creation order,
 * geometry, texts, keyboard handling, connection settings and the logging of a failed open. The
 * fixture gives each test a fresh form and destroys it afterwards, and a message box recorded on
 * the way fails the test. The form is built hidden, so tests that depend on focus or on the shown
 * geometry call ShowAndActivate first. The placement test runs once per visible control, and the
 * icon tests at the end need no form.
 */
#include "Unit1.h"

#include "Exceptions.h"
#include "GuiTestMain.h"
#include "LibPqProbe.h"
#include "TApplication.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TDBGrid.h"
#include "TDataSource.h"
#include "TEdit.h"
#include "TLabel.h"
#include "TMemo.h"
#include "TPSQLDatabase.h"
#include "TPSQLTable.h"
#include "TStringField.h"

#include <QApplication>
#include <QCheckBox>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>


#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list is shared between tests; without this a box left by an earlier one would be
        // charged to this test.
        ShownBoxes().clear();
        try {
            // A failure here makes GoogleTest skip the test body but still run TearDown, which
            // copes with an empty form_.
            form_.reset(new TForm1(Application));
        } catch (const Exception& e) {
            FAIL() << e.ClassName() << ": " << e.Message();
        }
    }

    void TearDown() override
    {
        // The form goes before the boxes are read, so that a box shown during its destruction
        // counts too.
        form_.reset();
        for (const MessageBoxRequest& box : ShownBoxes())
            ADD_FAILURE() << "message box: " << box.text;
    }

    // Key events need an active window, so this waits until the form has become one. A failed
    // ASSERT returns from this helper only; the calling test goes on with the failure recorded.
    void ShowAndActivate()
    {
        form_->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_->Widget()));
    }

    // Null when no widget of the application has the focus.
    QWidget* Focused() const { return QApplication::focusWidget(); }

    std::unique_ptr<TForm1> form_;
};

TEST_F(WindowTest, EveryPublishedReferenceIsBoundToItsComponent)
{
    const std::vector<std::pair<TComponent*, const char*>> refs = {
        {form_->Label1, "Label1"}, {form_->Label2, "Label2"}, {form_->Edit1, "Edit1"},
        {form_->Edit2, "Edit2"}, {form_->Label3, "Label3"}, {form_->Edit3, "Edit3"},
        {form_->Label4, "Label4"}, {form_->Edit4, "Edit4"}, {form_->Label5, "Label5"},
        {form_->Label6, "Label6"}, {form_->Edit5, "Edit5"}, {form_->Edit6, "Edit6"},
        {form_->PSQLDatabase1, "PSQLDatabase1"}, {form_->PSQLTable1, "PSQLTable1"},
        {form_->DataSource1, "DataSource1"}, {form_->DBGrid1, "DBGrid1"}, {form_->Button1, "Button1"},
        {form_->Button2, "Button2"}, {form_->Memo1, "Memo1"}, {form_->CheckBox1, "CheckBox1"},
        {form_->PSQLTable1username, "PSQLTable1username"}, {form_->PSQLTable1nst, "PSQLTable1nst"},
    };
    for (const auto& [component, name] : refs) {
        // Has to stop the test on null, since the next lines dereference the component.
        ASSERT_NE(component, nullptr) << name;
        EXPECT_EQ(component->Name(), name);
        // The form owns the two string fields as well, although they are listed among the table's
        // fields.
        EXPECT_EQ(component->Owner(), form_.get()) << name;
    }
    EXPECT_EQ(form_->Name(), "Form1");
}

// The order is the description's and not that of the class declaration: Label3 is third here but
// fifth among the members. Reversed for destruction, DataSource1 goes first, then the two fields,
// their table and the database, while DBGrid1 outlives them all.
TEST_F(WindowTest, ComponentsAreCreatedInTheStoredOrder)
{
    // The window destroys its components in reverse of this order.
    const std::vector<std::string> expected = {
        "Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Edit1", "Edit2", "Edit3", "Edit4",
        "Edit5", "Edit6", "DBGrid1", "Button1", "Button2", "Memo1", "CheckBox1", "PSQLDatabase1",
        "PSQLTable1", "PSQLTable1username", "PSQLTable1nst", "DataSource1",
    };
    std::vector<std::string> names;
    for (int i = 0; i < form_->ComponentCount(); ++i)
        names.push_back(form_->Component(i)->Name());
    // Comparing whole lists catches a missing, an added and a swapped component alike.
    EXPECT_EQ(names, expected);
}

TEST_F(WindowTest, WindowSettings)
{
    EXPECT_EQ(form_->Caption(), "postgreSQL connection test");
    EXPECT_EQ(form_->Widget()->windowTitle(), "postgreSQL connection test");
    // With the system menu as the only border icon, the window has a close button but none to
    // minimise or maximise, which the flags below confirm.
    EXPECT_EQ(form_->BorderIcons(), static_cast<TBorderIcons>(biSystemMenu));
    const Qt::WindowFlags flags = form_->Widget()->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form_->Color(), clBtnFace);
    EXPECT_EQ(form_->Font().Name, "MS Sans Serif");
    // A negative height measures the characters without the leading: 8 points at 96 dpi give 8 *
    // 96 / 72 = 10.67, rounded to 11.
    EXPECT_EQ(form_->Font().Height, -11);
    EXPECT_EQ(form_->Font().Color, clWindowText);
    EXPECT_EQ(form_->Font().Style, 0u);
    EXPECT_EQ(form_->Position(), TPosition::poMainFormCenter);
    EXPECT_FALSE(form_->Scaled());
    EXPECT_TRUE(form_->AutoScroll());
    // These numbers agree with the far edges of the controls: Button1 ends at 840 + 75 = 915 and
    // Memo1 at 192 + 161 = 353.
    EXPECT_EQ(form_->ClientExtent(), QSize(915, 353));
    EXPECT_FALSE(form_->Widget()->isVisible()) << "built hidden";
}

TEST_F(WindowTest, ShownAtItsStoredPlaceAndOuterSize)
{
    ShowAndActivate();
    // Centred over itself as the main window, it keeps its stored place; the offscreen
    // platform has no frame, so the outer and inner geometries agree.
    EXPECT_EQ(form_->Widget()->frameGeometry(), QRect(533, 147, 990, 415));
    EXPECT_EQ(form_->Left(), 533);
    EXPECT_EQ(form_->Top(), 147);
}

// A control's stored place, relative to the client area. The sizes of labels and the heights of
// inputs are listed for completeness only: the test derives them from the font in use.
struct Placement {
    const char* name;
    int left, top, width, height;
};

// Inheriting from WindowTest gives every row its own fresh form.
class ControlPlacementTest : public WindowTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(ControlPlacementTest, SitsAtItsStoredPlaceInTheClientArea)
{
    const Placement& p = GetParam();
    // The cast to TControl would also turn a non-visual component such as PSQLTable1 into null, so
    // the rows can name visible controls only.
    auto* control = dynamic_cast<TControl*>(form_->FindComponent(p.name));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Widget()->parentWidget(), form_->ClientWidget());
    const QRect geometry = control->Widget()->geometry();
    EXPECT_EQ(geometry.topLeft(), QPoint(p.left, p.top));
    // The expected size comes from the font the widget really has, because the stored font may be
    // replaced by another on the machine running the test.
    if (auto* label = dynamic_cast<TLabel*>(control)) {
        // Labels take the size of their caption in the font in use (31 x 13 and so on for the stored font).
        const QFontMetrics metrics(control->Widget()->font());
        EXPECT_EQ(geometry.size(), QSize(metrics.horizontalAdvance(QString::fromStdString(label->Caption())), metrics.height()));
    } else if (dynamic_cast<TEdit*>(control)) {
        // Inputs follow the font's height: 21 for the stored font.
        EXPECT_EQ(geometry.width(), p.width);
        // The 8 is what the input adds around one line of text: 13 + 8 = 21 for the stored font.
        EXPECT_EQ(geometry.height(), QFontMetrics(control->Widget()->font()).height() + 8);
    } else {
        EXPECT_EQ(geometry.size(), QSize(p.width, p.height));
    }
}

// The last argument names each case after its control, giving readable results. GoogleTest
// requires such names to be unique and made of letters, digits and underscores, which the
// component names are.
INSTANTIATE_TEST_SUITE_P(
    Controls, ControlPlacementTest,
    ::testing::Values(Placement{"Label1", 24, 16, 31, 13}, Placement{"Label2", 24, 48, 19, 13},
                      Placement{"Label3", 24, 80, 46, 13}, Placement{"Label4", 24, 112, 27, 13},
                      Placement{"Label5", 24, 144, 22, 13}, Placement{"Label6", 24, 176, 46, 13},
                      Placement{"Edit1", 96, 8, 121, 21}, Placement{"Edit2", 96, 40, 121, 21},
                      Placement{"Edit3", 96, 72, 121, 21}, Placement{"Edit4", 96, 104, 121, 21},
                      Placement{"Edit5", 96, 136, 121, 21}, Placement{"Edit6", 96, 168, 121, 21},
                      Placement{"DBGrid1", 248, 8, 577, 177}, Placement{"Button1", 840, 16, 75, 25},
                      Placement{"Button2", 840, 56, 75, 25}, Placement{"Memo1", 248, 192, 577, 161},
                      Placement{"CheckBox1", 96, 216, 97, 17}),
    [](const ::testing::TestParamInfo<Placement>& row) { return std::string(row.param.name); });

TEST_F(WindowTest, CaptionsAndDefaultTexts)
{
    EXPECT_EQ(form_->Label1->Caption(), "Server");
    EXPECT_EQ(form_->Label2->Caption(), "Port");
    EXPECT_EQ(form_->Label3->Caption(), "Database");
    EXPECT_EQ(form_->Label4->Caption(), "Table");
    EXPECT_EQ(form_->Label5->Caption(), "User");
    EXPECT_EQ(form_->Label6->Caption(), "Password");
    // The inputs have texts of their own and do not mirror the connection: this one is empty
    // although the stored host is localhost. Only Button1Click carries them over.
    EXPECT_EQ(form_->Edit1->Text(), "");
    EXPECT_EQ(form_->Edit2->Text(), "5432");
    EXPECT_EQ(form_->Edit3->Text(), "brindax");
    EXPECT_EQ(form_->Edit4->Text(), "users");
    EXPECT_EQ(form_->Edit5->Text(), "postgres");
    EXPECT_EQ(form_->Edit6->Text(), "");
    EXPECT_EQ(form_->Button1->Caption(), "open");
    EXPECT_EQ(form_->Button2->Caption(), "close");
    EXPECT_EQ(form_->Button1->Button()->text(), "open");
    EXPECT_EQ(form_->CheckBox1->Caption(), "useSSL");
    EXPECT_EQ(form_->CheckBox1->CheckBox()->text(), "useSSL");
    EXPECT_EQ(form_->CheckBox1->State(), TCheckBoxState::cbUnchecked);
    // Edit6 is left out on purpose: it masks its text, and the password test checks its character.
    for (TEdit* edit : {form_->Edit1, form_->Edit2, form_->Edit3, form_->Edit4, form_->Edit5})
        EXPECT_EQ(edit->PasswordChar(), '\0') << edit->Name();
    // The log starts with one line break, that is an empty first line, so the first logged failure
    // begins on the second line.
    EXPECT_EQ(form_->Memo1->Text(), "\r\n");
    EXPECT_TRUE(form_->Memo1->ReadOnly());
    EXPECT_TRUE(form_->Memo1->WordWrap());
    EXPECT_EQ(form_->Memo1->ScrollBars(), TScrollStyle::ssVertical);
    EXPECT_TRUE(form_->DBGrid1->ReadOnly());
    EXPECT_EQ(form_->DBGrid1->TitleFont(), form_->Font());
}

TEST_F(WindowTest, PasswordInputShowsOneHashPerCharacterAndYieldsTheCharacters)
{
    ShowAndActivate();
    EXPECT_EQ(form_->Edit6->PasswordChar(), '#');
    form_->Edit6->SetFocus();
    QTest::keyClicks(form_->Edit6->LineEdit(), "s3cr et");
    EXPECT_EQ(form_->Edit6->Text(), "s3cr et");
    // The seven hashes stand for seven characters, the space included, while Text above still
    // yields what was typed.
    EXPECT_EQ(form_->Edit6->LineEdit()->displayText(), "#######");
}

TEST_F(WindowTest, FirstFocusAndTabOrder)
{
    // The entries are sorted by tab order, so the index of a control equals its number; the loop
    // further down relies on this.
    const std::vector<std::pair<TControl*, int>> order = {
        {form_->Edit1, 0}, {form_->Edit2, 1}, {form_->Edit3, 2}, {form_->Edit4, 3},
        {form_->Edit5, 4}, {form_->Edit6, 5}, {form_->DBGrid1, 6}, {form_->Button1, 7},
        {form_->Button2, 8}, {form_->Memo1, 9}, {form_->CheckBox1, 10},
    };
    for (const auto& [control, tabOrder] : order)
        EXPECT_EQ(control->TabOrder(), tabOrder) << control->Name();

    ShowAndActivate();
    ASSERT_TRUE(form_->Edit1->Focused());

    // Tab walks the inputs into the grid, which keeps it.
    for (size_t i = 1; i <= 6; ++i) {
        // Each key goes to the widget that has the focus at that moment. Six presses lead from
        // Edit1 at index 0 to DBGrid1 at index 6.
        QTest::keyClick(Focused(), Qt::Key_Tab);
        EXPECT_EQ(Focused(), order[i].first->Widget()) << "after Tab from " << order[i - 1].first->Name();
    }
    // A seventh Tab is handled inside the grid and does not move on to Button1, which is why the
    // next walk sets the focus itself.
    QTest::keyClick(Focused(), Qt::Key_Tab);
    EXPECT_EQ(Focused(), form_->DBGrid1->Widget());

    // From the buttons on, Tab goes round to the first input; Shift+Tab goes back.
    form_->Button1->SetFocus();
    // The casts give the list a single element type, since the controls are of different classes.
    for (TControl* next : {static_cast<TControl*>(form_->Button2), static_cast<TControl*>(form_->Memo1),
                           static_cast<TControl*>(form_->CheckBox1), static_cast<TControl*>(form_->Edit1)}) {
        QTest::keyClick(Focused(), Qt::Key_Tab);
        EXPECT_EQ(Focused(), next->Widget()) << "expected " << next->Name();
    }
    QTest::keyClick(Focused(), Qt::Key_Backtab);
    EXPECT_EQ(Focused(), form_->CheckBox1->Widget());
}

TEST_F(WindowTest, CheckBoxTogglesBetweenTwoStates)
{
    ShowAndActivate();
    QCheckBox* box = form_->CheckBox1->CheckBox();
    // Three clicks from the unchecked start give checked, unchecked, checked; a box with a third,
    // greyed state would break this sequence.
    const std::vector<TCheckBoxState> expected = {TCheckBoxState::cbChecked, TCheckBoxState::cbUnchecked,
                                                  TCheckBoxState::cbChecked};
    for (TCheckBoxState state : expected) {
        // The click lands near the left edge at half height, where the box itself is drawn, not in
        // the middle of the wider widget.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        EXPECT_EQ(form_->CheckBox1->State(), state);
        EXPECT_EQ(form_->CheckBox1->Checked(), state == TCheckBoxState::cbChecked);
    }
    // The last click left the box checked, so a single Space has to clear it.
    form_->CheckBox1->SetFocus();
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_FALSE(form_->CheckBox1->Checked());
    EXPECT_EQ(form_->CheckBox1->State(), TCheckBoxState::cbUnchecked);
}

TEST_F(WindowTest, EnterClicksOnlyAFocusedButtonAndEscClicksNone)
{
    ShowAndActivate();
    int opens = 0, closes = 0;
    // Counting handlers replace the real ones, so the keys below are counted without any attempt
    // to connect.
    form_->Button1->OnClick = [&](TComponent*) { ++opens; };
    form_->Button2->OnClick = [&](TComponent*) { ++closes; };

    for (TEdit* edit : {form_->Edit1, form_->Edit2, form_->Edit3, form_->Edit4, form_->Edit5, form_->Edit6}) {
        edit->SetFocus();
        // Neither button is a default or cancel button, so these keys must leave both counters at
        // 0 from every input.
        QTest::keyClick(edit->LineEdit(), Qt::Key_Return);
        QTest::keyClick(edit->LineEdit(), Qt::Key_Escape);
    }
    form_->CheckBox1->SetFocus();
    QTest::keyClick(form_->CheckBox1->Widget(), Qt::Key_Return);
    EXPECT_EQ(opens, 0);
    EXPECT_EQ(closes, 0);

    form_->Button1->SetFocus();
    QTest::keyClick(form_->Button1->Button(), Qt::Key_Escape);
    EXPECT_EQ(opens, 0);
    QTest::keyClick(form_->Button1->Button(), Qt::Key_Return);
    EXPECT_EQ(opens, 1);
    // Space clicks a focused button as Return does, taking the count from 1 to 2.
    QTest::keyClick(form_->Button1->Button(), Qt::Key_Space);
    EXPECT_EQ(opens, 2);
    EXPECT_TRUE(form_->Button1->Focused());
    form_->Button2->SetFocus();
    // The keypad's Enter is a key code of its own in Qt and needs its own check beside Return.
    QTest::keyClick(form_->Button2->Button(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(opens, 2);
}

TEST_F(WindowTest, StoredConnectionSettingsAfterLoading)
{
    // These are the description's own settings, before any click on "open" replaces them.
    TPSQLDatabase* db = form_->PSQLDatabase1;
    // Loading moves the port, sslmode and host lines to the end.
    EXPECT_EQ(db->Params().Lines(), (std::vector<std::string>{"connect_timeout=15", "user=brindax", "dbname=brindax",
                                                              "port=5432", "sslmode=prefer", "host=localhost"}));
    EXPECT_EQ(db->CharSet(), "WIN1252");
    EXPECT_FALSE(db->KeepConnection());
    EXPECT_EQ(db->DesignOptions(), 0u);
    EXPECT_FALSE(db->LoginPrompt());
    // This mode lasts only until the first open: Button1Click chooses between sslDisable and
    // sslRequire and never goes back to sslPrefer.
    EXPECT_EQ(db->SSLMode(), sslPrefer);
    EXPECT_EQ(db->CommandTimeout(), 0u);
    EXPECT_FALSE(db->Connected());
    EXPECT_EQ(db->Host(), "localhost");
    EXPECT_EQ(db->Port(), 5432u);
}

// Follows the links the grid depends on, from the grid to its data source, on to the table and
// from there to the database. Loading must set them all without opening the table.
TEST_F(WindowTest, StoredTableFieldsAndChain)
{
    TPSQLTable* table = form_->PSQLTable1;
    EXPECT_EQ(table->Database(), form_->PSQLDatabase1);
    EXPECT_EQ(table->TableName(), "users");
    EXPECT_EQ(table->Options(), static_cast<TPSQLDatasetOptions>(dsoUseGUIDField));
    EXPECT_FALSE(table->Active());
    // An ASSERT, because the two lines below index into the list.
    ASSERT_EQ(table->Fields().size(), 2u);
    EXPECT_EQ(table->Fields()[0], form_->PSQLTable1username);
    EXPECT_EQ(table->Fields()[1], form_->PSQLTable1nst);
    EXPECT_EQ(form_->PSQLTable1username->FieldName(), "username");
    EXPECT_EQ(form_->PSQLTable1username->Size(), 50);
    EXPECT_EQ(form_->PSQLTable1nst->FieldName(), "nst");
    EXPECT_EQ(form_->PSQLTable1nst->Size(), 100);
    EXPECT_EQ(form_->DataSource1->DataSet(), table);
    EXPECT_EQ(form_->DBGrid1->DataSource(), form_->DataSource1);
}

TEST_F(WindowTest, ButtonsAreWiredToTheirHandlers)
{
    // The test has set nothing itself, so a filled event shows that loading found the handler.
    ASSERT_TRUE(form_->Button1->OnClick);
    ASSERT_TRUE(form_->Button2->OnClick);
    EXPECT_TRUE(form_->FindMethod("Button1Click"));
    EXPECT_TRUE(form_->FindMethod("Button2Click"));
    // Neither handler has this name, so the lookup passes to TForm::FindMethod and comes back
    // empty.
    EXPECT_FALSE(form_->FindMethod("FormCreate"));
    // "close" on a closed table does nothing and shows nothing.
    form_->Button2->Click();
    EXPECT_FALSE(form_->PSQLTable1->Active());
}

TEST_F(WindowTest, OpenTakesTheInputsAndLogsAFailedOpen)
{
    // The open has to fail here, and a closed port on the loopback address makes it fail without a
    // server.
    const int port = ClosedLoopbackPort();
    form_->Edit1->SetText("127.0.0.1");
    // The leading space is there to show that the port conversion accepts it. The spaces in the
    // texts below must instead arrive unchanged, as the checks on " db " and "user " require.
    form_->Edit2->SetText(" " + std::to_string(port));
    form_->Edit3->SetText(" db ");
    form_->Edit4->SetText("some table");
    form_->Edit5->SetText("user ");
    form_->Edit6->SetText("pa ss");
    // Clicking the Qt button covers the whole way from the widget through OnClick to Button1Click.
    form_->Button1->Button()->click();

    TPSQLDatabase* db = form_->PSQLDatabase1;
    EXPECT_EQ(db->Host(), "127.0.0.1");
    EXPECT_EQ(db->Port(), static_cast<uint32_t>(port));
    EXPECT_EQ(db->DatabaseName(), " db ");
    EXPECT_EQ(db->UserName(), "user ");
    EXPECT_EQ(db->UserPassword(), "pa ss");
    // The box is still unticked, which asks for SSL.
    EXPECT_EQ(db->SSLMode(), sslRequire);
    EXPECT_FALSE(form_->PSQLTable1->Active());
    // The failure lands on the log's second line and nowhere else; the password is not in it.
    ASSERT_EQ(form_->Memo1->LineCount(), 3);
    EXPECT_EQ(form_->Memo1->Line(0), "");
    EXPECT_NE(form_->Memo1->Line(1).find("127.0.0.1"), std::string::npos) << form_->Memo1->Line(1);
    EXPECT_EQ(form_->Memo1->Line(2), "PostgreSQL Error Code: (1)");
    EXPECT_EQ(form_->Memo1->Text().find("pa ss"), std::string::npos);

    // Ticking "useSSL" turns SSL off for the next attempt; the port may be written in hex.
    form_->CheckBox1->SetChecked(true);
    // Ample room: the highest port, 65535, becomes "0xFFFF", six characters and the terminator.
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%X", port);
    form_->Edit2->SetText(hex);
    form_->Button1->Button()->click();
    EXPECT_EQ(db->SSLMode(), sslDisable);
    EXPECT_EQ(db->Port(), static_cast<uint32_t>(port));
    // The second failure adds its two lines to the log instead of replacing the first: 3 + 2 = 5.
    EXPECT_EQ(form_->Memo1->LineCount(), 5);
}

TEST(MainIcon, HoldsSevenSquareImagesWithTransparency)
{
    QIcon icon;
    for (int size : {128, 72, 64, 48, 32, 24, 16}) {
        const QString path = QString(":/MAINICON/quarnel-%1.png").arg(size);
        const QImage image(path);
        // Stops at a missing image, since reading a pixel below needs a loaded one.
        ASSERT_FALSE(image.isNull()) << path.toStdString();
        EXPECT_EQ(image.size(), QSize(size, size)) << path.toStdString();
        EXPECT_TRUE(image.hasAlphaChannel()) << path.toStdString();
        // Transparent corners: the picture is a cylinder and a gear, not a square tile.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << path.toStdString();
        icon.addFile(path);
    }
    // Counts distinct sizes, so each of the seven files must have contributed its own.
    EXPECT_EQ(icon.availableSizes().size(), 7);
}

TEST(MainIcon, IsTheApplicationsWindowIcon)
{
    // Looks at the application's icon, not at one built here, so it depends on the start-up of the
    // test program having set it.
    EXPECT_EQ(QApplication::windowIcon().availableSizes().size(), 7);
}

} // namespace
