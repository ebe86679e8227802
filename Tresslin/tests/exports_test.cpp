// The built library as an outside program sees it: loaded with dlopen, both exports called,
// the desktop's chooser shown on the offscreen platform and answered from a timer.
#include "common/testing/programfolder.h"
#include "testfolders.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QTimer>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>
#include <tresslin/tresslin.h>

namespace {

// The types an outside caller takes from the public header; the test links none of the
// library's code.
using BrowseFunction = decltype(&Browse);
using BrowseFromDesktopFunction = decltype(&BrowseFromDesktop);

constexpr int kCsidlPersonal = 5;

// libTresslin.so from the program folder, loaded as an outside caller would.
class Library {
public:
    Library() {
        const std::string path = (common::testing::programFolder() / "libTresslin.so").string();
        m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) {
            ADD_FAILURE() << "dlopen " << path << ": " << dlerror();
        }
    }
    ~Library() {
        if (m_handle) {
            dlclose(m_handle);
        }
    }
    template <typename Function> Function function(const char* name) const {
        return m_handle ? reinterpret_cast<Function>(dlsym(m_handle, name)) : nullptr;
    }

private:
    void* m_handle = nullptr;
};

// What the timer does with the chooser once it is on screen.
struct ChooserScript {
    std::string choice; // folder to choose; empty to cancel
    std::string seenTitle;
};
ChooserScript g_script;

// Polls for the chooser and answers it; the timer belongs to the application, so it goes
// with it.
void answerChooserFromTimer() {
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            return;
        }
        timer->stop();
        g_script.seenTitle = dialog->windowTitle().toStdString();
        if (g_script.choice.empty()) {
            dialog->reject();
        } else {
            dialog->setDirectory(QString::fromStdString(g_script.choice));
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog's is protected
        }
    });
    timer->start(20);
}

// Pre-routines stay registered for every later application; this one arms the timer once.
bool g_armAtStart = false;
void answerChooserOfNextApplication() {
    if (g_armAtStart) {
        g_armAtStart = false;
        answerChooserFromTimer();
    }
}

TEST(TresslinExportsTest, BrowseWithoutARunningApplicationLeavesNoneBehind) {
    Library library;
    auto browse = library.function<BrowseFunction>("Browse");
    ASSERT_NE(browse, nullptr);
    ASSERT_EQ(QCoreApplication::instance(), nullptr);

    tresslin::test::ScratchFolder scratch;
    g_script = ChooserScript();
    g_script.choice = scratch.folder("Cases 2005").string();
    // The library makes the application; the timer is armed as it starts.
    g_armAtStart = true;
    qAddPreRoutine(answerChooserOfNextApplication);

    char buffer[261] = {}; // the library's 260 bytes and a NUL for the comparison below
    std::memset(buffer, '#', 260);
    EXPECT_EQ(browse(nullptr, buffer, nullptr, nullptr), 1);
    EXPECT_STREQ(buffer, g_script.choice.c_str());
    EXPECT_EQ(g_script.seenTitle, "Choose a Path");
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

TEST(TresslinExportsTest, BrowseFromDesktopUsesTheRunningApplication) {
    Library library;
    auto browseFromDesktop = library.function<BrowseFromDesktopFunction>("BrowseFromDesktop");
    ASSERT_NE(browseFromDesktop, nullptr);

    tresslin::test::ScratchFolder scratch;
    const std::string documents = scratch.folder("home/Documents").string();
    scratch.file("home/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    setenv("HOME", (scratch.path() / "home").c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");

    int argc = 1;
    char name[] = "tresslin_exports_test";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    g_script = ChooserScript();
    g_script.choice = scratch.folder("home/Documents/Smith").string();
    answerChooserFromTimer();

    char buffer[261] = {}; // the library's 260 bytes and a NUL for the comparison below
    std::memset(buffer, '#', 260);
    EXPECT_EQ(browseFromDesktop(nullptr, kCsidlPersonal, buffer, documents.c_str(),
                                "Folder for the Smith case"),
              1);
    EXPECT_STREQ(buffer, g_script.choice.c_str());
    EXPECT_EQ(g_script.seenTitle, "Folder for the Smith case");
    EXPECT_EQ(QCoreApplication::instance(), &application);
}

} // namespace
