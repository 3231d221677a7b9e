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

template <class T> T& As(TComponent& c)
{
    return static_cast<T&>(c);
}

// Setter of a property of class T from a plain value.
template <class T, class F> TPropInfo Prop(F apply)
{
    return {[apply](TComponent& self, const TPropValue& value, TComponent&) { apply(As<T>(self), value); }, false};
}

TControl* ParentControl(TComponent* parent)
{
    return dynamic_cast<TControl*>(parent);
}

TColor PropColor(const TPropValue& value)
{
    if (value.kind == TPropValue::Kind::Integer)
        return static_cast<TColor>(PropInteger(value));
    return ColorFromIdent(PropIdent(value));
}

// Font.Name, Font.Height, ... of a font reached through `get`/`set` on class T.
template <class T, class Get, class Set>
void AddFontProps(TClassInfo& info, const std::string& prefix, Get get, Set set)
{
    auto change = [get, set](auto edit) {
        return Prop<T>([get, set, edit](T& self, const TPropValue& v) {
            TFont font = get(self);
            edit(font, v);
            set(self, font);
        });
    };
    // DEFAULT_CHARSET and friends: Qt picks glyphs by Unicode, so only a number is kept.
    info.props[prefix + ".Charset"] = change([](TFont& f, const TPropValue& v) {
        if (v.kind == TPropValue::Kind::Integer)
            f.Charset = PropInteger(v);
        else
            PropIdent(v);
    });
    info.props[prefix + ".Color"] = change([](TFont& f, const TPropValue& v) { f.Color = PropColor(v); });
    info.props[prefix + ".Height"] = change([](TFont& f, const TPropValue& v) { f.Height = PropInteger(v); });
    info.props[prefix + ".Name"] = change([](TFont& f, const TPropValue& v) { f.Name = PropString(v); });
    info.props[prefix + ".Style"] = change([](TFont& f, const TPropValue& v) {
        if (v.kind != TPropValue::Kind::Set)
            throw EReadError("Menge erwartet");
        f.Style = 0;
        for (const std::string& item : v.items)
            f.Style |= FontStyleFromIdent(item);
    });
}

TScrollStyle ScrollStyleFromIdent(const std::string& ident)
{
    if (ident == "ssNone")
        return TScrollStyle::ssNone;
    if (ident == "ssHorizontal")
        return TScrollStyle::ssHorizontal;
    if (ident == "ssVertical")
        return TScrollStyle::ssVertical;
    if (ident == "ssBoth")
        return TScrollStyle::ssBoth;
    throw EReadError("Ungültiger Eigenschaftswert: " + ident);
}

TBorderIcon BorderIconFromIdent(const std::string& ident)
{
    if (ident == "biSystemMenu")
        return biSystemMenu;
    if (ident == "biMinimize")
        return biMinimize;
    if (ident == "biMaximize")
        return biMaximize;
    if (ident == "biHelp")
        return biHelp;
    throw EReadError("Ungültiger Eigenschaftswert: " + ident);
}

// Design-time values that have no effect at run time.
TPropInfo Ignored()
{
    return {[](TComponent&, const TPropValue&, TComponent&) {}, false};
}

void RegisterControl()
{
    TClassInfo info;
    info.name = "TControl";
    info.props["Left"] = Prop<TControl>([](TControl& c, const TPropValue& v) { c.SetLeft(PropInteger(v)); });
    info.props["Top"] = Prop<TControl>([](TControl& c, const TPropValue& v) { c.SetTop(PropInteger(v)); });
    info.props["Width"] = Prop<TControl>([](TControl& c, const TPropValue& v) { c.SetWidth(PropInteger(v)); });
    info.props["Height"] = Prop<TControl>([](TControl& c, const TPropValue& v) { c.SetHeight(PropInteger(v)); });
    info.props["TabOrder"] = Prop<TControl>([](TControl& c, const TPropValue& v) { c.SetTabOrder(PropInteger(v)); });
    RegisterClass(std::move(info));
}

void RegisterForm()
{
    TClassInfo info;
    info.name = "TForm";
    info.parent = "TControl";
    info.create = [](TComponent* owner, TComponent*) -> TComponent* { return new TForm(owner); };
    info.props["Caption"] = Prop<TForm>([](TForm& f, const TPropValue& v) { f.SetCaption(PropString(v)); });
    info.props["Color"] = Prop<TForm>([](TForm& f, const TPropValue& v) { f.SetColor(PropColor(v)); });
    info.props["BorderIcons"] = Prop<TForm>([](TForm& f, const TPropValue& v) {
        if (v.kind != TPropValue::Kind::Set)
            throw EReadError("Menge erwartet");
        TBorderIcons icons = 0;
        for (const std::string& item : v.items)
            icons |= BorderIconFromIdent(item);
        f.SetBorderIcons(icons);
    });
    info.props["Position"] = Prop<TForm>([](TForm& f, const TPropValue& v) {
        const std::string& ident = PropIdent(v);
        if (ident == "poDesigned")
            f.SetPosition(TPosition::poDesigned);
        else if (ident == "poMainFormCenter")
            f.SetPosition(TPosition::poMainFormCenter);
        else
            throw EReadError("Ungültiger Eigenschaftswert: " + ident);
    });
    info.props["Scaled"] = Prop<TForm>([](TForm& f, const TPropValue& v) { f.SetScaled(PropBoolean(v)); });
    info.props["PixelsPerInch"] = Ignored();
    info.props["TextHeight"] = Ignored();
    info.props["OldCreateOrder"] = Ignored();
    AddFontProps<TForm>(
        info, "Font", [](TForm& f) { return f.Font(); }, [](TForm& f, const TFont& font) { f.SetFont(font); });
    RegisterClass(std::move(info));
}

void RegisterLabel()
{
    TClassInfo info;
    info.name = "TLabel";
    info.parent = "TControl";
    info.create = [](TComponent* owner, TComponent* parent) -> TComponent* {
        return new TLabel(owner, ParentControl(parent));
    };
    info.props["Caption"] = Prop<TLabel>([](TLabel& c, const TPropValue& v) { c.SetCaption(PropString(v)); });
    RegisterClass(std::move(info));
}

void RegisterEdit()
{
    TClassInfo info;
    info.name = "TEdit";
    info.parent = "TControl";
    info.create = [](TComponent* owner, TComponent* parent) -> TComponent* {
        return new TEdit(owner, ParentControl(parent));
    };
    info.props["Text"] = Prop<TEdit>([](TEdit& c, const TPropValue& v) { c.SetText(PropString(v)); });
    info.props["PasswordChar"] = Prop<TEdit>([](TEdit& c, const TPropValue& v) {
        const std::string& text = PropString(v);
        if (text.size() > 1)
            throw EReadError("Ein Zeichen erwartet");
        c.SetPasswordChar(text.empty() ? '\0' : text[0]);
    });
    RegisterClass(std::move(info));
}

void RegisterCheckBox()
{
    TClassInfo info;
    info.name = "TCheckBox";
    info.parent = "TControl";
    info.create = [](TComponent* owner, TComponent* parent) -> TComponent* {
        return new TCheckBox(owner, ParentControl(parent));
    };
    info.props["Caption"] = Prop<TCheckBox>([](TCheckBox& c, const TPropValue& v) { c.SetCaption(PropString(v)); });
    RegisterClass(std::move(info));
}

void RegisterButton()
{
    TClassInfo info;
    info.name = "TButton";
    info.parent = "TControl";
    info.create = [](TComponent* owner, TComponent* parent) -> TComponent* {
        return new TButton(owner, ParentControl(parent));
    };
    info.props["Caption"] = Prop<TButton>([](TButton& c, const TPropValue& v) { c.SetCaption(PropString(v)); });
    info.props["OnClick"] = {[](TComponent& self, const TPropValue& v, TComponent& root) {
        const std::string& name = PropIdent(v);
        auto* form = dynamic_cast<TForm*>(&root);
        TNotifyEvent method = form ? form->FindMethod(name) : TNotifyEvent();
        if (!method)
            throw EReadError("Methode " + name + " nicht gefunden");
        As<TButton>(self).OnClick = std::move(method);
    }, true};
    RegisterClass(std::move(info));
}

void RegisterMemo()
{
    TClassInfo info;
    info.name = "TMemo";
    info.parent = "TControl";
    info.create = [](TComponent* owner, TComponent* parent) -> TComponent* {
        return new TMemo(owner, ParentControl(parent));
    };
    info.props["Lines.Strings"] = Prop<TMemo>([](TMemo& c, const TPropValue& v) {
        if (v.kind != TPropValue::Kind::Strings)
            throw EReadError("Zeichenkettenliste erwartet");
        c.SetLines(v.items);
    });
    info.props["ReadOnly"] = Prop<TMemo>([](TMemo& c, const TPropValue& v) { c.SetReadOnly(PropBoolean(v)); });
    info.props["ScrollBars"] = Prop<TMemo>([](TMemo& c, const TPropValue& v) {
        c.SetScrollBars(ScrollStyleFromIdent(PropIdent(v)));
    });
    RegisterClass(std::move(info));
}

void RegisterGrid()
{
    TClassInfo info;
    info.name = "TDBGrid";
    info.parent = "TControl";
    info.create = [](TComponent* owner, TComponent* parent) -> TComponent* {
        return new TDBGrid(owner, ParentControl(parent));
    };
    info.props["DataSource"] = {[](TComponent& self, const TPropValue& v, TComponent& root) {
        auto* source = dynamic_cast<TDataSource*>(&PropComponent(v, root));
        if (!source)
            throw EReadError(PropIdent(v) + " ist keine Datenquelle");
        As<TDBGrid>(self).SetDataSource(source);
    }, true};
    info.props["ReadOnly"] = Prop<TDBGrid>([](TDBGrid& c, const TPropValue& v) { c.SetReadOnly(PropBoolean(v)); });
    AddFontProps<TDBGrid>(
        info, "TitleFont", [](TDBGrid& g) { return g.TitleFont(); },
        [](TDBGrid& g, const TFont& font) { g.SetTitleFont(font); });
    RegisterClass(std::move(info));
}

} // namespace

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
