// SPDX-License-Identifier: GPL-3.0-or-later
// The window's language: English, the language of the program's texts, or
// German from the translation built into the program. Only the window is
// translated; files, the line, the settings and standard error stay English.
#pragma once

#include <QLocale>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTranslator;

namespace kvor::views {

enum class Language { English, German };

// "en" or "de", as --lang takes them; nothing for any other name.
std::optional<Language> LanguageNamed(const std::string& name);
// The language --lang names, else the one of the locale (the system's):
// German for a German locale, English for any other.
Language ChooseLanguage(const std::string& name, const QLocale& locale = QLocale::system());

// The texts the window shows, through Qt's translation: installed into the
// application while it lives, removed again when it goes. Make it before the
// window's forms.
class WindowLanguage {
  public:
    explicit WindowLanguage(Language language);
    ~WindowLanguage();
    WindowLanguage(const WindowLanguage&) = delete;
    WindowLanguage& operator=(const WindowLanguage&) = delete;

    // False when the translation could not be loaded (the window is English).
    bool loaded() const { return loaded_; }

  private:
    std::vector<std::unique_ptr<QTranslator>> translators_;
    bool loaded_ = true;
};

// A text the protocol layer sent to the screen, in the window's language.
// Texts with numbers in them ("Sample: 12") are found by their pattern
// ("Sample: %1"); a text without a translation stays as it is.
QString TranslatedScreenText(const std::string& text);

} // namespace kvor::views
