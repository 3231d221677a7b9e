/*
 * Reads a form from its text description and checks that the properties arrive in the live
 * components. TProbeForm supplies the event handler that the description names, and the test
 * registers its class before reading. Components are then looked up by name and cast to their
 * type, with an assertion before they are used. A second test feeds in a method name the form does
 * not know and expects a read error.
 */
#include "FormsTestSupport.h"

#include "ClassRegistry.h"
#include "DescriptionReader.h"
#include "MemoryDataSet.h"
#include "RegisterRtlClasses.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TDBGrid.h"
#include "TDataSource.h"
#include "TEdit.h"
#include "TLabel.h"
#include "TMemo.h"

#include <QFontInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

namespace {

class TProbeForm : public TForm {
public:
    explicit TProbeForm(TComponent* owner) : TForm(owner) {}
    const char* ClassName() const override { return "TProbeForm"; }
    // Returns an empty handler for an unknown name; the one known handler records its sender, so a
    // test can see who raised the event.
    TNotifyEvent FindMethod(const std::string& name) override
    {
        if (name == "Button1Click")
            return [this](TComponent* sender) { clickedBy = sender; };
        return {};
    }
    TComponent* clickedBy = nullptr;
};

// DBGrid1 names DataSource1 before that object appears in the text, so the reference can be
// resolved only once the reader has got further. The memo's single empty string must come out as
// one empty line.
const char* const kDescription = R"(object Probe: TProbeForm
  Left = 533
  Top = 147
  Width = 990
  Height = 415
  BorderIcons = [biSystemMenu]
  Caption = 'postgreSQL connection test'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poMainFormCenter
  Scaled = False
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 24
    Top = 16
    Width = 31
    Height = 13
    Caption = 'Server'
  end
  object Edit6: TEdit
    Left = 96
    Top = 168
    Width = 121
    Height = 21
    PasswordChar = '#'
    TabOrder = 1
    Text = 'pw'
  end
  object DBGrid1: TDBGrid
    Left = 248
    Top = 8
    Width = 577
    Height = 177
    DataSource = DataSource1
    ReadOnly = True
    TabOrder = 2
    TitleFont.Charset = DEFAULT_CHARSET
    TitleFont.Color = clWindowText
    TitleFont.Height = -11
    TitleFont.Name = 'MS Sans Serif'
    TitleFont.Style = []
  end
  object Button1: TButton
    Left = 840
    Top = 16
    Width = 75
    Height = 25
    Caption = 'open'
    TabOrder = 0
    OnClick = Button1Click
  end
  object Memo1: TMemo
    Left = 248
    Top = 192
    Width = 577
    Height = 161
    Lines.Strings = (
      '')
    ReadOnly = True
    ScrollBars = ssVertical
    TabOrder = 3
  end
  object CheckBox1: TCheckBox
    Left = 96
    Top = 216
    Width = 97
    Height = 17
    Caption = 'useSSL'
    TabOrder = 4
  end
  object DataSource1: TDataSource
  end
end
)";

TEST_F(FormsTest, StoredDescriptionSetsEveryProperty)
{
    RegisterRtlClasses();
    TClassInfo info;
    info.name = "TProbeForm";
    info.parent = "TForm";
    // The description names TProbeForm as its class, so the class is registered with TForm as its
    // parent before reading.
    RegisterClass(info);

    TProbeForm form(Application);
    ReadDescription(form, kDescription);

    EXPECT_EQ(form.Caption(), "postgreSQL connection test");
    EXPECT_EQ(form.BorderIcons(), biSystemMenu);
    EXPECT_EQ(form.Position(), TPosition::poMainFormCenter);
    EXPECT_FALSE(form.Scaled());
    EXPECT_EQ(form.Width(), 990);
    // A negative Font.Height gives the character height in pixels, so -11 becomes a pixel size of
    // 11.
    EXPECT_EQ(QFontInfo(form.Widget()->font()).pixelSize(), 11);

    auto* label = dynamic_cast<TLabel*>(form.FindComponent("Label1"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->Caption(), "Server");
    EXPECT_EQ(label->Parent(), &form);

    auto* edit = dynamic_cast<TEdit*>(form.FindComponent("Edit6"));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->Text(), "pw");
    EXPECT_EQ(edit->PasswordChar(), '#');
    EXPECT_EQ(edit->LineEdit()->displayText(), "##");
    EXPECT_EQ(edit->Widget()->geometry().topLeft(), QPoint(96, 168));

    auto* grid = dynamic_cast<TDBGrid*>(form.FindComponent("DBGrid1"));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->DataSource(), form.FindComponent("DataSource1"));
    EXPECT_TRUE(grid->ReadOnly());
    EXPECT_EQ(QFontInfo(grid->View()->horizontalHeader()->font()).pixelSize(), 11);
    // DataSource1 has no data set, so the grid shows its empty picture with one column 64 pixels
    // wide.
    EXPECT_EQ(grid->ColWidth(1), 64);

    auto* button = dynamic_cast<TButton*>(form.FindComponent("Button1"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->Caption(), "open");
    ASSERT_TRUE(button->OnClick);
    button->Click();
    // The sender must be the button itself, which shows that OnClick was bound to this form's
    // handler.
    EXPECT_EQ(form.clickedBy, button);

    auto* memo = dynamic_cast<TMemo*>(form.FindComponent("Memo1"));
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->Text(), "\r\n");
    EXPECT_TRUE(memo->ReadOnly());
    EXPECT_EQ(memo->ScrollBars(), TScrollStyle::ssVertical);

    auto* box = dynamic_cast<TCheckBox*>(form.FindComponent("CheckBox1"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->Caption(), "useSSL");
    EXPECT_EQ(box->TabOrder(), 4);
    // The extent reaches the outermost edges of the controls: Button1 ends at 840 + 75 = 915 on
    // the right, Memo1 at 192 + 161 = 353 at the bottom.
    EXPECT_EQ(form.ClientExtent(), QSize(915, 353));
}

// FindMethod gives an empty handler for Nowhere, and the reader must report that as EReadError and
// not leave OnClick silently unset.
TEST_F(FormsTest, UnknownMethodIsAReadError)
{
    TProbeForm form(Application);
    EXPECT_THROW(ReadDescription(form, "object Probe: TProbeForm\n"
                                       "  object B: TButton\n    OnClick = Nowhere\n  end\nend\n"),
                 EReadError);
}

} // namespace
