/*
 * Exercises ReadDescription from end to end: each test hands it a textual object description and a
 * root form, then checks the component tree, the property values, the order of steps or the exact
 * German error message. RegisterDummies fills the class registry, and the fixtures run it before
 * each test because the reader finds classes, creators and property setters there by name. Some
 * setters also write to the root's log, which one test compares as a whole. Two parameterised
 * suites cover refused descriptions and identifier values, and the last tests use real field, data
 * source and data set classes.
 */
#include "ClassRegistry.h"
#include "DescriptionReader.h"
#include "RegisterRtlClasses.h"
#include "TDataSet.h"
#include "TDataSource.h"
#include "TStringField.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Dummy classes: a root that keeps a log of what the reader did, a container and an item.
class TDummyForm : public TComponent {
public:
    // The root has no owner. Each test keeps it on its stack and passes it to the reader, which
    // fills it rather than creating it.
    TDummyForm() : TComponent(nullptr) {}
    const char* ClassName() const override { return "TDummyForm"; }
    void Loaded() override
    {
        // The entry is written before the inherited Loaded runs, and the inherited call has to
        // stay for the base class to do its part.
        log.push_back("loaded " + Name());
        TComponent::Loaded();
    }
    // One log for the whole tree: items write here too, through the root. The reference test
    // compares it entry for entry, so an extra push_back in a setter used there changes its
    // expectation.
    std::vector<std::string> log;
    std::string caption;
    int left = 0;
};

// Adds only a class name, so a property it accepts must come from an ancestor: Caption from
// TDummyForm, Left from TDummyControl one level further up.
class TDummyForm1 : public TDummyForm {
public:
    const char* ClassName() const override { return "TDummyForm1"; }
};

// The cast is unchecked, so the root must be a TDummyForm or derived from it, as it is in each
// test here.
TDummyForm& LogOf(TComponent& root)
{
    return static_cast<TDummyForm&>(root);
}

// Each member is a single bit, so a set can be held as the OR of its members: dfOne and dfFour
// give 5.
enum TDummyFlag : unsigned { dfOne = 1, dfTwo = 2, dfFour = 4 };

// Serves both the Flag and the Flags property. The spelling must match exactly, as the
// EnumOtherCase row shows by having DFTWO refused.
constexpr TIdentValue<TDummyFlag> kDummyFlags[] = {{"dfOne", dfOne}, {"dfTwo", dfTwo}, {"dfFour", dfFour}};

class TDummyItem : public TComponent {
public:
    // Only the owner goes to the base class. The parent is kept separately because the two differ
    // for nested objects, and the tests compare both.
    TDummyItem(TComponent* owner, TComponent* parent) : TComponent(owner), parentControl(parent) {}
    const char* ClassName() const override { return "TDummyItem"; }
    void Loaded() override
    {
        // Relies on the owner being the root form, whatever the nesting depth; an item owned by a
        // panel would make the cast in LogOf wrong.
        LogOf(*Owner()).log.push_back("loaded " + Name());
        TComponent::Loaded();
    }
    TComponent* parentControl;
    int left = 0;
    std::string text;
    // Holds the identifier as it was written, such as clBtnFace, not a colour value.
    std::string color;
    std::vector<std::string> options;
    std::vector<std::string> lines;
    // Stays null until the reference is resolved, which happens after the item's plain properties
    // have been set. It only points at another item and does not own it.
    TDummyItem* buddy = nullptr;
    // Zero matches no member, so an untouched Flag can be told from one that was read. The rows
    // for Flags expect this 0.
    TDummyFlag flag{};
    unsigned flags = 0;
};

// A second creatable class that differs from its base in name only, which lets the tests nest
// items in it and check by dynamic_cast that the registered creator for the right class was used.
class TDummyPanel : public TDummyItem {
public:
    using TDummyItem::TDummyItem;
    const char* ClassName() const override { return "TDummyPanel"; }
};

// Unchecked as well: callers must already know that the component is an item. The Left setter
// therefore rules out the root first.
TDummyItem& Item(TComponent& c)
{
    return static_cast<TDummyItem&>(c);
}

// Builds the chains TDummyForm1, TDummyForm, TDummyControl and TDummyPanel, TDummyItem,
// TDummyControl. It runs before each test, so the same names are registered repeatedly when
// several tests share a process.
void RegisterDummies()
{
    // No C++ class stands behind this entry and it has no creator. It exists so that forms and
    // items can inherit the one Left property.
    TClassInfo base;
    base.name = "TDummyControl";
    base.props["Left"] = {[](TComponent& self, const TPropValue& v, TComponent& root) {
        LogOf(root).log.push_back("set " + self.Name() + ".Left" + (self.Loading() ? " loading" : ""));
        // Forms and items share this setter but not a C++ class with a left field, so the identity
        // of the root decides which cast is valid.
        if (&self == &root)
            LogOf(root).left = PropInteger(v);
        else
            Item(self).left = PropInteger(v);
    }};
    RegisterClass(base);

    // Without a creator a form can only be the root. The RootClassNotCreatable row relies on this
    // when it nests a TDummyForm and expects an error.
    TClassInfo form;
    form.name = "TDummyForm";
    form.parent = "TDummyControl";
    form.props["Caption"] = {[](TComponent& self, const TPropValue& v, TComponent&) {
        static_cast<TDummyForm&>(self).caption = PropString(v);
    }};
    RegisterClass(form);

    TClassInfo form1;
    form1.name = "TDummyForm1";
    form1.parent = "TDummyForm";
    RegisterClass(form1);

    TClassInfo item;
    item.name = "TDummyItem";
    item.parent = "TDummyControl";
    // Receives owner and enclosing object as separate arguments: for Inner1 inside Panel1 they are
    // the form and the panel.
    item.create = [](TComponent* owner, TComponent* parent) -> TComponent* { return new TDummyItem(owner, parent); };
    item.props["Text"] = {[](TComponent& self, const TPropValue& v, TComponent& root) {
        LogOf(root).log.push_back("set " + self.Name() + ".Text");
        Item(self).text = PropString(v);
    }};
    item.props["Color"] = {[](TComponent& self, const TPropValue& v, TComponent&) {
        Item(self).color = PropIdent(v);
    }};
    using Dummy = TDummyItem;
    // Setter<Dummy> hands the lambda a typed item and leaves out the root, so it suits the
    // properties that write nothing to the log.
    item.props["Options"] = Setter<Dummy>([](Dummy& i, const TPropValue& v) { i.options = PropSetItems(v); });
    // The dotted name is a single key in the table; there is no separate Lines property to look up
    // first.
    item.props["Lines.Strings"] = Setter<Dummy>([](Dummy& i, const TPropValue& v) { i.lines = PropStrings(v); });
    item.props["Flag"] = Setter<Dummy>([](Dummy& i, const TPropValue& v) { i.flag = PropEnum(v, kDummyFlags); });
    item.props["Flags"] = Setter<Dummy>([](Dummy& i, const TPropValue& v) { i.flags = PropSet(v, kDummyFlags); });
    // The only entry here with the trailing true. The log in the reference test shows its setter
    // running after the plain properties of all components have been set.
    item.props["Buddy"] = {[](TComponent& self, const TPropValue& v, TComponent& root) {
        LogOf(root).log.push_back("ref " + self.Name() + ".Buddy" + (self.Loading() ? " loading" : ""));
        // The name may belong to a component of another kind, so the cast is checked and a
        // mismatch is refused before buddy is touched. A name that finds nothing fails earlier, as
        // the MissingReference row shows.
        auto* buddy = dynamic_cast<TDummyItem*>(&PropComponent(v, root));
        if (!buddy)
            throw EReadError(PropIdent(v) + " ist kein Element");
        Item(self).buddy = buddy;
    }, true};
    RegisterClass(item);

    TClassInfo panel;
    panel.name = "TDummyPanel";
    panel.parent = "TDummyItem";
    panel.create = [](TComponent* owner, TComponent* parent) -> TComponent* { return new TDummyPanel(owner, parent); };
    RegisterClass(panel);
}

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterDummies(); }
};

// Ownership is flat while parents follow the nesting. The form lists Panel1, Inner1, Item2, the
// order in which the object lines appear, so Inner1 comes before Item2 although it is nested
// deeper.
TEST_F(ReaderTest, NestedObjectsAreOwnedByTheRootAndSitInTheirEnclosingObject)
{
    TDummyForm form;
    ReadDescription(form,
                    "object Form: TDummyForm\n"
                    "  object Panel1: TDummyPanel\n"
                    "    object Inner1: TDummyItem\n"
                    "    end\n"
                    "  end\n"
                    "  object Item2: TDummyItem\n"
                    "  end\n"
                    "end\n");
    EXPECT_EQ(form.Name(), "Form");
    ASSERT_EQ(form.ComponentCount(), 3);
    EXPECT_EQ(form.Component(0)->Name(), "Panel1");
    EXPECT_EQ(form.Component(1)->Name(), "Inner1");
    EXPECT_EQ(form.Component(2)->Name(), "Item2");
    auto* panel = dynamic_cast<TDummyPanel*>(form.FindComponent("Panel1"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Owner(), &form);
    EXPECT_EQ(panel->parentControl, &form);
    EXPECT_EQ(Item(*form.FindComponent("Inner1")).Owner(), &form);
    EXPECT_EQ(Item(*form.FindComponent("Inner1")).parentControl, panel);
    EXPECT_EQ(Item(*form.FindComponent("Item2")).parentControl, &form);
}

// Left is found two levels above TDummyForm1 and Caption one level above, so this fails if the
// lookup stops at the object's own class or at its direct parent.
TEST_F(ReaderTest, RootTakesItsOwnPropertiesThroughItsClassAncestry)
{
    TDummyForm1 form;
    ReadDescription(form,
                    "object Form1: TDummyForm1\n"
                    "  Left = 533\n"
                    "  Caption = 'postgreSQL connection test'\n"
                    "end\n");
    EXPECT_EQ(form.Name(), "Form1");
    EXPECT_EQ(form.left, 533);
    EXPECT_EQ(form.caption, "postgreSQL connection test");
    EXPECT_EQ(form.ComponentCount(), 0);
}

TEST_F(ReaderTest, ValuesOfEveryKind)
{
    TDummyForm form;
    // The layout is uneven on purpose of the test: a tab as indentation, one CRLF line end and no
    // line break after the last end must not change the result.
    ReadDescription(form,
                    "object Form: TDummyForm\n"
                    "\tobject Item1: TDummyPanel\r\n"
                    "    Left = -11\n"
                    "    Text = 'It''s ''quoted'' – Grüße'\n"
                    "    Color = clBtnFace\n"
                    "    Options = [biSystemMenu, biMinimize]\n"
                    "    Lines.Strings = (\n"
                    "      'connect_timeout=15'\n"
                    "      ''\n"
                    "      'host=localhost')\n"
                    "  end\n"
                    "  object Item2: TDummyItem\n"
                    "    Text = ''\n"
                    "    Options = []\n"
                    "    Lines.Strings = ('')\n"
                    "  end\n"
                    "  object Item3: TDummyItem\n"
                    "    Lines.Strings = ()\n"
                    "  end\n"
                    "end");
    TDummyItem& item1 = Item(*form.FindComponent("Item1"));
    EXPECT_EQ(item1.left, -11);
    // Inside quotes a doubled quote stands for one, so 'It''s ''quoted''' becomes It's 'quoted'.
    // The text beyond ASCII has to come through unchanged.
    EXPECT_EQ(item1.text, "It's 'quoted' – Grüße");
    EXPECT_EQ(item1.color, "clBtnFace");
    EXPECT_EQ(item1.options, (std::vector<std::string>{"biSystemMenu", "biMinimize"}));
    // The empty string in the middle counts as a line of its own, giving three entries rather than
    // two.
    EXPECT_EQ(item1.lines, (std::vector<std::string>{"connect_timeout=15", "", "host=localhost"}));
    TDummyItem& item2 = Item(*form.FindComponent("Item2"));
    EXPECT_EQ(item2.text, "");
    EXPECT_TRUE(item2.options.empty());
    // A list holding one empty string has one line, while the empty list of Item3 below has none.
    // The two must stay distinct.
    EXPECT_EQ(item2.lines, std::vector<std::string>{""});
    EXPECT_TRUE(Item(*form.FindComponent("Item3")).lines.empty());
}

// Item1 names Item3 before that object appears in the text, so the reference cannot be resolved on
// the spot. That is why the log has Item1.Text ahead of Item1.Buddy although Buddy is written
// first.
TEST_F(ReaderTest, ReferencesResolveAfterAllComponentsExistInTheOrderRead)
{
    TDummyForm form;
    ReadDescription(form,
                    "object Form: TDummyForm\n"
                    "  object Item1: TDummyItem\n"
                    "    Buddy = Item3\n"
                    "    Text = 'one'\n"
                    "  end\n"
                    "  object Item2: TDummyItem\n"
                    "    Buddy = Item1\n"
                    "  end\n"
                    "  object Item3: TDummyItem\n"
                    "    Left = 3\n"
                    "  end\n"
                    "end\n");
    EXPECT_EQ(Item(*form.FindComponent("Item1")).buddy, form.FindComponent("Item3"));
    EXPECT_EQ(Item(*form.FindComponent("Item2")).buddy, form.FindComponent("Item1"));
    // Every component is still loading while properties and references are set; Loaded()
    // comes last, the root first, then the components as created.
    EXPECT_EQ(form.log, (std::vector<std::string>{
                            "set Item1.Text",
                            "set Item3.Left loading",
                            "ref Item1.Buddy loading",
                            "ref Item2.Buddy loading",
                            "loaded Form",
                            "loaded Item1",
                            "loaded Item2",
                            "loaded Item3",
                        }));
    EXPECT_FALSE(form.Loading());
    for (int i = 0; i < form.ComponentCount(); ++i)
        EXPECT_FALSE(form.Component(i)->Loading()) << form.Component(i)->Name();
}

struct BadDescription {
    // Becomes the last part of the test's name, so it must be unique in the suite and made of
    // letters and digits.
    const char* name;
    const char* text;
    const char* message; // the whole message
};

// Joins the registering SetUp of ReaderTest with a parameter per row, so the dummies are known
// before a bad description is read.
class ReaderErrorTest : public ReaderTest, public ::testing::WithParamInterface<BadDescription> {};

TEST_P(ReaderErrorTest, FailsWithALineAndACause)
{
    TDummyForm form;
    // Only EReadError is caught, so a different exception type reaches GoogleTest and fails the
    // test, as does a read that ends without one.
    try {
        ReadDescription(form, GetParam().text);
        FAIL() << "no exception";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ReaderErrorTest,
    ::testing::Values(
        BadDescription{"UnknownClass", "object Form: TDummyForm\n\n  object X: TNope\n  end\nend\n",
                       "Zeile 3: Klasse TNope nicht gefunden"},
        BadDescription{"UnknownProperty", "object Form: TDummyForm\n  object Item1: TDummyItem\n    Nope = 1\n  end\nend\n",
                       "Zeile 3: Eigenschaft Item1.Nope existiert nicht"},
        BadDescription{"PropertyOfADescendantOnly", "object Form: TDummyForm\n  Text = 'x'\nend\n",
                       "Zeile 2: Eigenschaft Form.Text existiert nicht"},
        BadDescription{"WrongValueKind", "object Form: TDummyForm\n  object Item1: TDummyItem\n    Text = 12\n  end\nend\n",
                       "Zeile 3: Fehler beim Lesen von Item1.Text: Zeichenkette erwartet, Zahl gefunden"},
        BadDescription{"MissingReference", "object Form: TDummyForm\n  object Item1: TDummyItem\n    Buddy = Item9\n  end\nend\n",
                       "Zeile 3: Fehler beim Lesen von Item1.Buddy: Komponente Item9 nicht gefunden"},
        BadDescription{"DuplicateName", "object Form: TDummyForm\n  object A: TDummyItem\n  end\n  object a: TDummyItem\n  end\nend\n",
                       "Zeile 4: Eine Komponente mit der Bezeichnung a existiert bereits"},
        BadDescription{"RootOfAnotherClass", "object Form: TDummyForm1\nend\n",
                       "Zeile 1: Klasse TDummyForm1 passt nicht zu TDummyForm"},
        BadDescription{"RootClassNotCreatable", "object Form: TDummyForm\n  object F: TDummyForm\n  end\nend\n",
                       "Zeile 2: Klasse TDummyForm kann nicht erzeugt werden"},
        BadDescription{"MissingEnd", "object Form: TDummyForm\n  object Item1: TDummyItem\n  end\n",
                       "Zeile 4: 'end' erwartet"},
        BadDescription{"TextAfterEnd", "object Form: TDummyForm\nend\nobject B: TDummyForm\nend\n",
                       "Zeile 3: Text nach dem letzten 'end'"},
        BadDescription{"UnterminatedString", "object Form: TDummyForm\n  Caption = 'abc\nend\n",
                       "Zeile 2: Zeichenkette nicht abgeschlossen"},
        BadDescription{"MissingEquals", "object Form: TDummyForm\n  Caption 'abc'\nend\n",
                       "Zeile 2: '=' erwartet"},
        BadDescription{"MissingValue", "object Form: TDummyForm\n  Caption =\nend\n",
                       "Zeile 3: Ungültiger Wert für Form.Caption"},
        BadDescription{"UnclosedSet", "object Form: TDummyForm\n  object I: TDummyItem\n    Options = [a, b\n  end\nend\n",
                       "Zeile 4: ']' erwartet"},
        BadDescription{"NonStringInList", "object Form: TDummyForm\n  object I: TDummyItem\n    Lines.Strings = ('a' 1)\n  end\nend\n",
                       "Zeile 3: ')' erwartet"},
        BadDescription{"IntegerTooLargeForProperty", "object Form: TDummyForm\n  Left = 2147483648\nend\n",
                       "Zeile 2: Fehler beim Lesen von Form.Left: Zahl 2147483648 außerhalb des gültigen Bereichs"},
        BadDescription{"IntegerTooLargeToRead", "object Form: TDummyForm\n  Left = 99999999999999999999\nend\n",
                       "Zeile 2: Zahl zu groß"},
        BadDescription{"StrayCharacter", "object Form: TDummyForm\n  Left = #5\nend\n",
                       "Zeile 2: Unerwartetes Zeichen '#'"},
        BadDescription{"NoObject", "", "Zeile 1: 'object' erwartet"}),
    [](const ::testing::TestParamInfo<BadDescription>& row) { return std::string(row.param.name); });

// An enumeration takes one identifier of its table, a set any of them joined.
struct IdentCase {
    const char* name;
    const char* line;    // inside Item1, on line 3
    unsigned flag;       // Item1's Flag and Flags when the line is read
    unsigned flags;
    const char* message; // the whole message when it is refused, else ""
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the raw
// bytes of the struct.
void PrintTo(const IdentCase& c, std::ostream* os)
{
    *os << c.name;
}

class IdentValueTest : public ReaderTest, public ::testing::WithParamInterface<IdentCase> {};

// A row with an empty message must be read and give both values; a row with a message must throw
// exactly that. The flag and flags of a refused row are not compared.
TEST_P(IdentValueTest, ReadsTheNamedValuesOrRefusesTheLine)
{
    const IdentCase& c = GetParam();
    TDummyForm form;
    const std::string text =
        std::string("object Form: TDummyForm\n  object Item1: TDummyItem\n    ") + c.line + "\n  end\nend\n";
    try {
        ReadDescription(form, text);
        // Reached only when the read succeeded, so a row that expected a message fails here.
        EXPECT_STREQ(c.message, "") << "read";
        const TDummyItem& item = Item(*form.FindComponent("Item1"));
        EXPECT_EQ(item.flag, c.flag);
        EXPECT_EQ(item.flags, c.flags);
    } catch (const EReadError& e) {
        // A row that should have been read has an empty message, so an exception fails the
        // comparison here.
        EXPECT_EQ(e.Message(), c.message);
    }
}

// Members are joined as bits, so their order does not matter and dfTwo given twice stays 2; adding
// them would give 4, which is dfFour. A set is refused for Flag and a bare identifier for Flags,
// even when it names a valid member.
INSTANTIATE_TEST_SUITE_P(
    Idents, IdentValueTest,
    ::testing::Values(
        IdentCase{"EnumMember", "Flag = dfTwo", dfTwo, 0, ""},
        IdentCase{"EnumFirstMember", "Flag = dfOne", dfOne, 0, ""},
        IdentCase{"EnumUnknown", "Flag = dfEight", 0, 0,
                  "Zeile 3: Fehler beim Lesen von Item1.Flag: Ungültiger Eigenschaftswert: dfEight"},
        IdentCase{"EnumOtherCase", "Flag = DFTWO", 0, 0,
                  "Zeile 3: Fehler beim Lesen von Item1.Flag: Ungültiger Eigenschaftswert: DFTWO"},
        IdentCase{"EnumGivenASet", "Flag = [dfOne]", 0, 0,
                  "Zeile 3: Fehler beim Lesen von Item1.Flag: Bezeichner erwartet, Menge gefunden"},
        IdentCase{"SetOfTwo", "Flags = [dfOne, dfFour]", 0, dfOne | dfFour, ""},
        IdentCase{"SetOfAll", "Flags = [dfFour, dfTwo, dfOne]", 0, dfOne | dfTwo | dfFour, ""},
        IdentCase{"EmptySet", "Flags = []", 0, 0, ""},
        IdentCase{"RepeatedMember", "Flags = [dfTwo, dfTwo]", 0, dfTwo, ""},
        IdentCase{"SetWithUnknown", "Flags = [dfOne, dfEight]", 0, 0,
                  "Zeile 3: Fehler beim Lesen von Item1.Flags: Ungültiger Eigenschaftswert: dfEight"},
        IdentCase{"SetGivenAnIdent", "Flags = dfOne", 0, 0, "Zeile 3: Fehler beim Lesen von Item1.Flags: Menge erwartet"}),
    [](const ::testing::TestParamInfo<IdentCase>& row) { return std::string(row.param.name); });

// The least a data set needs to be created by the reader: no records, empty texts, and nothing to
// do on open or close.
class TMemoryDataSet : public TDataSet {
public:
    using TDataSet::TDataSet;
    // Closing has to happen in this destructor, because once the base destructor runs, virtual
    // calls no longer reach the overrides of this class.
    ~TMemoryDataSet() override { Close(); }
    const char* ClassName() const override { return "TMemoryDataSet"; }

protected:
    void InternalOpen() override {}
    void InternalClose() override {}
    int InternalRecordCount() const override { return 0; }
    std::string InternalFieldText(int, int) const override { return {}; }
};

class DataClassesTest : public ReaderTest {
protected:
    void SetUp() override
    {
        // This override replaces the inherited SetUp, so the dummies are registered only through
        // this explicit call; the tests need them for the form and for Item1.
        ReaderTest::SetUp();
        RegisterRtlClasses();
        TClassInfo table;
        table.name = "TMemoryDataSet";
        // The enclosing object is ignored, as the data set takes only an owner.
        table.create = [](TComponent* owner, TComponent*) -> TComponent* { return new TMemoryDataSet(owner); };
        RegisterClass(table);
    }
};

// DataSource1 refers to Table1 before it appears, and the two fields reach the data set's list by
// being nested in it. Both are still owned by the form.
TEST_F(DataClassesTest, FieldsJoinTheirEnclosingDataSetAndTheSourceFindsALaterDataSet)
{
    TDummyForm form;
    ReadDescription(form,
                    "object Form: TDummyForm\n"
                    "  object DataSource1: TDataSource\n"
                    "    DataSet = Table1\n"
                    "  end\n"
                    "  object Table1: TMemoryDataSet\n"
                    "    object Table1username: TStringField\n"
                    "      FieldName = 'username'\n"
                    "      Size = 50\n"
                    "    end\n"
                    "    object Table1nst: TStringField\n"
                    "      FieldName = 'nst'\n"
                    "      Size = 100\n"
                    "    end\n"
                    "  end\n"
                    "  object Loose: TStringField\n"
                    "  end\n"
                    "end\n");
    auto* table = dynamic_cast<TDataSet*>(form.FindComponent("Table1"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(static_cast<TDataSource*>(form.FindComponent("DataSource1"))->DataSet(), table);
    // An ASSERT rather than an EXPECT, since the indexing below is only valid with two fields
    // present.
    ASSERT_EQ(table->Fields().size(), 2u);
    EXPECT_EQ(table->Fields()[0]->Name(), "Table1username");
    EXPECT_EQ(table->Fields()[0]->FieldName(), "username");
    EXPECT_EQ(table->Fields()[0]->Size(), 50);
    EXPECT_EQ(table->Fields()[0]->Owner(), &form);
    EXPECT_EQ(table->Fields()[1]->FieldName(), "nst");
    // The description sets only Size = 100, so the display width must follow from the size.
    EXPECT_EQ(table->Fields()[1]->DisplayWidth(), 100);
    // This field sits directly in the form, which is no data set, so it belongs to none.
    EXPECT_EQ(static_cast<TField*>(form.FindComponent("Loose"))->DataSet(), nullptr);
}

TEST_F(DataClassesTest, DataSourceRefusesAComponentThatIsNoDataSet)
{
    TDummyForm form;
    try {
        ReadDescription(form,
                        "object Form: TDummyForm\n"
                        "  object DataSource1: TDataSource\n"
                        "    DataSet = Item1\n"
                        "  end\n"
                        "  object Item1: TDummyItem\n"
                        "  end\n"
                        "end\n");
        FAIL() << "no exception";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Zeile 3: Fehler beim Lesen von DataSource1.DataSet: Item1 ist keine Datenmenge");
    }
}

} // namespace
