/*
 * Fills the class registry with what a form description needs to build a window: for each class a
 * name, a parent class name, in most cases a create function, and a table from property name to
 * setter. A setter takes the raw TPropValue, converts it with a Prop function that fits the type,
 * and calls the matching method on the object. Names of colours, styles and other constants are
 * translated through the tables at the top. Setters that must look something up on the form, such
 * as an event method or a data source, also receive the root component.
 */
#include "RegisterFormsClasses.h"

#include "ClassRegistry.h"
#include "DescriptionReader.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TDBGrid.h"
#include "TDataSource.h"
#include "TEdit.h"
#include "TForm.h"
#include "TLabel.h"
#include "TMemo.h"

namespace {

// The names PropColor can resolve. Supporting a further colour name takes a new row here; colours
// given as numbers don't use this table.
constexpr TIdentValue<TColor> kColors[] = {
    {"clBlack", clBlack},         {"clWhite", clWhite},
    {"clWindow", clWindow},       {"clWindowText", clWindowText},
    {"clBtnFace", clBtnFace},     {"clBtnText", clBtnText},
    {"clHighlight", clHighlight}, {"clHighlightText", clHighlightText},
};

constexpr TIdentValue<TFontStyle> kFontStyles[] = {
    {"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}};

constexpr TIdentValue<TBorderIcon> kBorderIcons[] = {
    {"biSystemMenu", biSystemMenu}, {"biMinimize", biMinimize}, {"biMaximize", biMaximize}, {"biHelp", biHelp}};

constexpr TIdentValue<TPosition> kPositions[] = {
    {"poDesigned", TPosition::poDesigned}, {"poMainFormCenter", TPosition::poMainFormCenter}};

constexpr TIdentValue<TScrollStyle> kScrollStyles[] = {
    {"ssNone", TScrollStyle::ssNone},
    {"ssHorizontal", TScrollStyle::ssHorizontal},
    {"ssVertical", TScrollStyle::ssVertical},
    {"ssBoth", TScrollStyle::ssBoth},
};

// A control sits in the control whose object encloses it in the description.
template <class T> TComponent* CreateControl(TComponent* owner, TComponent* parent)
{
    // The cast yields null when there is no enclosing object or it is not a TControl; the control
    // is then still created, with its owner but a null parent control.
    return new T(owner, dynamic_cast<TControl*>(parent));
}

template <class T> TClassInfo ControlClass(const char* name)
{
    // The position and size properties are not repeated per control: they are entered once, under
    // the name "TControl" used here as parent.
    return {.name = name, .parent = "TControl", .create = &CreateControl<T>};
}

TColor PropColor(const TPropValue& value)
{
    // A number is cast as it stands, with no lookup in kColors, so a colour without a name in the
    // table can still be given.
    if (value.kind == TPropValue::Kind::Integer)
        return static_cast<TColor>(PropInteger(value));
    return PropEnum(value, kColors);
}

template <class T> TPropInfo CaptionSetter()
{
    return Setter<T>([](T& c, const TPropValue& v) { c.SetCaption(PropString(v)); });
}

template <class T> TPropInfo ReadOnlySetter()
{
    return Setter<T>([](T& c, const TPropValue& v) { c.SetReadOnly(PropBoolean(v)); });
}

// Font.Name, Font.Height, ... of a font reached through `get`/`set` on class T.
template <class T, class Get, class Set>
void AddFontProps(TClassInfo& info, const std::string& prefix, Get get, Set set)
{
    // Each setter reads the current font, changes one field and writes the whole font back.
    // Setting Height to -11 and then Name therefore needs the getter to return what the setter
    // stored, or the second call would lose the -11. The accessors are captured by value because
    // the setters outlive this function inside info.props.
    auto change = [get, set](auto edit) {
        return Setter<T>([get, set, edit](T& self, const TPropValue& v) {
            TFont font = get(self);
            edit(font, v);
            set(self, font);
        });
    };
    // DEFAULT_CHARSET and friends: Qt picks glyphs by Unicode, so only a number is kept.
    info.props[prefix + ".Charset"] = change([](TFont& f, const TPropValue& v) {
        // An identifier is read but its result is dropped, so Charset keeps the value it had.
        if (v.kind == TPropValue::Kind::Integer)
            f.Charset = PropInteger(v);
        else
            PropIdent(v);
    });
    info.props[prefix + ".Color"] = change([](TFont& f, const TPropValue& v) { f.Color = PropColor(v); });
    info.props[prefix + ".Height"] = change([](TFont& f, const TPropValue& v) { f.Height = PropInteger(v); });
    info.props[prefix + ".Name"] = change([](TFont& f, const TPropValue& v) { f.Name = PropString(v); });
    // The set replaces the previous style; it is not merged with it.
    info.props[prefix + ".Style"] = change([](TFont& f, const TPropValue& v) { f.Style = PropSet(v, kFontStyles); });
}

void RegisterControl()
{
    // No create function is given, so this entry only carries properties. They must all be in
    // place before RegisterClass, which takes info by move.
    TClassInfo info{.name = "TControl"};
    info.props["Left"] = Setter<TControl>([](TControl& c, const TPropValue& v) { c.SetLeft(PropInteger(v)); });
    info.props["Top"] = Setter<TControl>([](TControl& c, const TPropValue& v) { c.SetTop(PropInteger(v)); });
    info.props["Width"] = Setter<TControl>([](TControl& c, const TPropValue& v) { c.SetWidth(PropInteger(v)); });
    info.props["Height"] = Setter<TControl>([](TControl& c, const TPropValue& v) { c.SetHeight(PropInteger(v)); });
    info.props["TabOrder"] = Setter<TControl>([](TControl& c, const TPropValue& v) { c.SetTabOrder(PropInteger(v)); });
    RegisterClass(std::move(info));
}

void RegisterForm()
{
    TClassInfo info{.name = "TForm", .parent = "TControl", .create = &CreateOwned<TForm>};
    info.props["Caption"] = CaptionSetter<TForm>();
    info.props["Color"] = Setter<TForm>([](TForm& f, const TPropValue& v) { f.SetColor(PropColor(v)); });
    info.props["BorderIcons"] = Setter<TForm>([](TForm& f, const TPropValue& v) {
        f.SetBorderIcons(PropSet(v, kBorderIcons));
    });
    info.props["Position"] = Setter<TForm>([](TForm& f, const TPropValue& v) {
        f.SetPosition(PropEnum(v, kPositions));
    });
    info.props["Scaled"] = Setter<TForm>([](TForm& f, const TPropValue& v) { f.SetScaled(PropBoolean(v)); });
    // These three get no code here that applies a value to the form; the entries only make the
    // names part of TForm's table.
    info.props["PixelsPerInch"] = IgnoredSetter();
    info.props["TextHeight"] = IgnoredSetter();
    info.props["OldCreateOrder"] = IgnoredSetter();
    AddFontProps<TForm>(
        info, "Font", [](TForm& f) { return f.Font(); }, [](TForm& f, const TFont& font) { f.SetFont(font); });
    RegisterClass(std::move(info));
}

void RegisterLabel()
{
    TClassInfo info = ControlClass<TLabel>("TLabel");
    info.props["Caption"] = CaptionSetter<TLabel>();
    RegisterClass(std::move(info));
}

void RegisterEdit()
{
    TClassInfo info = ControlClass<TEdit>("TEdit");
    info.props["Text"] = Setter<TEdit>([](TEdit& c, const TPropValue& v) { c.SetText(PropString(v)); });
    info.props["PasswordChar"] = Setter<TEdit>([](TEdit& c, const TPropValue& v) {
        const std::string& text = PropString(v);
        // The length counts bytes: "*" is accepted, an empty text becomes '\0', and "**" raises
        // the error before the edit is changed.
        if (text.size() > 1)
            throw EReadError("Ein Zeichen erwartet");
        c.SetPasswordChar(text.empty() ? '\0' : text[0]);
    });
    RegisterClass(std::move(info));
}

void RegisterCheckBox()
{
    TClassInfo info = ControlClass<TCheckBox>("TCheckBox");
    info.props["Caption"] = CaptionSetter<TCheckBox>();
    RegisterClass(std::move(info));
}

void RegisterButton()
{
    TClassInfo info = ControlClass<TButton>("TButton");
    info.props["Caption"] = CaptionSetter<TButton>();
    info.props["OnClick"] = ReferenceSetter<TButton>([](TButton& c, const TPropValue& v, TComponent& root) {
        const std::string& name = PropIdent(v);
        auto* form = dynamic_cast<TForm*>(&root);
        // A root that is not a TForm gives an empty event, so it ends in the same error as an
        // unknown method name, and OnClick is left untouched.
        TNotifyEvent method = form ? form->FindMethod(name) : TNotifyEvent();
        if (!method)
            throw EReadError("Methode " + name + " nicht gefunden");
        c.OnClick = std::move(method);
    });
    RegisterClass(std::move(info));
}

void RegisterMemo()
{
    TClassInfo info = ControlClass<TMemo>("TMemo");
    // The dotted name is a single flat key, like "Font.Height"; there is no separate "Lines"
    // entry.
    info.props["Lines.Strings"] = Setter<TMemo>([](TMemo& c, const TPropValue& v) { c.SetLines(PropStrings(v)); });
    info.props["ReadOnly"] = ReadOnlySetter<TMemo>();
    info.props["ScrollBars"] = Setter<TMemo>([](TMemo& c, const TPropValue& v) {
        c.SetScrollBars(PropEnum(v, kScrollStyles));
    });
    RegisterClass(std::move(info));
}

void RegisterGrid()
{
    TClassInfo info = ControlClass<TDBGrid>("TDBGrid");
    info.props["DataSource"] = ReferenceSetter<TDBGrid>([](TDBGrid& c, const TPropValue& v, TComponent& root) {
        c.SetDataSource(&PropComponentOf<TDataSource>(v, root, "keine Datenquelle"));
    });
    info.props["ReadOnly"] = ReadOnlySetter<TDBGrid>();
    // Yields keys such as "TitleFont.Color"; the shared helper works on the title font through
    // these two accessors.
    AddFontProps<TDBGrid>(
        info, "TitleFont", [](TDBGrid& g) { return g.TitleFont(); },
        [](TDBGrid& g, const TFont& font) { g.SetTitleFont(font); });
    RegisterClass(std::move(info));
}

} // namespace

// The functions above are local to this file, so a new class takes effect only once its function
// is called here. TControl goes first, ahead of the classes that name it as parent.
void RegisterFormsClasses()
{
    RegisterControl();
    RegisterForm();
    RegisterLabel();
    RegisterEdit();
    RegisterCheckBox();
    RegisterButton();
    RegisterMemo();
    RegisterGrid();
}
