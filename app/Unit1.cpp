/*
 * Builds the connection window from its stored description and lets its two buttons open and close
 * a database table. The constructor registers the form's class name, reads the description into
 * the form and then fills the component fields by name lookup, so the handlers can use them
 * without null checks. FindMethod turns handler names into calls on this form. Opening copies the
 * inputs one way into the connection and the table, and a failed open ends as text in the memo.
 */
#include "Unit1.h"

#include "ClassRegistry.h"
#include "DescriptionReader.h"
#include "Exceptions.h"
#include "StrToIntDef.h"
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

#include <cstdint>

extern const char TFORM1[];

TForm1* Form1 = nullptr;

namespace {

// The description names the root's class; its properties are the form's.
void RegisterFormClass()
{
    // The static runs the lambda on the first form only; later forms find the class already
    // registered.
    static const bool registered = [] {
        TClassInfo info;
        info.name = "TForm1";
        info.parent = "TForm";
        RegisterClass(std::move(info));
        return true;
    }();
    (void)registered;
}

template <class T> void Bind(TComponent& form, T*& field, const char* name)
{
    // The cast gives null for a missing name and for a component of another type, so both end in
    // the same EReadError.
    field = dynamic_cast<T*>(form.FindComponent(name));
    if (!field)
        throw EReadError(std::string("Komponente ") + name + " nicht gefunden");
}

} // namespace

TForm1::TForm1(TComponent* owner) : TForm(owner)
{
    RegisterFormClass();
    ReadDescription(*this, TFORM1);
    // The lookups need the components that ReadDescription creates, so they cannot move above it.
    Bind(*this, Label1, "Label1");
    Bind(*this, Label2, "Label2");
    Bind(*this, Edit1, "Edit1");
    Bind(*this, Edit2, "Edit2");
    Bind(*this, Label3, "Label3");
    Bind(*this, Edit3, "Edit3");
    Bind(*this, Label4, "Label4");
    Bind(*this, Edit4, "Edit4");
    Bind(*this, Label5, "Label5");
    Bind(*this, Label6, "Label6");
    Bind(*this, Edit5, "Edit5");
    Bind(*this, Edit6, "Edit6");
    Bind(*this, PSQLDatabase1, "PSQLDatabase1");
    Bind(*this, PSQLTable1, "PSQLTable1");
    Bind(*this, DataSource1, "DataSource1");
    Bind(*this, DBGrid1, "DBGrid1");
    Bind(*this, Button1, "Button1");
    Bind(*this, Button2, "Button2");
    Bind(*this, Memo1, "Memo1");
    Bind(*this, CheckBox1, "CheckBox1");
    Bind(*this, PSQLTable1username, "PSQLTable1username");
    Bind(*this, PSQLTable1nst, "PSQLTable1nst");
}

void TForm1::Button1Click(TComponent* /*Sender*/)
{
    // Closing comes first, so no setting changes under an open table.
    PSQLTable1->Close();
    PSQLDatabase1->SetHost(Edit1->Text());
    PSQLDatabase1->SetPort(static_cast<uint32_t>(StrToIntDef(Edit2->Text(), 5432)));
    PSQLDatabase1->SetDatabaseName(Edit3->Text());
    PSQLDatabase1->SetUserName(Edit5->Text());
    PSQLDatabase1->SetUserPassword(Edit6->Text());
    // Ticked turns SSL off and unticked demands it, whatever the caption suggests.
    PSQLDatabase1->SetSSLMode(CheckBox1->Checked() ? sslDisable : sslRequire);
    PSQLTable1->SetTableName(Edit4->Text());
    // Only Open is guarded: an exception from the setters above leaves the handler instead of
    // reaching the memo.
    try {
        PSQLTable1->Open();
    } catch (const Exception& e) {
        Memo1->Append(e.Message());
    }
}

void TForm1::Button2Click(TComponent* /*Sender*/)
{
    PSQLTable1->Close();
}

TNotifyEvent TForm1::FindMethod(const std::string& name)
{
    if (name == "Button1Click")
        return [this](TComponent* sender) { Button1Click(sender); };
    if (name == "Button2Click")
        return [this](TComponent* sender) { Button2Click(sender); };
    return TForm::FindMethod(name);
}

const TModule& Unit1Module()
{
    static const TModule module{"Unit1", nullptr, nullptr};
    return module;
}
