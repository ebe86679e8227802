// dnmc-template-shots [--font=<family>] <DNMC.BDF> <folder> [sheet...]: draws each sheet of the
// template as a preparer sees it in the main window's grid and writes one PNG per sheet, for
// review. Not shipped. The grid gets the main window's grid area (9600 x 6000 twips) and the
// sheet's view settings as the program applies them: no row or column headings, gridlines where the
// program shows them, the starting cell active. A second, taller picture of each sheet shows
// every row down to the view's last one at the same width. Sheet 3, which only the estate
// sub-screens show, is drawn at their width (7495 twips), and the state death tax table of
// sheet 7 once more as the state death tax dialog's grid shows it (6090 x 2295 twips, column B
// frozen, from row 48). With --font=<family> the cells' font (Arial) is drawn in that family
// instead, to see the sheets with a wider fallback font such as DejaVu Sans.
#include "uiservices/scripteduiservices.h"
#include "wbcore/twips.h"
#include "wbview/f1book.h"

#include <QApplication>
#include <QFont>
#include <QPixmap>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <wbcore/error.h>

namespace {

using wb::twipsToPixels;
constexpr int kGridWidth = twipsToPixels(9600);
constexpr int kGridHeight = twipsToPixels(6000);
constexpr int kSubScreenWidth = twipsToPixels(7495);
constexpr int kStateDialogWidth = twipsToPixels(6090);
constexpr int kStateDialogHeight = twipsToPixels(2295);

bool shownSheet(int sheet) {
    return sheet != 4 && sheet != 28;
}

std::string stemOf(wbview::F1Book& book, int sheet) {
    return (sheet < 10 ? "0" : "") + std::to_string(sheet) + "-" + book.SheetName(sheet);
}

void save(wbview::F1Book& book, const std::filesystem::path& file) {
    book.grab().save(QString::fromStdString(file.string()));
}

/// The state death tax table as the dialog's grid shows it: its title rows 48 to 51 frozen,
/// column B frozen beside C to E, a vertical scroll bar, no gridlines.
void shootStateDialog(wbview::F1Book& book, const std::filesystem::path& folder) {
    book.resize(kStateDialogWidth, kStateDialogHeight);
    book.Sheet(7);
    book.ViewOption(75, false);
    book.MaxRow(std::max(1, book.LastRow()));
    book.MaxCol(5);
    book.FixedCol(2);
    book.FixedCols(1);
    book.FixedRows(4);
    book.FixedRow(48);
    book.HScrollMode(0);
    book.VScrollMode(2);
    book.SetActiveCell(52, 3);
    book.ShowActiveCell();
    book.LeftCol(3);
    save(book, folder / (stemOf(book, 7) + "-dialog.png"));
}

void shoot(wbview::F1Book& book, int sheet, const std::filesystem::path& folder) {
    // Back to the window's size before the switch: at some heights the grid's scroll bars,
    // shown only as needed, appear and vanish without end while it lays a sheet out.
    const int width = sheet == 3 ? kSubScreenWidth : kGridWidth;
    book.resize(width, kGridHeight);
    book.Sheet(sheet);
    book.ViewOption(1, false);                      // row headings
    book.ViewOption(72, false);                     // column headings
    book.ViewOption(75, sheet != 1 && sheet != 29); // gridlines
    book.HScrollMode(sheet == 3 ? 0 : 2);
    book.VScrollMode(sheet == 3 ? 0 : 2);
    book.ShowActiveCell();
    const std::string stem = stemOf(book, sheet);
    save(book, folder / (stem + ".png"));
    // The whole height of the view at the window's width: rows above the frozen title rows
    // are never shown.
    int twips = 0;
    for (int row = std::max(1, book.FixedRow()); row <= std::min(book.MaxRow(), book.LastRow());
         ++row) {
        twips += book.RowHeight(row);
    }
    book.resize(width, std::max(kGridHeight, twipsToPixels(twips) + 40));
    save(book, folder / (stem + "-all.png"));
    if (sheet == 7) {
        shootStateDialog(book, folder);
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 1 && std::string(argv[1]).starts_with("--font=")) {
        QFont::insertSubstitution("Arial", QString::fromStdString(argv[1] + 7));
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::cerr << "usage: dnmc-template-shots [--font=<family>] <DNMC.BDF> <folder> "
                     "[sheet...]\n";
        return 2;
    }
    ui::ScriptedUiServices services;
    wbview::F1Book book(services);
    int fileType = 0;
    try {
        book.ReadFile(argv[1], fileType);
    } catch (const wb::WorkbookError& e) {
        std::cerr << "dnmc-template-shots: " << e.description() << "\n";
        return 1;
    }
    const std::filesystem::path folder = argv[2];
    std::filesystem::create_directories(folder);
    book.show();
    if (argc > 3) {
        for (int i = 3; i < argc; ++i) {
            shoot(book, std::atoi(argv[i]), folder);
        }
    } else {
        for (int sheet = 1; sheet <= book.SheetCount(); ++sheet) {
            if (shownSheet(sheet)) {
                shoot(book, sheet, folder);
            }
        }
    }
    return 0;
}
