// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace kvor::views {

namespace {

// The window's own translation, built into the program (qt_add_translations
// in views/CMakeLists.txt).
constexpr const char* kTranslationFolder = ":/i18n";
constexpr const char* kGermanTranslation = "kvor-mx-reruz_de";
// Where the protocol's texts are translated (KVOR_TR_NOOP("Status", ...)).
constexpr const char* kScreenContext = "Status";

// The patterns of the protocol's texts that carry numbers; each number of
// the text is a %N here, in its order.
[[maybe_unused]] constexpr const char* kNumberedTexts[] = {
    QT_TRANSLATE_NOOP("Status", "Data-Recorder active!   Sample: %1"),
    QT_TRANSLATE_NOOP("Status", "Waiting for Data[%1] Block %2 ..."),
    QT_TRANSLATE_NOOP("Status", "Waiting for Data[%1] Block x ..."),
    QT_TRANSLATE_NOOP("Status", "X-FLASH-write OK: PAGE%1 ..."),
};

} // namespace

std::optional<Language> LanguageNamed(const std::string& name) {
    if (name == "en") return Language::English;
    if (name == "de") return Language::German;
    return std::nullopt;
}

Language ChooseLanguage(const std::string& name, const QLocale& locale) {
    if (const std::optional<Language> named = LanguageNamed(name)) return *named;
    return locale.language() == QLocale::German ? Language::German : Language::English;
}

WindowLanguage::WindowLanguage(Language language) {
    if (language == Language::English) return;
    auto own = std::make_unique<QTranslator>();
    loaded_ = own->load(kGermanTranslation, kTranslationFolder);
    if (loaded_) translators_.push_back(std::move(own));
    // Qt's own texts (the buttons of a file dialog), where Qt's translations
    // are installed.
    auto qt = std::make_unique<QTranslator>();
    if (qt->load("qtbase_de", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        translators_.push_back(std::move(qt));
    for (const auto& t : translators_) QCoreApplication::installTranslator(t.get());
}

WindowLanguage::~WindowLanguage() {
    for (const auto& t : translators_) QCoreApplication::removeTranslator(t.get());
}

QString TranslatedScreenText(const std::string& text) {
    const QString exact = QCoreApplication::translate(kScreenContext, text.c_str());
    if (exact != QString::fromStdString(text)) return exact;
    // The numbers out, a %N for each, and the pattern translated.
    std::string pattern;
    QStringList numbers;
    for (size_t i = 0; i < text.size();) {
        if (text[i] < '0' || text[i] > '9') {
            pattern += text[i++];
            continue;
        }
        const size_t end = text.find_first_not_of("0123456789", i);
        const size_t length = end == std::string::npos ? text.size() - i : end - i;
        numbers << QString::fromStdString(text.substr(i, length));
        pattern += "%" + std::to_string(numbers.size());
        i += length;
    }
    if (numbers.isEmpty()) return exact;
    const QString translated = QCoreApplication::translate(kScreenContext, pattern.c_str());
    if (translated == QString::fromStdString(pattern)) return exact;
    QString result = translated;
    for (const QString& n : numbers) result = result.arg(n);
    return result;
}

} // namespace kvor::views
