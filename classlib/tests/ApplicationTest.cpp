/*
 * Tests the application object: the title derived from a program path, the boxes shown for
 * exceptions and runtime errors, the run loop, and what is destroyed at exit. The box tests hand
 * an exception to Application or let a button handler throw, then read the recorded requests from
 * ShownBoxes(). ClickFixture replaces the message box hook for its lifetime and puts a plain
 * recording hook back at its end. Its form is deleted by the test or by the exit procedure.
 */
#include "FormsTestSupport.h"

#include "Exceptions.h"
#include "TButton.h"

#include <QPushButton>
#include <QTimer>

#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// name becomes part of the generated test name, so it must be unique in its table and made of
// letters, digits or underscores.
struct TitleCase {
    const char* name;
    std::string path;
    std::string title;
};

class TitleRule : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleRule, FromProgramPath)
{
    EXPECT_EQ(ApplicationTitleFromPath(GetParam().path), GetParam().title);
}

// The folder is dropped, then everything from the first dot on; the first character stays and the
// rest is lowered: "ConnTest.Beta.bin" gives "Conntest". The limit of 255 bytes covers the whole
// path: one slash and 254 letters remain of the 300 bytes. In the last case 1 + 253 + 2 is 256
// bytes, so the two-byte character at the cut is dropped whole. The literals are split after \x89
// because the C that follows would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Paths, TitleRule,
    ::testing::Values(TitleCase{"FirstDotCuts", "/opt/Apps/ConnTest.Beta.bin", "Conntest"},
                      TitleCase{"PlainName", "/x/probe", "probe"},
                      TitleCase{"NoFolder", "Quarnel", "Quarnel"},
                      TitleCase{"FolderDotsIgnored", "/a.b/c.d/Name", "Name"},
                      TitleCase{"LeadingDot", "/x/.hidden", ""},
                      TitleCase{"Utf8FirstKept", "/x/\xC3\x89" "COLE.x", "\xC3\x89" "cole"},
                      TitleCase{"Utf8Lowered", "/x/A\xC3\x84\xC3\x96", "A\xC3\xA4\xC3\xB6"},
                      TitleCase{"Only255Considered", "/" + std::string(299, 'A'), "A" + std::string(253, 'a')},
                      TitleCase{"CutKeepsWholeCharacters", "/" + std::string(253, 'A') + "\xC3\x84",
                                "A" + std::string(252, 'a')}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Application, TitleComesFromTheProgramFile)
{
    ASSERT_TRUE(Application);
    EXPECT_EQ(Application->Title(), "forms_tests");
}

struct PeriodCase {
    const char* name;
    std::string message;
    std::string shown;
};

// WithParamInterface is used in place of TestWithParam because FormsTest already supplies the test
// base class.
class PeriodRule : public FormsTest, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(PeriodRule, ExceptionBoxText)
{
    Application->HandleException(std::make_exception_ptr(EDatabaseError(GetParam().message)));
    ASSERT_EQ(ShownBoxes().size(), 1u);
    const MessageBoxRequest& box = ShownBoxes()[0];
    EXPECT_EQ(box.text, GetParam().shown);
    EXPECT_EQ(box.title, Application->Title());
    EXPECT_EQ(box.icon, MessageBoxRequest::Icon::Stop);
    EXPECT_EQ(box.kind, MessageBoxRequest::Kind::Exception);
}

// A full stop is added after a letter, digit, slash, colon or the non-ASCII character here. Text
// ending in a period, comma, closing parenthesis, blank or line break, and empty text, stays as it
// is.
INSTANTIATE_TEST_SUITE_P(
    Messages, PeriodRule,
    ::testing::Values(PeriodCase{"Letter", "PSQLDatabase1: Cannot perform this operation on an open database",
                                 "PSQLDatabase1: Cannot perform this operation on an open database."},
                      PeriodCase{"Digit", "Code 1", "Code 1."}, PeriodCase{"Slash", "a/", "a/."},
                      PeriodCase{"Colon", "a:", "a:."}, PeriodCase{"Utf8Char", "Ma\xC3\x9F", "Ma\xC3\x9F."},
                      PeriodCase{"Period", "done.", "done."}, PeriodCase{"Paren", "(1)", "(1)"},
                      PeriodCase{"Comma", "a,", "a,"}, PeriodCase{"LineFeed", "a\n", "a\n"},
                      PeriodCase{"CarriageReturn", "a\r", "a\r"}, PeriodCase{"Blank", "a ", "a "},
                      PeriodCase{"Empty", "", ""}),
    [](const auto& param) { return std::string(param.param.name); });

// Checks that silence extends to classes derived from EAbort, not just EAbort itself.
class EQuiet : public EAbort {
public:
    using EAbort::EAbort;
};

TEST_F(FormsTest, AbortShowsNothing)
{
    Application->HandleException(std::make_exception_ptr(EAbort("quiet")));
    Application->HandleException(std::make_exception_ptr(EQuiet("quieter")));
    EXPECT_TRUE(ShownBoxes().empty());
}

TEST_F(FormsTest, ForeignObjectGivesTheApplicationErrorBox)
{
    Application->HandleException(std::make_exception_ptr(std::runtime_error("not ours")));
    // An int has no message and no std::exception base, so only its type name can be shown.
    Application->HandleException(std::make_exception_ptr(42));
    ASSERT_EQ(ShownBoxes().size(), 2u);
    EXPECT_EQ(ShownBoxes()[0].title, "Anwendungsfehler");
    EXPECT_EQ(ShownBoxes()[0].icon, MessageBoxRequest::Icon::Stop);
    EXPECT_EQ(ShownBoxes()[0].kind, MessageBoxRequest::Kind::ApplicationError);
    // No message part and no full stop after it.
    EXPECT_EQ(ShownBoxes()[0].text, "Exception std::runtime_error in Modul forms_tests bei 00000000.\n");
    EXPECT_EQ(ShownBoxes()[1].text, "Exception int in Modul forms_tests bei 00000000.\n");
}

TEST_F(FormsTest, ApplicationErrorNamesClassModuleAndAddress)
{
    Application->ShowApplicationError(std::make_exception_ptr(EDatabaseError("PSQLTable1: broken")));
    Application->ShowApplicationError(std::make_exception_ptr(EConvertError("ends.")));
    // The 2000-character message is cut so that the whole box text, first line included, has 1023
    // bytes.
    Application->ShowApplicationError(std::make_exception_ptr(Exception(std::string(2000, 'x'))));
    ASSERT_EQ(ShownBoxes().size(), 3u);
    EXPECT_EQ(ShownBoxes()[0].title, "Anwendungsfehler");
    EXPECT_TRUE(std::regex_match(ShownBoxes()[0].text,
                                 std::regex("Exception EDatabaseError in Modul forms_tests bei [0-9A-F]{8}\\.\n"
                                            "PSQLTable1: broken\\.")))
        << ShownBoxes()[0].text;
    EXPECT_NE(ShownBoxes()[0].text.find("bei "), std::string::npos);
    // The find for "bei " above guards this check: find also returns npos when the wording is
    // absent altogether.
    EXPECT_EQ(ShownBoxes()[0].text.find("bei 00000000"), std::string::npos);
    // A message that already ends in a full stop gets no second one.
    EXPECT_TRUE(ShownBoxes()[1].text.ends_with("\nends."));
    EXPECT_EQ(ShownBoxes()[2].text.size(), 1023u);
}

TEST_F(FormsTest, RuntimeErrorBox)
{
    ShowRuntimeError(nullptr);
    ASSERT_EQ(ShownBoxes().size(), 1u);
    EXPECT_EQ(ShownBoxes()[0].text, "Runtime error 217 at 00000000");
    EXPECT_EQ(ShownBoxes()[0].title, "Error");
    EXPECT_EQ(ShownBoxes()[0].icon, MessageBoxRequest::Icon::None);
    EXPECT_EQ(ShownBoxes()[0].kind, MessageBoxRequest::Kind::RuntimeError);
    EXPECT_EQ(ExceptionAddress(std::make_exception_ptr(1)), nullptr);
    EXPECT_NE(ExceptionAddress(std::make_exception_ptr(Exception("x"))), nullptr);
}

// A button whose handler fails once and then works.
struct ClickFixture {
    TForm* form = nullptr;
    TButton* button = nullptr;
    int clicks = 0;
    std::vector<bool> windowEnabledDuringBox;

    ClickFixture()
    {
        Application->CreateForm(form);
        button = new TButton(form);
        button->SetBounds(8, 8, 75, 25);
        button->OnClick = [this](TComponent* sender) {
            EXPECT_EQ(sender, button);
            // The count rises before the throw, so the second click sees 2 and passes.
            if (++clicks == 1)
                throw EDatabaseError("first click fails");
        };
        // The hook captures this, so the destructor must replace it before the fixture goes away.
        SetMessageBoxHook([this](const MessageBoxRequest& request) {
            // Sampled while the request is being handled, since the form is enabled again
            // afterwards.
            windowEnabledDuringBox.push_back(form->Widget()->isEnabled());
            ShownBoxes().push_back(request);
        });
    }
    ~ClickFixture()
    {
        SetMessageBoxHook([](const MessageBoxRequest& request) { ShownBoxes().push_back(request); });
    }
};

TEST_F(FormsTest, ExceptionFromClickIsHandledAndTheFormGoesOn)
{
    ClickFixture f;
    ASSERT_EQ(Application->MainForm(), f.form);
    ASSERT_TRUE(ShowActive(*f.form));
    f.button->SetFocus();
    QTest::mouseClick(f.button->Button(), Qt::LeftButton);
    ASSERT_EQ(ShownBoxes().size(), 1u);
    EXPECT_EQ(ShownBoxes()[0].text, "first click fails.");
    EXPECT_EQ(f.windowEnabledDuringBox, std::vector<bool>{false});
    EXPECT_TRUE(f.form->Widget()->isEnabled());
    EXPECT_TRUE(f.button->Button()->hasFocus());

    QTest::mouseClick(f.button->Button(), Qt::LeftButton);
    EXPECT_EQ(f.clicks, 2);
    EXPECT_EQ(ShownBoxes().size(), 1u);
    delete f.form;
    EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST_F(FormsTest, RunLoopGoesOnAfterAnExceptionAndEndsWhenTheMainFormCloses)
{
    ClickFixture f;
    bool visibleAtEnd = false;
    // The zero timer fires once Run is processing events, so the clicks and the close happen
    // inside the loop.
    QTimer::singleShot(0, f.button->Button(), [&] {
        f.button->Button()->click();
        f.button->Button()->click();
        f.form->Close();
        visibleAtEnd = f.form->Widget()->isVisible();
    });
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(f.clicks, 2);
    EXPECT_EQ(ShownBoxes().size(), 1u);
    // Closing the main form ends the loop; the window stays until the application destroys it.
    EXPECT_TRUE(visibleAtEnd);
    EXPECT_EQ(Application->MainForm(), f.form);

    // The exit procedure destroys the form, so f.form dangles from here; the ClickFixture
    // destructor does not use it.
    Application->RunExitProcedure();
    EXPECT_EQ(Application->MainForm(), nullptr);
    EXPECT_EQ(Application->ComponentCount(), 0);
}

struct FailingForm : TForm {
    // Both are static because the constructor throws and no object is left to ask.
    static FailingForm* reference;
    static bool referenceSetDuringConstruction;
    explicit FailingForm(TComponent* owner) : TForm(owner)
    {
        // True only if CreateForm stores the pointer before the constructor body runs.
        referenceSetDuringConstruction = reference == this;
        throw EDatabaseError("cannot build");
    }
};
FailingForm* FailingForm::reference = nullptr;
bool FailingForm::referenceSetDuringConstruction = false;

TEST_F(FormsTest, FailedCreateFormClearsTheReference)
{
    EXPECT_THROW(Application->CreateForm(FailingForm::reference), EDatabaseError);
    EXPECT_TRUE(FailingForm::referenceSetDuringConstruction);
    EXPECT_EQ(FailingForm::reference, nullptr);
    EXPECT_EQ(Application->MainForm(), nullptr);
    EXPECT_EQ(Application->ComponentCount(), 0);
}

// Records its destruction in a shared list.
struct Recorder : TComponent {
    Recorder(TComponent* owner, std::string name, std::vector<std::string>& log) : TComponent(owner), log_(log)
    {
        SetName(std::move(name));
    }
    // Name() is still usable here because the TComponent part is destroyed after this body.
    ~Recorder() override { log_.push_back(Name()); }
    std::vector<std::string>& log_;
};

TEST_F(FormsTest, EndingWithoutDisplayDestroysOnlyTheComponentsThatAreNotControls)
{
    ClickFixture f;
    std::vector<std::string> destroyed;
    for (const char* name : {"Database", "Table", "Field1", "Field2", "Source"})
        new Recorder(f.form, name, destroyed);
    ASSERT_TRUE(ShowActive(*f.form));
    QTimer::singleShot(0, f.button->Button(), [&] { f.form->Close(); });
    Application->Run();

    // The five recorders go in reverse order of creation, while the button, created before them,
    // stays.
    Application->RunExitProcedureWithoutDisplay();
    EXPECT_EQ(destroyed, (std::vector<std::string>{"Source", "Field2", "Field1", "Table", "Database"}));
    // The window and its controls stay as they were: destroying them would talk to the display.
    EXPECT_EQ(Application->MainForm(), f.form);
    EXPECT_EQ(f.form->ComponentCount(), 1);
    EXPECT_EQ(f.form->Component(0), f.button);
    EXPECT_TRUE(f.form->Widget()->isVisible());
    // The exit procedure has had its turn.
    Application->RunExitProcedure();
    EXPECT_EQ(Application->MainForm(), f.form);
    EXPECT_FALSE(Application->DisplayLost());
    // Neither exit call destroyed the form, so the test deletes it.
    delete f.form;
}

} // namespace
