// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/popups.h"

#include "ui/widget_values.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace kvor::ui {

namespace {

// The extension of a filter of one pattern ("*.ini" and "PNG image (*.png)":
// ".ini" and ".png"); empty when the filter does not name one ("*", "*.*",
// "*.ini;*.dat").
QString FilterExtension(const QString& filter) {
    QString f = filter.trimmed();
    if (f.endsWith(')')) {
        // The last bracket counts, so a description may hold brackets of its own: "Data (old)
        // (*.dat)" leaves "*.dat". The 2 taken from the length is the two brackets.
        const qsizetype open = f.lastIndexOf('(');
        if (open < 0) return {};
        f = f.mid(open + 1, f.size() - open - 2).trimmed();
    }
    if (!f.startsWith("*.") || f.size() < 3) return {};
    // The dot stays, so that ChosenFile compares names with ".ini" and not with a bare "ini".
    // "*.*" becomes ".*" here and is refused below for its star.
    const QString ext = f.mid(1);
    for (const QChar c : ext)
        if (QStringLiteral("*?[;, ").contains(c)) return {};
    return ext;
}

// Answers with Qt's modal dialogs: a call returns once the user has closed the dialog, whose
// parent is the window active at that moment.
class DialogResponder : public PopupResponder {
  public:
    void message(const std::string& title, const std::string& text) override {
        QMessageBox::warning(QApplication::activeWindow(), Q(title), Q(text));
    }
    bool confirm(const std::string& title, const std::string& question) override {
        return QMessageBox::question(QApplication::activeWindow(), Q(title), Q(question),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    // No is the default button: Return alone never starts a write that
    // cannot be undone.
    bool confirmOnce(const std::string& title, const std::string& question,
                     bool* dontAskAgain) override {
        QMessageBox box(QMessageBox::Question, Q(title), Q(question),
                        QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        auto* dontAsk =
            new QCheckBox(QCoreApplication::translate("Popups", "Don't ask again"), &box);
        box.setCheckBox(dontAsk);
        // The tick is read while the box, which owns the check box, still exists, and it is
        // reported for No as well as for Yes.
        const bool yes = box.exec() == QMessageBox::Yes;
        *dontAskAgain = dontAsk->isChecked();
        return yes;
    }
    int fileSelect(const FileSelectRequest& r, std::string* path) override {
        QFileDialog dlg(QApplication::activeWindow(), Q(r.title), Q(r.folder), Q(r.filter));
        // BUTTON_OK counts as saving too: both it and BUTTON_SAVE accept a name that does not
        // exist yet.
        const bool save = r.button != BUTTON_LOAD;
        dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dlg.setOption(QFileDialog::DontConfirmOverwrite); // the program asks itself
        dlg.setOption(QFileDialog::ReadOnly, !r.allowMakeDir);
        dlg.selectFile(Q(r.defaultName));
        if (r.restrictExtension) {
            // A name without an extension takes that of the filter chosen.
            dlg.setDefaultSuffix(FilterExtension(dlg.selectedNameFilter()).mid(1));
            // The suffix follows the filter while the dialog is open. mid(1) drops the dot; a
            // filter without an extension gives an empty suffix, and then nothing is appended.
            QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg](const QString& f) {
                dlg.setDefaultSuffix(FilterExtension(f).mid(1));
            });
        }
        dlg.setLabelText(QFileDialog::Accept, r.button == BUTTON_LOAD
                                                  ? QCoreApplication::translate("Popups", "Load")
                                                  : QCoreApplication::translate("Popups", "OK"));
        // On cancel *path is left as it was.
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return FILE_CANCELLED;
        return ChosenFile(r, S(dlg.selectedFiles().first()), path, S(dlg.selectedNameFilter()));
    }
};

} // namespace

// The Qt responder is owned here and deleted with the object; one given to setResponder() stays
// the caller's and must outlive its use.
Popups::Popups() : dialogs_(new DialogResponder) {}
Popups::~Popups() { delete dialogs_; }

// Looked up at each pop-up, so a responder set or cleared takes effect from the next one.
PopupResponder& Popups::responder() { return responder_ ? *responder_ : *dialogs_; }

// The callers mark their texts with QT_TRANSLATE_NOOP("Popups", ...); a text
// without a translation (one made up with a file name) shows as it is.
namespace {
std::string Translated(const std::string& text) {
    return S(QCoreApplication::translate("Popups", text.c_str()));
}
} // namespace

void Popups::message(const std::string& title, const std::string& text) {
    responder().message(Translated(title), Translated(text));
}

bool Popups::confirm(const std::string& title, const std::string& question) {
    return responder().confirm(Translated(title), Translated(question));
}

bool Popups::confirmOnce(const std::string& title, const std::string& question,
                         bool* dontAskAgain) {
    // The responder gets a valid pointer even when the caller passes null because the tick does
    // not matter to it.
    bool ticked = false;
    const bool yes = responder().confirmOnce(Translated(title), Translated(question), &ticked);
    if (dontAskAgain) *dontAskAgain = ticked;
    return yes;
}

int Popups::fileSelect(const FileSelectRequest& request, std::string* path) {
    // A copy, as the request is the caller's. The translated filter is also the one ChosenFile
    // takes extensions from, so a translation must keep its patterns and ";;" separators.
    FileSelectRequest translated = request;
    translated.title = Translated(request.title);
    translated.filter = Translated(request.filter);
    return responder().fileSelect(translated, path);
}

bool Popups::fileToWrite(const FileSelectRequest& request, const std::string& overwriteQuestion,
                         std::string* path) {
    const int chosen = fileSelect(request, path);
    // A new file needs no question. Cancel and negative errors match neither case and give false.
    // After a refused overwrite *path may already hold the name, so callers go by the result.
    return chosen == FILE_NEW ||
           (chosen == FILE_EXISTING &&
            confirm(QT_TRANSLATE_NOOP("Popups", "ATTENTION!"), overwriteQuestion));
}

int ChosenFile(const FileSelectRequest& request, const std::string& chosen, std::string* path,
               const std::string& selectedFilter) {
    QString file = Q(chosen);
    QString ext;
    if (request.restrictExtension) {
        const QStringList filters = Q(request.filter).split(";;");
        ext = FilterExtension(selectedFilter.empty() ? filters.first() : Q(selectedFilter));
        // A name in the extension of any filter of the list keeps it.
        for (const QString& f : filters) {
            const QString e = FilterExtension(f);
            // An emptied ext means the name stays as it is. With "PNG image (*.png);;CSV table
            // (*.csv)" and PNG selected, "a.csv" stays, while "a.txt" becomes "a.txt.png".
            if (!e.isEmpty() && file.endsWith(e, Qt::CaseInsensitive)) ext.clear();
        }
    }
    // Trailing dots go first, so "x." becomes "x.ini" and not "x..ini".
    if (!ext.isEmpty() && !file.endsWith(ext, Qt::CaseInsensitive)) {
        while (file.endsWith('.')) file.chop(1);
        file += ext;
    }
    // Tested after the extension is added, so that the answer is about the file that will really
    // be opened or written.
    const bool exists = QFileInfo::exists(file);
    if (request.button == BUTTON_LOAD && !exists) return FILE_CANCELLED;
    *path = S(file);
    return exists ? FILE_EXISTING : FILE_NEW;
}

} // namespace kvor::ui
