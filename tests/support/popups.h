// SPDX-License-Identifier: GPL-3.0-or-later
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
    std::deque<bool> answers; // confirmations, in order (default: yes)
    // The "Don't ask again" box of the questions that have one, in order
    // (default: unticked). Such questions are in `questions` and take their
    // answer from `answers` as well.
    std::deque<bool> dontAskAgain;
    std::vector<Shown> onceQuestions;              // the questions that had the box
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
    bool confirmOnce(const std::string& title, const std::string& question, bool* tick) override {
        onceQuestions.push_back({title, question});
        *tick = false;
        if (!dontAskAgain.empty()) {
            *tick = dontAskAgain.front();
            dontAskAgain.pop_front();
        }
        return ScriptedPopups::confirm(title, question);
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
