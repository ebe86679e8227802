#include "dnmc/case/application.h"

#include "dnmc/case/casecontext.h"
#include "dnmc/case/errorreport.h"
#include "dnmc/case/gridguards.h"
#include "uiservices/uiservices.h"

#include <cstdio>

namespace dnmc {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

Application::~Application() = default;

Application* Application::instance() {
    return dynamic_cast<Application*>(QCoreApplication::instance());
}

// Every event is answered where it is delivered, an event sent while another is handled (a
// window's resize while a command shows it, say) too: Qt's code that sent it goes on as after
// a handler that did nothing, rather than be cut short by the failure, which it is not built
// to survive.
bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        tellFailure(error);
        return false;
    }
}

void Application::tellFailure(const std::exception& error) noexcept {
    carryOn([&] {
        const std::string text = CommandFailureText(error);
        if (m_services == nullptr) {
            std::fprintf(stderr, "%s: %s\n", kAppTitle, text.c_str());
            return;
        }
        m_services->beep();
        m_services->messageBox({text, kAppTitle, ui::Buttons::OK, ui::Icon::Exclamation});
    });
}

} // namespace dnmc
