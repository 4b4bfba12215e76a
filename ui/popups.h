// SPDX-License-Identifier: GPL-3.0-or-later
// Modal pop-ups and the file dialog, through a responder that tests replace
// so that nothing ever blocks on a dialog. The program owns one Popups;
// every view that asks the user something gets it by reference.
#pragma once

#include <string>

namespace kvor::ui {

enum FileSelectResult { FILE_CANCELLED = 0, FILE_EXISTING = 1, FILE_NEW = 2 };
enum FileButton { BUTTON_LOAD, BUTTON_OK, BUTTON_SAVE };

struct FileSelectRequest {
    std::string folder, defaultName, filter, title;
    FileButton button = BUTTON_OK;
    bool restrictExtension = true, allowCancel = true, allowMakeDir = true;
};

// Answers the pop-ups.
class PopupResponder {
  public:
    virtual ~PopupResponder() = default;
    virtual void message(const std::string& title, const std::string& text) = 0;
    virtual bool confirm(const std::string& title, const std::string& question) = 0;
    // A Yes/No question with a "Don't ask again" check box; *dontAskAgain
    // tells whether it was ticked. Without a box of its own a responder asks
    // confirm() and leaves the box unticked.
    virtual bool confirmOnce(const std::string& title, const std::string& question,
                             bool* dontAskAgain) {
        *dontAskAgain = false;
        return confirm(title, question);
    }
    // Result: FILE_EXISTING, FILE_NEW, FILE_CANCELLED or negative on error.
    virtual int fileSelect(const FileSelectRequest& request, std::string* path) = 0;
};

// The pop-ups of one program: Qt's dialogs, unless a responder is set.
class Popups {
  public:
    Popups();
    ~Popups();
    Popups(const Popups&) = delete;
    Popups& operator=(const Popups&) = delete;

    void setResponder(PopupResponder* responder) { responder_ = responder; }
    void message(const std::string& title, const std::string& text);
    bool confirm(const std::string& title, const std::string& question);
    bool confirmOnce(const std::string& title, const std::string& question, bool* dontAskAgain);
    int fileSelect(const FileSelectRequest& request, std::string* path);
    // A file to write to, chosen in the file dialog: one that exists only
    // once the user agreed to `overwriteQuestion`. False: nothing to write.
    bool fileToWrite(const FileSelectRequest& request, const std::string& overwriteQuestion,
                     std::string* path);

  private:
    PopupResponder& responder();
    PopupResponder* dialogs_;
    PopupResponder* responder_ = nullptr;
};

// What the file dialog returns for the path the user chose. With the
// extension restricted, the path ends in the filter's extension: "x" and
// "x.txt" chosen with "*.ini" are "x.ini" and "x.txt.ini" ("X.INI" stays).
// A filter may be a list ("PNG image (*.png);;CSV table (*.csv)"): a name in
// the extension of one of them keeps it, any other takes that of the filter
// selected in the dialog (the first when none is given).
// Result: FILE_EXISTING or FILE_NEW with *path set; FILE_CANCELLED for a Load
// dialog when no file of that name exists.
int ChosenFile(const FileSelectRequest& request, const std::string& chosen, std::string* path,
               const std::string& selectedFilter = {});

} // namespace kvor::ui
