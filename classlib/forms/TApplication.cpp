#include "TApplication.h"

#include "ErrorReport.h"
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

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

TApplication* Application = nullptr;

namespace {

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
        std::fprintf(stderr, "%s\n", RuntimeErrorText(nullptr).c_str());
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
    std::string name = CutUtf8(path, 255);
    name.erase(0, name.rfind('/') + 1);
    name.resize(std::min(name.find('.'), name.size()));
    if (name.empty())
        return name;
    char32_t cp = 0;
    const size_t first = std::max<size_t>(1, Utf8Sequence(reinterpret_cast<const unsigned char*>(name.data()), name.size(), cp));
    return name.substr(0, first) + MapUtf8(name.substr(first), [](char32_t c) -> char32_t { return QChar::toLower(c); });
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

void ShowRuntimeError(const void* address) noexcept
{
    try {
        MessageBoxRequest request;
        request.kind = MessageBoxRequest::Kind::RuntimeError;
        request.title = "Error";
        request.text = RuntimeErrorText(address);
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
