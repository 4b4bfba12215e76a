// Fixture for tests that run the real panels: loads the six panels offscreen,
// registers the handlers, points the settings file into a temporary folder
// and answers pop-ups from a script.
#pragma once

#include "app_paths.h"
#include "com232.h"
#include "shell.h"
#include "ui.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

class ScriptedPopups : public PopupResponder {
public:
    struct Shown {
        std::string title, text;
    };
    std::vector<Shown> messages, questions;
    std::vector<FileSelectRequest> fileRequests;
    std::deque<bool> answers;                     // confirmations, in order (default: yes)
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
    int fileSelect(const FileSelectRequest& r, std::string* path) override {
        fileRequests.push_back(r);
        if (files.empty()) return FILE_CANCELLED;
        auto [result, chosen] = files.front();
        files.pop_front();
        *path = chosen;
        return result;
    }
};

class PanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UiReset();
        ClearComPortMap();
        MapComPort(1, path("no-such-port")); // never a real port of the machine
        SetAppPaths("");
        appPaths.settingsFile = path("MX-Reruz.ini");
        appPaths.recorderFile = path("RECORD.DAT");
        RegisterHandlers();
        ASSERT_EQ(LoadPanels(), 0);
        SetPopupResponder(&popups);
    }
    void TearDown() override {
        CloseCom();
        UiReset();
        ClearComPortMap();
    }
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }

    QTemporaryDir dir;
    ScriptedPopups popups;
};
