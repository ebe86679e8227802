// End to end: the built program starts offscreen with a settings root of its own, paints its
// main window, and quits cleanly when asked to terminate, storing its settings.
#include "common/testing/programfolder.h"
#include "settings/testing/settingsroot.h"

#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

TEST(Program, StartsPaintsItsMainWindowAndQuitsCleanly) {
    settings::testing::SettingsRoot root; // also sets the store's root and the data folder
    const std::string program = (common::testing::programFolder() / "qvdnmc").string();
    const std::string home = (root.folder() / "home").string();

    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("HOME=", 0) != 0 && entry.rfind("DISPLAY=", 0) != 0) {
            env.push_back(entry);
        }
    }
    env.push_back("HOME=" + home);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("DNMC_STARTUP_REPORT=1");
    std::vector<char*> envp;
    for (std::string& entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);

    // Waits for the line the program prints at its main window's first paint.
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (output.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{out[0], POLLIN, 0};
        if (::poll(&fd, 1, 200) > 0) {
            char buffer[256];
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            output.append(buffer, static_cast<std::size_t>(n));
        }
    }
    EXPECT_EQ(output.rfind("qvdnmc: first paint after ", 0), 0u) << output;

    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(out[0]);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The exit stored the placement, in the program's own settings root only.
    const std::string user = common::testing::readText(root.hiveFile("HKEY_CURRENT_USER"));
    EXPECT_NE(user.find("[HKEY_CURRENT_USER\\Software\\QVN\\Dunmarrow\\Initial Window Size]"),
              std::string::npos)
        << user;
    EXPECT_NE(user.find("\"WindowState\"=\"2\""), std::string::npos) << user;
    EXPECT_TRUE(std::filesystem::exists(root.folder() / "data/applications/dunmarrow.desktop"));
    EXPECT_TRUE(std::filesystem::is_directory(home + "/Documents/Quorvane/Dunmarrow") ||
                std::filesystem::is_directory(home + "/Quorvane/Dunmarrow"));
}

} // namespace
