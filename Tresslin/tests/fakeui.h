// A chooser for the unit tests: records each request and message box, answers from a
// queue, and can throw in place of answering.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <uiservices/uiservices.h>
#include <vector>

namespace tresslin::test {

class FakeUi : public ui::UiServices {
public:
    /// The chooser's next answer: a path, or nothing for cancel.
    void answer(std::optional<std::string> choice) {
        m_answers.push_back([choice] { return choice; });
    }
    /// The chooser's next answer is to throw what make throws.
    void fail(std::function<std::optional<std::string>()> make) {
        m_answers.push_back(std::move(make));
    }

    ui::Answer messageBox(const ui::MessageBox& box) override {
        messages.push_back(box);
        return ui::Answer::OK;
    }
    void beep() override {}
    std::optional<std::string> browseForFolder(const ui::FolderRequest& request) override {
        requests.push_back(request);
        if (m_answers.empty()) {
            throw std::logic_error("the chooser was shown without a queued answer");
        }
        auto next = std::move(m_answers.front());
        m_answers.pop_front();
        return next();
    }
    bool openDocument(const std::string&) override { return false; }

    std::vector<ui::FolderRequest> requests;
    std::vector<ui::MessageBox> messages;

private:
    std::deque<std::function<std::optional<std::string>()>> m_answers;
};

} // namespace tresslin::test
