// Opens the table into a grid, then jumps to the last row with Ctrl+End and paints the rows that
// come into view, timing the jump and the paint.
//   grid_jump HOST PORT DBNAME [REPEATS]
// Prints the first jump's time and the median of the repeats (milliseconds).
#include "BenchTable.h"
#include "Exceptions.h"
#include "TDBGrid.h"
#include "TDataSource.h"
#include "TForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QAbstractItemModel>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void Key(QWidget* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

// Renders the grid as the screen would show it; the offscreen platform may skip a plain repaint.
void Paint(QTableView* view)
{
    (void)view->grab();
}

// The texts of the rows in view, as a reader of the screen would take them.
size_t ReadVisibleRows(QTableView* view)
{
    size_t bytes = 0;
    const QAbstractItemModel* model = view->model();
    const int first = view->rowAt(0);
    int last = view->rowAt(view->viewport()->height() - 1);
    if (last < 0)
        last = model->rowCount() - 1;
    for (int r = first; r >= 0 && r <= last; ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            bytes += static_cast<size_t>(model->data(model->index(r, c)).toString().size());
    return bytes;
}

// Ctrl+End, then everything the event loop has to do for it, then painting and reading the rows.
double Jump(QTableView* view, size_t& bytes)
{
    const auto start = std::chrono::steady_clock::now();
    Key(view, Qt::Key_End);
    QApplication::processEvents();
    Paint(view);
    bytes = ReadVisibleRows(view);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: grid_jump HOST PORT DBNAME [REPEATS]\n");
        return 2;
    }
    const int repeats = argc > 4 ? std::atoi(argv[4]) : 5;
    try {
        BenchTable t(argv[1], argv[2], argv[3]);
        TForm form(nullptr);
        form.SetBounds(0, 0, 600, 500);
        auto* source = new TDataSource(&form);
        source->SetDataSet(t.table);
        auto* grid = new TDBGrid(&form);
        grid->SetBounds(8, 8, 580, 280);
        grid->SetReadOnly(true);
        grid->SetDataSource(source);
        form.Show();
        t.table->Open();
        QApplication::processEvents();
        QTableView* view = grid->View();
        view->setFocus();
        Paint(view);

        size_t bytes = 0;
        const double first = Jump(view, bytes);
        if (t.table->RecNo() != t.table->RecordCount() - 1) {
            std::fprintf(stderr, "Ctrl+End left the table on record %d of %d\n", t.table->RecNo(), t.table->RecordCount());
            return 1;
        }
        std::vector<double> again;
        for (int i = 0; i < repeats; ++i) {
            Key(view, Qt::Key_Home);
            QApplication::processEvents();
            Paint(view);
            again.push_back(Jump(view, bytes));
        }
        std::sort(again.begin(), again.end());
        std::printf("first_ms=%.3f median_ms=%.3f rows=%d visible_bytes=%zu first_visible=%d\n", first,
                    again[again.size() / 2], t.table->RecordCount(), bytes, view->rowAt(0));
        t.table->Close();
    } catch (const Exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.Message().c_str());
        return 1;
    }
    return 0;
}
