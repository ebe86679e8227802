// The two exports: each makes sure a Qt application is there for the call, then runs the
// folder picker with the desktop's chooser.
#include "folderpicker.h"

#include <QApplication>
#include <QThread>
#include <cstdlib>
#include <memory>
#include <tresslin/tresslin.h>
#include <uiservices/qtuiservices.h>

namespace tresslin {
namespace {

// The Qt application a call runs in: the caller's when one is running, else one made for
// the call and destroyed when the call returns, so that the caller is left as it was.
class CallApplication {
public:
    CallApplication() {
        if (!QCoreApplication::instance() && displayAvailable()) {
            m_own = std::make_unique<QApplication>(s_argc, s_argv);
        }
    }

    /// Whether widgets can be shown from this thread: there is an application with widgets
    /// and this is its thread.
    bool canShowWidgets() const {
        const auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        return app && QThread::currentThread() == app->thread();
    }

private:
    // Qt ends the process when it finds no display to connect to; a caller without a
    // display gets a 0 instead.
    static bool displayAvailable() {
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
            const char* value = std::getenv(name);
            if (value && *value) {
                return true;
            }
        }
        return false;
    }

    // QApplication keeps references to its arguments for its whole life.
    static inline int s_argc = 1;
    static inline char s_name[] = "Tresslin";
    static inline char* s_argv[] = {s_name, nullptr};

    std::unique_ptr<QApplication> m_own;
};

std::int32_t browseWithDesktopChooser(int csidl, char* pathBuffer, const char* initialPath,
                                      const char* title) noexcept {
    if (!pathBuffer) {
        return 0;
    }
    try {
        CallApplication application;
        if (!application.canShowWidgets()) {
            return 0;
        }
        // The caller's window handle cannot name a window of this desktop; the application's
        // active window, if any, owns the chooser and the messages instead.
        ui::QtUiServices desktop(QApplication::activeWindow());
        const XdgEnvironment env = XdgEnvironment::fromProcess();
        return browseInto(desktop, env, csidl, pathBuffer, initialPath, title);
    } catch (...) {
        return 0;
    }
}

} // namespace
} // namespace tresslin

extern "C" {

TRESSLIN_EXPORT std::int32_t Browse(void* /*owner*/, char* pathBuffer, const char* initialPath,
                                    const char* title) {
    return tresslin::browseWithDesktopChooser(tresslin::CSIDL_DESKTOP, pathBuffer, initialPath,
                                              title);
}

TRESSLIN_EXPORT std::int32_t BrowseFromDesktop(void* /*owner*/, std::int32_t specialFolder,
                                               char* pathBuffer, const char* initialPath,
                                               const char* title) {
    return tresslin::browseWithDesktopChooser(specialFolder, pathBuffer, initialPath, title);
}

} // extern "C"
