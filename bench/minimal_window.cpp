// The baselines for start-up: the least a Qt Widgets program does to show one window, with one line
// of text in it (which brings up the font system, as any window with a caption on a control does);
// with --empty, with nothing in it at all; with --edit, with one focused text input instead (whose
// caret blinks, for the idle figure).
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv)
{
    const bool empty = argc > 1 && std::strcmp(argv[1], "--empty") == 0;
    const bool edit = argc > 1 && std::strcmp(argv[1], "--edit") == 0;
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("minimal window");
    window.resize(640, 480);
    if (edit) {
        auto* input = new QLineEdit("5432", &window);
        input->move(10, 10);
        input->setFocus();
    } else if (!empty) {
        auto* label = new QLabel("Server", &window);
        label->move(10, 10);
    }
    window.show();
    // Without a window manager nothing activates the window; do what one would.
    window.activateWindow();
    return app.exec();
}
