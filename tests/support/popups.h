// Answers the modal pop-ups from a script, so that no test ever blocks on a
// dialog, and remembers what was asked.
#pragma once

#include "ui/popups.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

class ScriptedPopups : public kvor::ui::PopupResponder {
  public:
    struct Shown {
        std::string title, text;
    };
    std::vector<Shown> messages, questions;
    std::vector<kvor::ui::FileSelectRequest> fileRequests;
    std::deque<bool> answers;                      // confirmations, in order (default: yes)
    std::deque<std::pair<int, std::string>> files; // file dialog results (default: cancel)

    void message(const std::string& title, const std::string& text) override {
        messages.push_back({title, text});
    }
    bool confirm(const std::string& title, const std::string& question) override {
        questions.push_back({title, question});
        if (answers.empty()) return true;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    int fileSelect(const kvor::ui::FileSelectRequest& r, std::string* path) override {
        fileRequests.push_back(r);
        if (files.empty()) return kvor::ui::FILE_CANCELLED;
        auto [result, chosen] = files.front();
        files.pop_front();
        *path = chosen;
        return result;
    }
};
