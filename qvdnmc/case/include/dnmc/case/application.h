// The program's application object: Qt's, answering every failure that a command lets out.
//
// Qt's libraries are built without exceptions, and one that leaves an event handler or a slot
// ends the process. Everything the preparer does (a menu item, a key, a button, a click on the
// grid, a timer's tick, a window's close box) reaches the program inside the dispatch of an
// event, which passes through notify: there every std::exception that gets out of a command is
// answered with one message in plain words ("there is not enough memory" for the memory
// running out), and the program goes on. Keeping the case as it was is each command's own part,
// and a window a command shows is hidden again when the showing fails (HiddenOnFailure).
// The program (qvdnmc/shell/src/main.cpp) and the tests' fixtures (ensureApplication) make
// their one application object of this class.
#pragma once

#include <QApplication>

namespace ui {
class UiServices;
}

namespace dnmc {

class Application : public QApplication {
public:
    /// As QApplication's; `argc` and `argv` must outlive the object.
    Application(int& argc, char** argv);
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// The application object when it is one of this class; null otherwise.
    static Application* instance();

    /// The UI services through which a failure is told: the main window's, which gives them
    /// when it is created and takes them back (null) when it goes. Without any, the message
    /// goes to the standard error.
    void tellFailuresThrough(ui::UiServices* services) { m_services = services; }
    ui::UiServices* failureServices() const { return m_services; }

    /// Delivers the event as QApplication does; a std::exception that gets out of it is told
    /// (a beep and the message of CommandFailureText), and the event counts as not handled.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    void tellFailure(const std::exception& error) noexcept;

    ui::UiServices* m_services = nullptr;
};

} // namespace dnmc
