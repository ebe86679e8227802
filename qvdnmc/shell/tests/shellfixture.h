// The main window under test: scripted UI services with the virtual clock, a private settings
// root, the built template in the program folder (or a folder of the test's own), and the end
// of the program recorded instead of leaving a process.
#pragma once

#include "common/testing/pdftext.h"
#include "common/testing/programfolder.h"
#include "dnmc/case/testing/casefixture.h"
#include "dnmc/shell/frmmain.h"
#include "dnmc/shell/tabstrip.h"
#include "settings/testing/settingsroot.h"
#include "uiservices/scripteduiservices.h"
#include "wbcore/twips.h"
#include "wbcore/workbook.h"
#include "wbview/f1book.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace dnmc::testing {

namespace fs = std::filesystem;

class ShellTest : public ::testing::Test {
protected:
    ShellTest() { ensureApplication(); }
    ~ShellTest() override {
        m_main.reset();
        QCoreApplication::processEvents(); // windows deleted later go now
    }

    /// The built program folder, holding DNMC.BDF (and the support library).
    static std::string binFolder() { return common::testing::programFolder().string() + "/"; }

    /// A program folder of the test's own holding a copy of the template.
    std::string ownAppFolder(const std::string& name) {
        const fs::path folder = root.folder() / name;
        fs::create_directories(folder);
        fs::copy_file(common::testing::builtTemplatePath(), folder / "DNMC.BDF",
                      fs::copy_options::overwrite_existing);
        return folder.string() + "/";
    }

    /// Creates the main window (the settings' set-up runs now); start() is the test's to call.
    frmMain& create(std::vector<std::string> arguments = {}, std::string appFolder = {}) {
        m_main.reset();
        StartOptions options;
        options.appFolder = appFolder.empty() ? binFolder() : appFolder;
        options.programPath = options.appFolder + "qvdnmc";
        options.arguments = std::move(arguments);
        options.documentsFolder = (root.folder() / "Documents").string();
        options.refreshDesktopCaches = false;
        options.endProgram = [this] { ++ended; };
        m_main = std::make_unique<frmMain>(ui, options);
        return *m_main;
    }

    /// Creates and starts the main window.
    frmMain& start(std::vector<std::string> arguments = {}, std::string appFolder = {}) {
        create(std::move(arguments), std::move(appFolder));
        m_main->start();
        return *m_main;
    }

    /// Starts, shows the window and lets the focus timer tick once, as a user finds it.
    frmMain& startShown() {
        start();
        m_main->show();
        ui.advance(frmMain::kFocusTimerMs);
        return *m_main;
    }

    frmMain& main() { return *m_main; }
    wbview::F1Book& book() { return *m_main->F1Book1; }

    /// The cell of a workbook name: (row, col).
    std::pair<int, int> cellOf(const std::string& name) {
        const std::string definition = book().DefinedName(name);
        return {GetRow(definition), GetCol(definition)};
    }

    /// Runs `act` once the modal window of type T is up (exec() shows it after this returns).
    template <class T> static void whenModal(std::function<void(T*)> act) {
        auto* poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [poll, act] {
            if (auto* widget = dynamic_cast<T*>(QApplication::activeModalWidget())) {
                poll->stop();
                poll->deleteLater();
                act(widget);
            }
        });
        poll->start();
    }

    /// The button of a window by its caption; null when it has none.
    static QPushButton* button(QWidget* window, const QString& caption) {
        for (QPushButton* b : window->findChildren<QPushButton*>()) {
            if (b->text() == caption) {
                return b;
            }
        }
        return nullptr;
    }

    /// A click, or a double-click, on the centre of a cell as a grid shows it now.
    static void clickCell(wbview::F1Book* grid, int row, int col, bool twice = false) {
        ASSERT_NE(grid, nullptr);
        const wbview::TwipsRect r = grid->RangeToTwips(row, col, row, col);
        ASSERT_GT(r.height, 0) << "the line is out of view";
        QWidget* viewport = grid->findChild<QAbstractScrollArea*>()->viewport();
        const QPoint centre(wb::twipsToPixels(r.left + r.width / 2),
                            wb::twipsToPixels(r.top + r.height / 2));
        if (twice)
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, centre);
        else
            QTest::mouseClick(viewport, Qt::LeftButton, {}, centre);
    }

    /// File > Open of a file, chosen in the open dialog.
    void open(const fs::path& file) {
        ui.queueFileDialog(file.string());
        main().mnuFileOpen->trigger();
    }

    /// File > Open of a file as a preparer opens it, answering No to saving the case open
    /// before; the messages the open showed.
    std::vector<std::string> opened(const fs::path& file) {
        if (main().ctx.DirtyFlag) {
            ui.queueAnswer(ui::Answer::No);
        }
        const std::size_t before = ui.messages().size() + (main().ctx.DirtyFlag ? 1 : 0);
        open(file);
        return messagesSince(before);
    }

    /// A report of the print dialog: the frame it stands in ("" for none) and its box.
    struct Report {
        const char* frame;
        const char* box;
    };
    /// File > Print into a PDF of the reports of one tab of the print dialog: its pages' text
    /// (none when nothing printed).
    std::vector<std::string> print(const fs::path& pdf, const char* tab,
                                   const std::vector<Report>& reports) {
        fs::remove(pdf);
        book().printToFile(pdf);
        whenModal<QDialog>([&](QDialog* select) {
            for (QPushButton* b : select->findChildren<QPushButton*>()) {
                if (b->text() == tab) {
                    b->click();
                }
            }
            for (QCheckBox* box : select->findChildren<QCheckBox*>()) {
                const auto* frame = qobject_cast<QGroupBox*>(box->parentWidget());
                const QString title = frame != nullptr ? frame->title() : QString();
                box->setChecked(std::ranges::any_of(reports, [&](const Report& r) {
                    return box->text() == r.box && title == r.frame;
                }));
            }
            whenModal<QPrintDialog>([](QPrintDialog* dialog) { dialog->accept(); });
            for (QPushButton* b : select->findChildren<QPushButton*>()) {
                if (b->text() == "Print") {
                    b->click();
                }
            }
        });
        main().mnuFilePrint->trigger();
        return fs::exists(pdf) ? common::testing::pdfTextPages(pdf) : std::vector<std::string>{};
    }
    /// The texts of the message boxes shown since the first `first` of them.
    std::vector<std::string> messagesSince(std::size_t first) const {
        std::vector<std::string> texts;
        for (std::size_t i = first; i < ui.messages().size(); ++i) {
            texts.push_back(ui.messages()[i].text);
        }
        return texts;
    }

    settings::testing::SettingsRoot root;
    FixtureUiServices ui;
    int ended = 0;

private:
    std::unique_ptr<frmMain> m_main;
};

} // namespace dnmc::testing
