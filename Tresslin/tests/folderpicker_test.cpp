// The folder picker with a scripted chooser: what is copied into the caller's buffer, what
// the chooser is asked, and the messages.
#include "folderpicker.h"
#include "testfolders.h"

#include <array>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <uiservices/scripteduiservices.h>

namespace tresslin {
namespace {

using test::ScratchFolder;

// A chooser that fails while it is shown, as a failed allocation or a lost display would.
class FailingChooser : public ui::ScriptedUiServices {
public:
    // raise runs in place of the chooser's answer, so it decides which exception escapes from
    // inside browseInto.
    explicit FailingChooser(std::function<void()> raise) : m_raise(std::move(raise)) {}
    std::optional<std::string> browseForFolder(const ui::FolderRequest&) override {
        m_raise();
        // Reached only when raise returns without throwing; the result then counts as a cancel.
        return std::nullopt;
    }

private:
    std::function<void()> m_raise;
};

// The caller's 260 bytes followed by bytes that no call may touch.
constexpr char kUntouched = '#';
struct CallerBuffer {
    // The 40 spare bytes after kPathBufferSize catch any write past the caller's buffer, which a
    // too-long copy would touch.
    std::array<char, kPathBufferSize + 40> bytes;
    CallerBuffer() { bytes.fill(kUntouched); }
    char* data() { return bytes.data(); }
    bool untouched() const {
        for (char c : bytes) {
            if (c != kUntouched) {
                return false;
            }
        }
        return true;
    }
};

class FolderPickerTest : public ::testing::Test {
protected:
    // Each call runs the full browseInto path on the fixture's shared buffer, so a test sees any
    // byte that an earlier failed call changed.
    std::int32_t browse(int csidl, const char* initialPath = nullptr, const char* title = nullptr) {
        return browseInto(ui, env, csidl, buffer.data(), initialPath, title);
    }

    ScratchFolder scratch;
    // scratch is declared before env, so the scratch folder exists when home is made. configHome's
    // .config folder is not created, so without a written user-dirs.dirs every user directory
    // falls back to home.
    XdgEnvironment env{scratch.folder("home"), scratch.path() / "home/.config"};
    ui::ScriptedUiServices ui;
    CallerBuffer buffer;
};

TEST_F(FolderPickerTest, ChosenFolderIsCopiedWithItsNulAndNothingMore) {
    const std::string chosen = scratch.folder("Projects/Estate 2005").string();
    ui.queueFolder(chosen);

    ASSERT_EQ(browse(CSIDL_DESKTOP), 1);
    EXPECT_EQ(std::memcmp(buffer.data(), chosen.c_str(), chosen.size() + 1), 0);
    // browseInto copies exactly the path's size plus one bytes, so every byte from just after the
    // NUL onward keeps its fill.
    for (std::size_t i = chosen.size() + 1; i < buffer.bytes.size(); ++i) {
        ASSERT_EQ(buffer.bytes[i], kUntouched) << "byte " << i << " after the path's NUL";
    }
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(FolderPickerTest, PathMustFitTheBufferWithItsNul) {
    struct Case {
        std::size_t length;
        std::int32_t expected;
    };
    // With the 260-byte buffer, 259 bytes plus the NUL is 260, which fits. 260 + 1 = 261 exceeds
    // it, so that case gives 0 and the copy is never made.
    for (const Case& c : {Case{259, 1}, Case{260, 0}, Case{300, 0}}) {
        SCOPED_TRACE("path of " + std::to_string(c.length) + " bytes");
        CallerBuffer fresh;
        const std::string chosen = scratch.folderOfLength(c.length);
        ASSERT_EQ(chosen.size(), c.length);
        ui.queueFolder(chosen);

        EXPECT_EQ(browseInto(ui, env, CSIDL_DESKTOP, fresh.data(), nullptr, nullptr), c.expected);
        if (c.expected == 1) {
            // Compares up to the first NUL, so this checks that the buffer holds exactly the
            // chosen path.
            EXPECT_EQ(fresh.data(), chosen);
            EXPECT_EQ(fresh.bytes[kPathBufferSize - 1], '\0');
            EXPECT_EQ(fresh.bytes[kPathBufferSize], kUntouched);
        } else {
            EXPECT_TRUE(fresh.untouched());
        }
    }
}

TEST_F(FolderPickerTest, NoFolderChosenLeavesTheBufferUntouched) {
    const std::string file = scratch.file("notes.txt", "text").string();
    const std::string folder = scratch.folder("real").string();
    struct Case {
        const char* name;
        std::optional<std::string> choice;
    };
    // Cancel gives nothing. The empty and relative paths fail the leading-slash test. The path
    // with a NUL fails the NUL search. The file and the missing path fail is_directory.
    const Case cases[] = {
        {"cancel", std::nullopt},
        {"empty path, an item without a file-system path", std::string()},
        {"a file", file},
        {"a path that does not exist", folder + "/gone"},
        {"a relative path", std::string(".")},
        {"a path with a NUL byte inside", folder + std::string(1, '\0') + "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.queueFolder(c.choice);
        EXPECT_EQ(browse(CSIDL_DESKTOP), 0);
        EXPECT_TRUE(buffer.untouched());
    }
    // The chooser was shown every time, so each rejection happens after the choice; none of them
    // shows a message.
    EXPECT_EQ(ui.folderRequests().size(), std::size(cases));
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(FolderPickerTest, ChooserGetsTitleRootAndInitialFolder) {
    const std::string documents = scratch.folder("home/Documents").string();
    scratch.file("home/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    struct Case {
        const char* name;
        int csidl;
        const char* initialPath;
        const char* title;
        ui::FolderRequest expected;
    };
    // An empty title is not null, so it is passed through instead of the default. A null initial
    // path becomes "". The desktop's empty root path turns into "".
    const Case cases[] = {
        {"defaults", CSIDL_DESKTOP, nullptr, nullptr, {"Choose a Path", "", ""}},
        {"given",
         CSIDL_DESKTOP,
         "/usr/share",
         "Pick the case folder",
         {"Pick the case folder", "", "/usr/share"}},
        {"documents root", CSIDL_PERSONAL, documents.c_str(), "", {"", documents, documents}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // A queued cancel lets browse return right after the request is recorded; the return value
        // is not the point here.
        ui.queueFolder(std::nullopt);
        browse(c.csidl, c.initialPath, c.title);
        ASSERT_EQ(ui.folderRequests().size(), i + 1);
        const ui::FolderRequest& request = ui.folderRequests().back();
        EXPECT_EQ(request.title, c.expected.title);
        EXPECT_EQ(request.root, c.expected.root);
        EXPECT_EQ(request.initialFolder, c.expected.initialFolder);
    }
}

TEST_F(FolderPickerTest, UnknownOrMissingSpecialFolderShowsItsMessage) {
    // Music is set to home/Music, which is never created, so that case fails the existence check.
    // The other numbers are not in the table at all.
    scratch.file("home/.config/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Music\"\n");
    struct Case {
        const char* name;
        int csidl;
    };
    const Case cases[] = {
        {"the Internet, a virtual folder", 0x0001},
        {"the control panel", 0x0003},
        {"the Windows folder", 0x0024},
        {"a documents id with the create flag", 0x8005},
        {"negative", -1},
        {"music, whose folder does not exist", CSIDL_MYMUSIC},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(browse(c.csidl), 0);
        EXPECT_TRUE(buffer.untouched());
        // One message per case, each shown before the chooser could open.
        ASSERT_EQ(ui.messages().size(), i + 1);
        const ui::MessageBox& message = ui.messages().back();
        EXPECT_EQ(message.text, "Could not retrieve special folder location");
        EXPECT_EQ(message.title, "Tresslin");
        EXPECT_EQ(message.buttons, ui::Buttons::OK);
        EXPECT_EQ(message.icon, ui::Icon::Exclamation);
    }
    EXPECT_TRUE(ui.folderRequests().empty()) << "the chooser must not open without its root";
}

TEST_F(FolderPickerTest, FailuresInsideTheChooserReturnZero) {
    // bad_alloc is the one exception that gets the memory message.
    FailingChooser noMemory([] { throw std::bad_alloc(); });
    EXPECT_EQ(browseInto(noMemory, env, CSIDL_DESKTOP, buffer.data(), nullptr, nullptr), 0);
    ASSERT_EQ(noMemory.messages().size(), 1u);
    EXPECT_EQ(noMemory.messages()[0].text, "Could not allocate necessary memory");
    EXPECT_EQ(noMemory.messages()[0].title, "Tresslin");
    EXPECT_EQ(noMemory.messages()[0].icon, ui::Icon::Exclamation);

    // Any other exception is swallowed by the catch-all, with no message and an untouched buffer.
    FailingChooser noDisplay([] { throw std::runtime_error("display gone"); });
    EXPECT_EQ(browseInto(noDisplay, env, CSIDL_DESKTOP, buffer.data(), nullptr, nullptr), 0);
    EXPECT_TRUE(noDisplay.messages().empty());
    EXPECT_TRUE(buffer.untouched());
}

TEST_F(FolderPickerTest, NullBufferReturnsZeroWithoutShowingTheChooser) {
    // The buffer is checked before PickFolder runs, so no chooser and no message appear.
    EXPECT_EQ(browseInto(ui, env, CSIDL_DESKTOP, nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(ui.folderRequests().empty());
}

} // namespace
} // namespace tresslin
