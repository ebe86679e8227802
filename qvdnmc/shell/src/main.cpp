// Dunmarrow: estate, gift and generation-skipping tax worksheets and split-interest trusts.
//
// The program's arguments, joined by single blanks, name a case to open. Qt sees none of them,
// so a case path can never be read as one of its options. The process ends when the main
// window unloads; a termination request (the session ending, SIGTERM) closes the main window
// as its close box does, with the save prompt when the case has changes.

#include "dnmc/case/application.h"
#include "dnmc/shell/frmmain.h"
#include "uiservices/qtuiservices.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

/// Closes the main window when the process is asked to terminate.
void closeOnTerminate(dnmc::frmMain& window) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char byte = 0;
        [[maybe_unused]] ssize_t got = ::read(g_signalPipe[0], &byte, 1);
        window.close();
    });
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

/// With DNMC_STARTUP_REPORT set, prints one line when the main window has first been painted:
/// the milliseconds since main began. Tests and the start-up benchmark wait for it.
class FirstPaintReport : public QObject {
public:
    FirstPaintReport(QWidget& window, std::chrono::steady_clock::time_point start)
        : m_window(window), m_start(start) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &m_window) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - m_start)
                                .count();
            std::printf("qvdnmc: first paint after %lld ms\n", static_cast<long long>(ms));
            std::fflush(stdout);
            qApp->removeEventFilter(this);
        }
        return false;
    }

private:
    QWidget& m_window;
    std::chrono::steady_clock::time_point m_start;
};

} // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    const std::vector<std::string> arguments(argv + 1, argv + argc);

    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    dnmc::Application application(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("Dunmarrow"));
    QApplication::setQuitOnLastWindowClosed(false); // the main window's unload ends the program

    ui::QtUiServices services;
    dnmc::StartOptions options;
    options.appFolder = QCoreApplication::applicationDirPath().toStdString() + "/";
    options.programPath = QCoreApplication::applicationFilePath().toStdString();
    options.arguments = arguments;
    options.documentsFolder =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();

    dnmc::frmMain window(services, options);
    services.setOwner(&window);
    closeOnTerminate(window);
    std::unique_ptr<FirstPaintReport> report;
    if (std::getenv("DNMC_STARTUP_REPORT") != nullptr) {
        report = std::make_unique<FirstPaintReport>(window, started);
        application.installEventFilter(report.get());
    }

    window.start();
    if (window.hasEnded()) {
        return 1; // refused at start-up: the message said why
    }
    window.show();
    return QApplication::exec();
}
