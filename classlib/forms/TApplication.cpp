#include "TApplication.h"

#include "Exceptions.h"
#include "RegisterFormsClasses.h"
#include "TForm.h"
#include "TextUtils.h"

#include <QApplication>
#include <QChar>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QStyle>
#include <QMessageBox>
#include <QPointer>

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <memory>
#include <typeinfo>
#include <unistd.h>

TApplication* Application = nullptr;

namespace {

std::string ProgramPath()
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    std::string path = n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string("quarnel");
    // The kernel marks a program file replaced while it runs.
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return path;
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The longest prefix of at most `limit` bytes that does not split a UTF-8 sequence.
std::string CutUtf8(const std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::string Hex8(std::uintptr_t value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%08lX", static_cast<unsigned long>(value));
    return buffer;
}

// The module an address lies in and the address counted from the module's start.
void LocateAddress(const void* address, std::string& module, std::uintptr_t& offset)
{
    module = BaseName(ProgramPath());
    offset = 0;
    Dl_info info{};
    if (address && dladdr(address, &info) != 0 && info.dli_fbase) {
        if (info.dli_fname && *info.dli_fname)
            module = BaseName(info.dli_fname);
        offset = reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    }
}

// Demangled type of the exception being handled; "Exception" when it cannot be told.
std::string CurrentExceptionTypeName()
{
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type)
        return "Exception";
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type->name());
}

std::string ApplicationErrorText(std::exception_ptr exception)
{
    std::string className = "Exception";
    std::string message;
    const void* address = nullptr;
    try {
        std::rethrow_exception(exception);
    } catch (const Exception& e) {
        className = e.ClassName();
        message = e.Message();
        address = e.RaiseAddress();
    } catch (...) {
        className = CurrentExceptionTypeName();
    }
    std::string module;
    std::uintptr_t offset = 0;
    LocateAddress(address, module, offset);
    std::string text = "Exception " + className + " in Modul " + module + " bei " + Hex8(offset) + ".\n" + message;
    if (!message.empty() && message.back() != '.')
        text += '.';
    return CutUtf8(text, 1023);
}

MessageBoxHook& Hook()
{
    static MessageBoxHook hook;
    return hook;
}

// The Qt application's command line: the program's name alone. Qt keeps pointers into it.
int qtArgc = 1;
char* qtArgv[2] = {nullptr, nullptr};

std::unique_ptr<QApplication> MakeQApplication()
{
    static std::string name = ProgramPath();
    qtArgv[0] = name.data();
    return std::make_unique<QApplication>(qtArgc, qtArgv);
}

void DefaultMessageBox(const MessageBoxRequest& request)
{
    // A runtime error can be reported after the forms module has ended.
    std::unique_ptr<QApplication> temporary;
    if (!QApplication::instance())
        temporary = MakeQApplication();
    QMessageBox box(request.icon == MessageBoxRequest::Icon::Stop ? QMessageBox::Critical : QMessageBox::NoIcon,
                    QString::fromStdString(request.title), QString::fromStdString(request.text), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

// Keeps the main form disabled while a box shows, then gives it back its activation and focus.
class MainFormDisabled {
public:
    MainFormDisabled()
    {
        if (Application && Application->MainForm())
            window_ = Application->MainForm()->Widget();
        if (!window_)
            return;
        focus_ = window_->focusWidget();
        window_->setEnabled(false);
    }
    ~MainFormDisabled()
    {
        if (!window_)
            return;
        window_->setEnabled(true);
        if (window_->isVisible())
            window_->activateWindow();
        if (focus_)
            focus_->setFocus(Qt::ActiveWindowFocusReason);
    }
    MainFormDisabled(const MainFormDisabled&) = delete;
    MainFormDisabled& operator=(const MainFormDisabled&) = delete;

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};

std::unique_ptr<QApplication> ownedQApplication;

// Qt ends the process itself when no display can be opened. That is a failed start of this module,
// and no box can be shown without a display, so the runtime's report goes to stderr instead.
void FatalStartMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (type == QtFatalMsg) {
        std::fputs("Runtime error 217 at 00000000\n", stderr);
        std::_Exit(217);
    }
}

void InitializeForms()
{
    if (!QApplication::instance()) {
        // Positions, sizes and font heights are pixels at any screen resolution.
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        const QtMessageHandler previous = qInstallMessageHandler(FatalStartMessage);
        ownedQApplication = MakeQApplication();
        qInstallMessageHandler(previous);
    }
    QApplication::setQuitOnLastWindowClosed(false);
    RegisterFormsClasses();
    Application = new TApplication;
}

void FinalizeForms()
{
    delete Application;
    Application = nullptr;
    ownedQApplication.reset();
}

} // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    MessageBoxHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

void ShowMessageBox(const MessageBoxRequest& request)
{
    if (Hook())
        Hook()(request);
    else
        DefaultMessageBox(request);
}

std::string ApplicationTitleFromPath(const std::string& path)
{
    std::string name = BaseName(CutUtf8(path, 255));
    const size_t dot = name.find('.');
    if (dot != std::string::npos)
        name.resize(dot);
    std::string title;
    for (size_t i = 0; i < name.size();) {
        char32_t cp = 0;
        const size_t length = Utf8Sequence(reinterpret_cast<const unsigned char*>(name.data()) + i, name.size() - i, cp);
        if (length == 0) {
            // A byte outside any sequence has no case: kept as it is.
            title += name[i++];
            continue;
        }
        if (i == 0)
            title.append(name, 0, length);
        else
            AppendUtf8(title, QChar::toLower(cp));
        i += length;
    }
    return title;
}

namespace {

// The program's icon resource MAINICON, one image per size; the style's standard icon without it.
QIcon MainIcon()
{
    QIcon icon;
    for (const QFileInfo& image : QDir(QStringLiteral(":/MAINICON")).entryInfoList(QDir::Files))
        icon.addFile(image.filePath());
    if (icon.isNull() && QApplication::style())
        icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    return icon;
}

} // namespace

TApplication::TApplication() : TComponent(nullptr), title_(ApplicationTitleFromPath(ProgramPath()))
{
    if (qApp)
        QApplication::setWindowIcon(MainIcon());
}

TApplication::~TApplication()
{
    BeginDestroy();
    DestroyComponents();
}

void TApplication::FormCreated(TForm* form)
{
    if (!mainForm_)
        mainForm_ = form;
}

void TApplication::FormDestroyed(TForm* form)
{
    if (mainForm_ == form)
        mainForm_ = nullptr;
}

void TApplication::Run()
{
    exitProcedurePending_ = true;
    if (!mainForm_)
        return;
    mainForm_->Show();
    if (!terminated_)
        QApplication::exec();
    terminated_ = true;
}

void TApplication::Terminate()
{
    terminated_ = true;
    QCoreApplication::exit(0);
}

void TApplication::RunExitProcedure()
{
    if (!exitProcedurePending_)
        return;
    exitProcedurePending_ = false;
    for (int i = 0; i < ComponentCount(); ++i)
        Component(i)->BeginDestroy();
    DestroyComponents();
}

void TApplication::HandleException(std::exception_ptr exception) noexcept
{
    if (!exception)
        return;
    try {
        MessageBoxRequest request;
        request.icon = MessageBoxRequest::Icon::Stop;
        try {
            std::rethrow_exception(exception);
        } catch (const EAbort&) {
            return;
        } catch (const Exception& e) {
            request.kind = MessageBoxRequest::Kind::Exception;
            request.title = title_;
            request.text = e.Message();
            // The byte's code decides, so a UTF-8 letter (lead byte above 127) gets the full stop too.
            if (!request.text.empty() && static_cast<unsigned char>(request.text.back()) > '.')
                request.text += '.';
        } catch (...) {
            request.kind = MessageBoxRequest::Kind::ApplicationError;
            request.title = "Anwendungsfehler";
            request.text = ApplicationErrorText(exception);
        }
        MainFormDisabled disabled;
        ShowMessageBox(request);
    } catch (...) {
        // Reporting failed; there is nobody left to tell.
    }
}

void TApplication::ShowApplicationError(std::exception_ptr exception) noexcept
{
    if (!exception)
        return;
    try {
        MessageBoxRequest request;
        request.kind = MessageBoxRequest::Kind::ApplicationError;
        request.title = "Anwendungsfehler";
        request.text = ApplicationErrorText(exception);
        request.icon = MessageBoxRequest::Icon::Stop;
        MainFormDisabled disabled;
        ShowMessageBox(request);
    } catch (...) {
    }
}

void HandleCurrentException() noexcept
{
    if (Application)
        Application->HandleException(std::current_exception());
}

const void* ExceptionAddress(std::exception_ptr exception) noexcept
{
    if (!exception)
        return nullptr;
    try {
        std::rethrow_exception(exception);
    } catch (const Exception& e) {
        return e.RaiseAddress();
    } catch (...) {
    }
    return nullptr;
}

void ShowRuntimeError(const void* address) noexcept
{
    try {
        std::string module;
        std::uintptr_t offset = 0;
        LocateAddress(address, module, offset);
        MessageBoxRequest request;
        request.kind = MessageBoxRequest::Kind::RuntimeError;
        request.title = "Error";
        request.text = "Runtime error 217 at " + Hex8(offset);
        request.icon = MessageBoxRequest::Icon::None;
        ShowMessageBox(request);
    } catch (...) {
    }
}

const TModule& FormsModule()
{
    static const TModule module{"Forms", &InitializeForms, &FinalizeForms};
    return module;
}
