// Appends many failure messages to a read-only log box. The first and the last WINDOW appends are
// timed each with what the user waits for: the append, the events it posts (layout, scrolling to
// the end) and the paint of the box's text.
//   memo_append [COUNT] [WINDOW]
// Prints the mean time of the first and of the last WINDOW appends (microseconds), and how many of
// the timed appends needed a forced paint because the events had not painted the text.
#include "TForm.h"
#include "TMemo.h"

#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Counts the paints of the box's text area.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int window = argc > 2 ? std::atoi(argv[2]) : 1000;

    TForm form(nullptr);
    form.SetBounds(0, 0, 600, 500);
    auto* memo = new TMemo(&form);
    memo->SetBounds(8, 300, 580, 180);
    memo->SetReadOnly(true);
    memo->SetScrollBars(TScrollStyle::ssVertical);
    form.Show();
    QApplication::processEvents();

    QWidget* text = memo->Editor()->viewport();
    PaintCounter counter;
    text->installEventFilter(&counter);
    int forced = 0;
    std::vector<double> micros(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // A failure as libpq reports it: two lines of libpq's text joined by a line feed, then the code.
        const std::string message = "connection to server at \"127.0.0.1\", port " + std::to_string(1000 + i % 60000) +
                                    " failed: Connection refused\n\tIs the server running on that host and accepting "
                                    "TCP/IP connections?\n\r\nPostgreSQL Error Code: (1)";
        const bool measured = i < window || i >= count - window;
        const auto start = std::chrono::steady_clock::now();
        memo->Append(message);
        if (measured) {
            const int paints = counter.paints;
            QApplication::processEvents();
            if (counter.paints == paints) {
                text->repaint();
                ++forced;
            }
            micros[static_cast<size_t>(i)] =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        } else if (i % 100 == 0) {
            // In between, the box keeps up now and then, as it would between clicks.
            QApplication::processEvents();
        }
    }
    double first = 0, last = 0;
    for (int i = 0; i < window; ++i) {
        first += micros[static_cast<size_t>(i)];
        last += micros[static_cast<size_t>(count - window + i)];
    }
    std::printf("first_us=%.3f last_us=%.3f lines=%d forced_paints=%d\n", first / window, last / window,
                memo->LineCount(), forced);
    return 0;
}
