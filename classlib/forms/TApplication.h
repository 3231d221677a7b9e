#pragma once

#include "ErrorReport.h"
#include "ModuleTable.h"
#include "TComponent.h"

#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>

class TForm;

// Every message box the class library shows goes through one hook.
struct MessageBoxRequest {
    enum class Kind { Exception, ApplicationError, RuntimeError };
    enum class Icon { None, Stop };
    Kind kind = Kind::Exception;
    std::string title;
    std::string text;
    Icon icon = Icon::None; // every box has one OK button
};
using MessageBoxHook = std::function<void(const MessageBoxRequest&)>;

// Replaces the function that shows message boxes; an empty hook restores the modal QMessageBox.
// Returns the hook in place before.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
void ShowMessageBox(const MessageBoxRequest& request);

// The program file's name without folder, cut before its first ".", lower-cased after the first character.
std::string ApplicationTitleFromPath(const std::string& path);

// The application object: owns the forms, runs the event loop and holds the default exception handling.
class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    const char* ClassName() const override { return "TApplication"; }

    // From the program file's name (/proc/self/exe).
    const std::string& Title() const { return title_; }

    // Nothing to initialise on this platform.
    void Initialize() {}

    // Creates a form owned by the application. `reference` points at the form while it is being
    // built and is cleared when building fails; the first form becomes the main form, still hidden.
    template <class T> void CreateForm(T*& reference);

    TForm* MainForm() const { return mainForm_; }

    // Shows the main form and runs the event loop until Terminate. Closing the main form calls it; so do
    // SIGTERM, SIGHUP and SIGINT, which end a desktop session (one ignored from the start stays ignored).
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Once Run has begun: destroys the application's components, the last created first. Runs once.
    void RunExitProcedure();
    // The exit procedure's part that needs no display, in its place: the forms' components that are
    // not controls are destroyed, the last created first (an open table closes, its connection ends);
    // windows and controls are left alone.
    void RunExitProcedureWithoutDisplay();

    // What follows the exit procedure (the modules' finalisation), for the ending the application runs
    // by itself when the display goes away while it runs: Qt would end the process with exit(1) while
    // the forms still exist. That ending runs the display-free steps and ends the process with 0.
    void SetRemainingEndingSteps(std::function<void()> steps) { remainingEndingSteps_ = std::move(steps); }
    bool DisplayLost() const { return displayLost_; }
    // Checked on each of Qt's warnings: once Run has begun and the display connection has broken, ends
    // the program that way and does not return; otherwise does nothing.
    static void EndIfDisplayLost() noexcept;

    // The default handling of an exception that escaped an event handler: nothing for EAbort, a
    // message box for the rest. The main form is disabled while the box shows.
    void HandleException(std::exception_ptr exception) noexcept;
    // The application-error box for a failure outside the event loop (the program then ends with 1).
    void ShowApplicationError(std::exception_ptr exception) noexcept;

private:
    friend class TForm;
    void FormCreated(TForm* form);
    void FormDestroyed(TForm* form);
    // Once only, after Run has begun: marks every component as being destroyed before any is.
    bool BeginExitProcedure();
    [[noreturn]] void EndWithoutDisplay() noexcept;

    class SessionEndSignals;

    std::string title_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool exitProcedurePending_ = false;
    bool displayLost_ = false;
    std::function<void()> remainingEndingSteps_;
    std::unique_ptr<SessionEndSignals> sessionEndSignals_;
};

extern TApplication* Application;

template <class T> void TApplication::CreateForm(T*& reference)
{
    void* storage = ::operator new(sizeof(T));
    reference = static_cast<T*>(storage);
    try {
        reference = new (storage) T(this);
    } catch (...) {
        reference = nullptr;
        ::operator delete(storage);
        throw;
    }
    FormCreated(reference);
}

// Hands the exception being handled to Application->HandleException, or drops it without an application.
void HandleCurrentException() noexcept;

// Runs code that Qt called into: no exception ever goes back to Qt.
template <class F> void SafeCall(F&& f) noexcept
{
    try {
        std::forward<F>(f)();
    } catch (...) {
        HandleCurrentException();
    }
}

// "Runtime error 217 at XXXXXXXX" for a failure while the modules start or end; works without an application.
void ShowRuntimeError(const void* address) noexcept;

// The class library's module: creates the QApplication (with the program's name alone as its
// command line), registers the form classes and creates Application; its end frees both.
const TModule& FormsModule();
