/*
 * Builds a tree of components from its text description and fills in their properties. Lexer cuts
 * the text into tokens with one token of look-ahead, and Reader walks the nested objects
 * recursively, creating components through the class registry and setting plain properties as they
 * are read. Properties that refer to other components wait until the whole tree exists, and the
 * Loaded calls come last. The Prop functions at the end are for setters: they check a value's kind
 * and range and throw EReadError, to which Reader adds the line and the property path.
 */
#include "DescriptionReader.h"

#include "TComponent.h"

#include <cctype>
#include <climits>
#include <utility>
#include <vector>

namespace {

struct Token {
    enum class Kind { Ident, Integer, String, Symbol, End };
    Kind kind = Kind::End;
    std::string text; // identifier, string contents, or the symbol character
    long long integer = 0;
    int line = 0;
};

// Being noreturn lets callers such as ReadValue end in a Fail call without a return statement
// after it.
[[noreturn]] void Fail(int line, const std::string& message)
{
    throw EReadError("Zeile " + std::to_string(line) + ": " + message);
}

bool IsIdentStart(char c)
{
    // The cast is needed because isalpha is undefined for negative values, which bytes above 127
    // have where char is signed.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentChar(char c)
{
    // The dot makes a dotted name such as Font.Name a single token, which is then looked up as one
    // property name.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

class Lexer {
public:
    // Reads the first token at once, so Peek is valid from the start. The text is held by
    // reference and must outlive the lexer.
    explicit Lexer(const std::string& text) : text_(text) { Advance(); }

    const Token& Peek() const { return current_; }

    Token Take()
    {
        // Advance overwrites current_, so a reference obtained from Peek shows the following token
        // after a Take. A malformed following token also throws here, before the caller receives
        // the one it asked for.
        Token t = std::move(current_);
        Advance();
        return t;
    }

private:
    void Advance()
    {
        SkipBlanks();
        current_ = Token{};
        current_.line = line_;
        if (pos_ >= text_.size())
            return;
        const char c = text_[pos_];
        if (IsIdentStart(c)) {
            const size_t start = pos_;
            while (pos_ < text_.size() && IsIdentChar(text_[pos_]))
                ++pos_;
            current_.kind = Token::Kind::Ident;
            current_.text = text_.substr(start, pos_ - start);
        } else if (IsDigit(c) || (c == '-' && pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1]))) {
            ReadInteger();
        } else if (c == '\'') {
            ReadString();
        } else if (c == '=' || c == ':' || c == '[' || c == ']' || c == '(' || c == ')' || c == ',') {
            current_.kind = Token::Kind::Symbol;
            current_.text = std::string(1, c);
            ++pos_;
        } else {
            Fail(line_, "Unerwartetes Zeichen '" + std::string(1, c) + "'");
        }
    }

    void SkipBlanks()
    {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            // Only LF counts, so CR LF is one line. Strings cannot span lines, which makes this
            // the one place where line_ has to move.
            if (c == '\n')
                ++line_;
            else if (c != ' ' && c != '\t' && c != '\r')
                return;
            ++pos_;
        }
    }

    void ReadInteger()
    {
        const bool negative = text_[pos_] == '-';
        if (negative)
            ++pos_;
        // Accumulate negatively so the smallest value fits.
        long long value = 0;
        while (pos_ < text_.size() && IsDigit(text_[pos_])) {
            const int digit = text_[pos_] - '0';
            // Tests whether value * 10 - digit would fall below LLONG_MIN, without overflowing;
            // the division rounds toward zero. With value -922337203685477580, digit 8 has the
            // limit -922337203685477580 and passes, while digit 9 has the limit
            // -922337203685477579 and fails.
            if (value < (LLONG_MIN + digit) / 10)
                Fail(line_, "Zahl zu groß");
            value = value * 10 - digit;
            ++pos_;
        }
        // Rejects 12ab and 1.5 as a whole instead of splitting them into a number and something
        // else.
        if (pos_ < text_.size() && IsIdentChar(text_[pos_]))
            Fail(line_, "Ungültige Zahl");
        if (!negative) {
            // The smallest value has no positive counterpart, so negating it would overflow:
            // 9223372036854775808 is accepted with a minus sign but not without one.
            if (value == LLONG_MIN)
                Fail(line_, "Zahl zu groß");
            value = -value;
        }
        current_.kind = Token::Kind::Integer;
        current_.integer = value;
    }

    void ReadString()
    {
        ++pos_;
        std::string s;
        for (;;) {
            if (pos_ >= text_.size() || text_[pos_] == '\n' || text_[pos_] == '\r')
                Fail(line_, "Zeichenkette nicht abgeschlossen");
            const char c = text_[pos_++];
            if (c == '\'') {
                // A doubled quote stands for one quote inside the string: 'It''s' gives It's, and
                // '' alone is the empty string.
                if (pos_ < text_.size() && text_[pos_] == '\'') {
                    s += '\'';
                    ++pos_;
                    continue;
                }
                break;
            }
            s += c;
        }
        current_.kind = Token::Kind::String;
        current_.text = std::move(s);
    }

    const std::string& text_;
    size_t pos_ = 0;
    int line_ = 1;
    Token current_;
};

// A reference property put off until the tree is complete. The prop pointer leads into the class
// registry, so that class must not be registered again during a read. Path and line are copied
// because the lexer has moved on by the time the setter runs.
struct PendingReference {
    TComponent* component;
    const TPropInfo* prop;
    TPropValue value;
    std::string path; // Component.Property, for messages
    int line;
};

class Reader {
public:
    Reader(TComponent& root, const std::string& text) : root_(root), lexer_(text) {}

    void Run()
    {
        ReadObject(nullptr);
        if (lexer_.Peek().kind != Token::Kind::End)
            Fail(lexer_.Peek().line, "Text nach dem letzten 'end'");
        // By now every object has been created, so a property may name a component that is
        // described further down. Text left after the final 'end' has already failed above, before
        // any of these setters ran.
        for (PendingReference& ref : references_)
            Apply(*ref.component, *ref.prop, ref.value, ref.path, ref.line);
        // Runs after the references, so a component finds its properties set. The order is that of
        // the description, an enclosing object before the objects inside it.
        for (TComponent* c : loaded_)
            c->Loaded();
    }

private:
    Token Expect(Token::Kind kind, const char* what)
    {
        if (lexer_.Peek().kind != kind)
            Fail(lexer_.Peek().line, std::string(what) + " erwartet");
        return lexer_.Take();
    }

    void ExpectSymbol(char symbol)
    {
        const Token& t = lexer_.Peek();
        if (t.kind != Token::Kind::Symbol || t.text[0] != symbol)
            Fail(t.line, "'" + std::string(1, symbol) + "' erwartet");
        lexer_.Take();
    }

    bool PeekIdent(const char* word) const
    {
        const Token& t = lexer_.Peek();
        return t.kind == Token::Kind::Ident && t.text == word;
    }

    bool PeekSymbol(char symbol) const
    {
        const Token& t = lexer_.Peek();
        return t.kind == Token::Kind::Symbol && t.text[0] == symbol;
    }

    // `enclosing` is nullptr for the root object.
    void ReadObject(TComponent* enclosing)
    {
        if (!PeekIdent("object"))
            Fail(lexer_.Peek().line, "'object' erwartet");
        const int line = lexer_.Take().line;
        const std::string name = Expect(Token::Kind::Ident, "Name").text;
        ExpectSymbol(':');
        const std::string className = Expect(Token::Kind::Ident, "Klassenname").text;

        // The root's class must be registered too, although the root is not created here, because
        // its properties are found through the registry.
        const TClassInfo* info = FindClass(className);
        if (!info)
            Fail(line, "Klasse " + className + " nicht gefunden");

        TComponent* component = nullptr;
        if (!enclosing) {
            // The outermost object describes the component passed in by the caller, so its class
            // name must match exactly; a registered ancestor's name is not accepted.
            if (className != root_.ClassName())
                Fail(line, "Klasse " + className + " passt nicht zu " + root_.ClassName());
            component = &root_;
        } else {
            if (!info->create)
                Fail(line, "Klasse " + className + " kann nicht erzeugt werden");
            // Names must be unique within the root, since references find their target by name.
            // Checking before the creation means a duplicate adds no component.
            if (root_.FindComponent(name))
                Fail(line, "Eine Komponente mit der Bezeichnung " + name + " existiert bereits");
            // The root becomes the owner at every nesting depth; the enclosing object is passed
            // only as the parent.
            component = info->create(&root_, enclosing);
            if (!component)
                Fail(line, "Klasse " + className + " kann nicht erzeugt werden");
        }
        // The name is set before the body is read, because error paths use it and the duplicate
        // check has to find it for nested objects.
        component->SetName(name);
        component->SetLoading(true);
        loaded_.push_back(component);

        while (!PeekIdent("end")) {
            if (lexer_.Peek().kind == Token::Kind::End)
                Fail(lexer_.Peek().line, "'end' erwartet");
            if (PeekIdent("object"))
                ReadObject(component);
            else
                ReadProperty(*component, className);
        }
        lexer_.Take();
    }

    void ReadProperty(TComponent& component, const std::string& className)
    {
        const Token nameToken = Expect(Token::Kind::Ident, "Eigenschaft");
        const std::string path = component.Name() + "." + nameToken.text;
        // The lookup starts at the class named in the text and goes on through its registered
        // ancestors.
        const TPropInfo* prop = FindProperty(className, nameToken.text);
        if (!prop)
            Fail(nameToken.line, "Eigenschaft " + path + " existiert nicht");
        ExpectSymbol('=');
        TPropValue value = ReadValue(path);
        if (prop->reference)
            references_.push_back({&component, prop, std::move(value), path, nameToken.line});
        else
            Apply(component, *prop, value, path, nameToken.line);
    }

    TPropValue ReadValue(const std::string& path)
    {
        TPropValue v;
        const Token& t = lexer_.Peek();
        switch (t.kind) {
        case Token::Kind::Integer:
            v.kind = TPropValue::Kind::Integer;
            v.integer = lexer_.Take().integer;
            return v;
        case Token::Kind::String:
            v.kind = TPropValue::Kind::String;
            v.text = lexer_.Take().text;
            return v;
        case Token::Kind::Ident:
            // A missing value, as in "Caption =" directly before "end", is reported here;
            // otherwise the keyword would be taken as the value and the object would lose its end.
            if (t.text == "object" || t.text == "end")
                break;
            v.kind = TPropValue::Kind::Ident;
            v.text = lexer_.Take().text;
            return v;
        case Token::Kind::Symbol:
            if (t.text[0] == '[') {
                lexer_.Take();
                v.kind = TPropValue::Kind::Set;
                // An empty set [] is valid, but a comma must be followed by another member, so
                // [a,] fails.
                if (!PeekSymbol(']')) {
                    for (;;) {
                        v.items.push_back(Expect(Token::Kind::Ident, "Mengenelement").text);
                        if (!PeekSymbol(','))
                            break;
                        lexer_.Take();
                    }
                }
                ExpectSymbol(']');
                return v;
            }
            if (t.text[0] == '(') {
                lexer_.Take();
                v.kind = TPropValue::Kind::Strings;
                // The strings are separated by blanks alone; a comma between them ends the loop
                // and fails at the expected ')'.
                while (lexer_.Peek().kind == Token::Kind::String)
                    v.items.push_back(lexer_.Take().text);
                ExpectSymbol(')');
                return v;
            }
            break;
        case Token::Kind::End:
            break;
        }
        // The paths that reach this line have taken no token, so t still refers to the offending
        // one and its line is right.
        Fail(t.line, "Ungültiger Wert für " + path);
    }

    void Apply(TComponent& component, const TPropInfo& prop, const TPropValue& value,
               const std::string& path, int line)
    {
        // A setter knows neither the line nor the property path, so both are added to its message
        // here. Exceptions of types not derived from Exception pass through unchanged.
        try {
            prop.set(component, value, root_);
        } catch (const Exception& e) {
            Fail(line, "Fehler beim Lesen von " + path + ": " + e.Message());
        }
    }

    TComponent& root_;
    Lexer lexer_;
    // Not owning; the enclosing object is added before its children are read.
    std::vector<TComponent*> loaded_;
    std::vector<PendingReference> references_;
};

const char* KindName(TPropValue::Kind kind)
{
    switch (kind) {
    case TPropValue::Kind::Integer:
        return "Zahl";
    case TPropValue::Kind::String:
        return "Zeichenkette";
    case TPropValue::Kind::Ident:
        return "Bezeichner";
    case TPropValue::Kind::Set:
        return "Menge";
    case TPropValue::Kind::Strings:
        return "Zeichenkettenliste";
    }
    return "";
}

void ExpectKind(const TPropValue& value, TPropValue::Kind kind)
{
    if (value.kind != kind)
        throw EReadError(std::string(KindName(kind)) + " erwartet, " + KindName(value.kind) + " gefunden");
}

} // namespace

void ReadDescription(TComponent& root, const std::string& text)
{
    Reader(root, text).Run();
}

const std::string& PropString(const TPropValue& value)
{
    ExpectKind(value, TPropValue::Kind::String);
    return value.text;
}

int PropInteger(const TPropValue& value)
{
    ExpectKind(value, TPropValue::Kind::Integer);
    // The lexer accepts 64-bit numbers, so 2147483648 gets this far and is refused instead of
    // being cut down to an int.
    if (value.integer < INT_MIN || value.integer > INT_MAX)
        throw EReadError("Zahl " + std::to_string(value.integer) + " außerhalb des gültigen Bereichs");
    return static_cast<int>(value.integer);
}

bool PropBoolean(const TPropValue& value)
{
    ExpectKind(value, TPropValue::Kind::Ident);
    // Case matters: true or TRUE ends in the error below.
    if (value.text == "True")
        return true;
    if (value.text == "False")
        return false;
    throw EReadError("True oder False erwartet, " + value.text + " gefunden");
}

const std::string& PropIdent(const TPropValue& value)
{
    ExpectKind(value, TPropValue::Kind::Ident);
    return value.text;
}

TComponent& PropComponent(const TPropValue& value, TComponent& root)
{
    const std::string& name = PropIdent(value);
    // Finds only components that exist at the time of the call, so a property using this must be
    // registered as a reference if its target may come later in the text.
    TComponent* component = root.FindComponent(name);
    if (!component)
        throw EReadError("Komponente " + name + " nicht gefunden");
    return *component;
}

const std::vector<std::string>& PropSetItems(const TPropValue& value)
{
    if (value.kind != TPropValue::Kind::Set)
        throw EReadError("Menge erwartet");
    return value.items;
}

const std::vector<std::string>& PropStrings(const TPropValue& value)
{
    if (value.kind != TPropValue::Kind::Strings)
        throw EReadError("Zeichenkettenliste erwartet");
    return value.items;
}

void FailUnknownIdent(const std::string& ident)
{
    throw EReadError("Ungültiger Eigenschaftswert: " + ident);
}

TPropInfo IgnoredSetter()
{
    // The property must still be registered, or the reader would reject its name; with this entry
    // a value of any kind is parsed and then dropped.
    return {[](TComponent&, const TPropValue&, TComponent&) {}, false};
}

void AddDesignPosition(TClassInfo& info)
{
    // The position is checked but not stored: Left = 10 passes without effect, while Left = 'x'
    // still fails. Existing entries for the two names are replaced.
    for (const char* name : {"Left", "Top"})
        info.props[name] = {[](TComponent&, const TPropValue& v, TComponent&) { PropInteger(v); }, false};
}
