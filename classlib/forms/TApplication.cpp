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
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QStyle>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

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

QtMessageHandler qtMessages = nullptr;

// Qt's xcb plugin warns that the X connection broke and then calls exit(1). The warning is the last
// moment to end in order: an exit handler would run after the statics made since its registration
// (the loaded libpq's among them) are already destroyed.
void WatchForDisplayLoss(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (qtMessages)
        qtMessages(type, context, message);
    if (type != QtDebugMsg && type != QtInfoMsg)
        TApplication::EndIfDisplayLost();
}

bool DisplayConnectionBroken()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 && x11->connection() && xcb_connection_has_error(x11->connection()) != 0;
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
    qtMessages = qInstallMessageHandler(WatchForDisplayLoss);
}

void FinalizeForms()
{
    qInstallMessageHandler(qtMessages);
    if (Application && Application->DisplayLost()) {
        // Destroying windows or the Qt application would talk to the gone display; the process ends next.
        Application = nullptr;
        (void)ownedQApplication.release();
        return;
    }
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

// The signals that end a desktop session or ask the program to stop. The handler only writes to a
// pipe; the event loop reads it and terminates the application as a closed main window does. A signal
// that comes while a handler is busy waits in the pipe until the loop runs again.
class TApplication::SessionEndSignals {
public:
    SessionEndSignals()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        readEnd_ = fds[0];
        writeEnd = fds[1];
        notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
            char buffer[64];
            while (read(readEnd_, buffer, sizeof buffer) > 0) {
            }
            SafeCall([] {
                if (Application)
                    Application->Terminate();
            });
        });
        for (size_t i = 0; i < kSignals.size(); ++i) {
            struct sigaction action {};
            action.sa_handler = Record;
            sigemptyset(&action.sa_mask);
            // A connect waiting for the server goes on waiting; the request is taken afterwards.
            action.sa_flags = SA_RESTART;
            // A signal ignored from the start (nohup, a background job) stays ignored.
            if (sigaction(kSignals[i], nullptr, &previous_[i]) != 0 || previous_[i].sa_handler == SIG_IGN)
                continue;
            installed_[i] = sigaction(kSignals[i], &action, nullptr) == 0;
        }
    }

    ~SessionEndSignals()
    {
        for (size_t i = 0; i < kSignals.size(); ++i)
            if (installed_[i])
                sigaction(kSignals[i], &previous_[i], nullptr);
        const int writeFd = writeEnd;
        writeEnd = -1;
        notifier_.reset();
        if (writeFd >= 0)
            close(writeFd);
        if (readEnd_ >= 0)
            close(readEnd_);
    }

    SessionEndSignals(const SessionEndSignals&) = delete;
    SessionEndSignals& operator=(const SessionEndSignals&) = delete;

private:
    static constexpr std::array<int, 3> kSignals{SIGTERM, SIGHUP, SIGINT};

    static void Record(int signal)
    {
        const int saved = errno;
        const char number = static_cast<char>(signal);
        if (writeEnd >= 0) {
            // A full pipe already holds a request.
            [[maybe_unused]] const ssize_t written = write(writeEnd, &number, 1);
        }
        errno = saved;
    }

    static inline volatile sig_atomic_t writeEnd = -1;
    int readEnd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::array<struct sigaction, 3> previous_{};
    std::array<bool, 3> installed_{};
};

void TApplication::Run()
{
    exitProcedurePending_ = true;
    if (!sessionEndSignals_)
        sessionEndSignals_ = std::make_unique<SessionEndSignals>();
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

bool TApplication::BeginExitProcedure()
{
    if (!exitProcedurePending_)
        return false;
    exitProcedurePending_ = false;
    for (int i = 0; i < ComponentCount(); ++i)
        Component(i)->BeginDestroy();
    return true;
}

void TApplication::RunExitProcedure()
{
    if (BeginExitProcedure())
        DestroyComponents();
}

void TApplication::RunExitProcedureWithoutDisplay()
{
    if (!BeginExitProcedure())
        return;
    for (int i = ComponentCount() - 1; i >= 0; --i) {
        TComponent* owner = Component(i);
        for (int k = owner->ComponentCount() - 1; k >= 0; --k) {
            // A destructor may take others with it.
            if (k >= owner->ComponentCount())
                continue;
            TComponent* component = owner->Component(k);
            if (!dynamic_cast<TControl*>(component))
                delete component;
        }
    }
}

void TApplication::EndIfDisplayLost() noexcept
{
    if (!Application || Application->displayLost_ || !Application->exitProcedurePending_)
        return;
    if (!qApp || QThread::currentThread() != qApp->thread() || !DisplayConnectionBroken())
        return;
    Application->EndWithoutDisplay();
}

void TApplication::EndWithoutDisplay() noexcept
{
    displayLost_ = true;
    int exitCode = 0;
    try {
        RunExitProcedureWithoutDisplay();
    } catch (...) {
        // No box without a display: the application-error text goes to stderr.
        std::fprintf(stderr, "%s\n", ApplicationErrorText(std::current_exception()).c_str());
        exitCode = 1;
    }
    try {
        if (remainingEndingSteps_)
            remainingEndingSteps_();
    } catch (...) {
        std::fprintf(stderr, "%s\n", RuntimeErrorText(ExceptionAddress(std::current_exception())).c_str());
        exitCode = 217;
    }
    std::fflush(nullptr);
    _exit(exitCode);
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
