#pragma once

#include "ModuleTable.h"
#include "TForm.h"

class TLabel;
class TEdit;
class TCheckBox;
class TButton;
class TMemo;
class TDBGrid;
class TDataSource;
class TStringField;
class TPSQLDatabase;
class TPSQLTable;

// The connection test window, built from its stored description.
class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* owner);

    const char* ClassName() const override { return "TForm1"; }

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* Edit1 = nullptr;
    TEdit* Edit2 = nullptr;
    TLabel* Label3 = nullptr;
    TEdit* Edit3 = nullptr;
    TLabel* Label4 = nullptr;
    TEdit* Edit4 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TEdit* Edit5 = nullptr;
    TEdit* Edit6 = nullptr;
    TPSQLDatabase* PSQLDatabase1 = nullptr;
    TPSQLTable* PSQLTable1 = nullptr;
    TDataSource* DataSource1 = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TMemo* Memo1 = nullptr;
    TCheckBox* CheckBox1 = nullptr;
    TStringField* PSQLTable1username = nullptr;
    TStringField* PSQLTable1nst = nullptr;

    // "open": takes the window's settings into the connection and the table, then opens the table.
    void Button1Click(TComponent* Sender);
    // "close"
    void Button2Click(TComponent* Sender);

    TNotifyEvent FindMethod(const std::string& name) override;
};

extern TForm1* Form1;

// The window module: nothing to start or end.
const TModule& Unit1Module();
