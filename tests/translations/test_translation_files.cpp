// The shipped .ts files: every source text translated in every locale, with the placeholders and
// line breaks of its source.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "translations/panel_translations.h"

namespace torvik::test {
namespace {

// One message element of a .ts file together with the name of the context it sits in; translations
// holds a single string for a plain message and one entry per numerusform for a plural one.
struct Message {
    QString context;
    QString source;
    QStringList translations;  // one, or the numerus forms
    bool unfinished = false;
};

// Walks the XML stream once: any name element sets the current context, which each following
// message copies, and a message is only pushed when its translation element is reached, so a
// message without one is never recorded.
std::vector<Message> parseTs(const QByteArray& xml) {
    std::vector<Message> messages;
    QXmlStreamReader reader(xml);
    QString context;
    Message message;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        const auto name = reader.name();
        if (name == QLatin1String("name")) {
            context = reader.readElementText();
        } else if (name == QLatin1String("message")) {
            // Resetting here keeps the previous message's source and translations from leaking
            // into this one.
            message = Message{context, {}, {}, false};
        } else if (name == QLatin1String("source")) {
            message.source = reader.readElementText();
        } else if (name == QLatin1String("translation")) {
            const auto type = reader.attributes().value(QLatin1String("type"));
            // Unfinished, vanished and obsolete entries all count as not translated, so faultsOf
            // reports each as untranslated.
            message.unfinished = type == QLatin1String("unfinished") ||
                                 type == QLatin1String("vanished") ||
                                 type == QLatin1String("obsolete");
            // Numerus forms come as children; plain text otherwise.
            QString text;
            bool numerus = false;
            // Text is gathered only until the first numerusform appears; each form is then read
            // whole by readElementText, which leaves the reader on that form's end tag, so
            // "<numerusform>%n Lauf</numerusform><numerusform>Läufe</numerusform>" gives two
            // entries.
            while (!(reader.isEndElement() && reader.name() == QLatin1String("translation")) &&
                   !reader.atEnd()) {
                reader.readNext();
                if (reader.isCharacters() && !numerus)
                    text += reader.text();
                if (reader.isStartElement() && reader.name() == QLatin1String("numerusform")) {
                    numerus = true;
                    message.translations << reader.readElementText();
                }
            }
            // An empty translation element still adds one empty string, which faultsOf then
            // reports as untranslated.
            if (!numerus)
                message.translations << text;
            messages.push_back(message);
        }
    }
    // A malformed file fails the test here, but the messages parsed before the error are still
    // returned and checked.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return messages;
}

// "%1", "%L2", "%n" in order of their numbers, each as often as it occurs.
QStringList placeholders(const QString& text) {
    // The match includes the percent sign and any L, so "%L1" and "%1" count as different; sorting
    // ignores order, so "Copy %1 into %2" and "%2 aus %1" both give [%1, %2].
    static const QRegularExpression pattern(QStringLiteral("%L?(\\d{1,2}|n)"));
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found << it.next().captured(0);
    found.sort();
    return found;
}

// What is wrong with a translation file, one line per fault.
std::vector<std::string> faultsOf(const std::vector<Message>& messages) {
    std::vector<std::string> faults;
    for (const Message& m : messages) {
        const std::string where =
            (m.context + QStringLiteral(": \"") + m.source + QStringLiteral("\"")).toStdString();
        const bool empty = std::any_of(m.translations.begin(), m.translations.end(),
                                       [](const QString& t) { return t.isEmpty(); });
        // A missing, empty or unfinished translation yields a single fault and skips the
        // placeholder and line-break checks for that message.
        if (m.unfinished || m.translations.isEmpty() || empty) {
            faults.push_back("untranslated " + where);
            continue;
        }
        // Each numerus form is compared with the source on its own: for "%n runs", "%n Lauf"
        // passes while "Läufe" lacks %n and adds one fault.
        for (const QString& t : m.translations) {
            if (placeholders(t) != placeholders(m.source))
                faults.push_back("placeholders differ " + where);
            // Only newline counts are compared: "A\n\nB" has two and "A\nB" has one, which is a
            // fault.
            if (t.count(QLatin1Char('\n')) != m.source.count(QLatin1Char('\n')))
                faults.push_back("line breaks differ " + where);
        }
    }
    return faults;
}

// Wraps message elements in a minimal German TS document with one context named torvik::X, so the
// cases below only spell out messages.
QByteArray tsFile(const char* body) {
    return QByteArray(R"(<?xml version="1.0" encoding="utf-8"?><!DOCTYPE TS>
<TS version="2.1" language="de"><context><name>torvik::X</name>)") +
           body + "</context></TS>";
}

TEST(TranslationFiles, CheckFindsEachKindOfFault) {
    struct Case {
        const char* name;
        const char* body;
        size_t faults;
    };
    const Case cases[] = {
        {"complete",
         "<message><source>Copy %1 into %2?\nSure</source>"
         "<translation>%2 aus %1 kopieren?\nSicher</translation></message>",
         0},
        {"unfinished",
         "<message><source>Save</source><translation type=\"unfinished\">Sichern</translation>"
         "</message>",
         1},
        {"empty", "<message><source>Save</source><translation></translation></message>", 1},
        {"dropped placeholder",
         "<message><source>Cannot write %1</source><translation>Schreibfehler</translation>"
         "</message>",
         1},
        {"added placeholder",
         "<message><source>Run %1</source><translation>Lauf %1 %2</translation></message>", 1},
        {"dropped line break",
         "<message><source>A\n\nB</source><translation>A\nB</translation></message>", 1},
        {"added line break",
         "<message><source>AB</source><translation>A\nB</translation></message>", 1},
        {"numerus form without its number",
         "<message numerus=\"yes\"><source>%n runs</source><translation>"
         "<numerusform>%n Lauf</numerusform><numerusform>Läufe</numerusform></translation>"
         "</message>",
         1},
    };
    // Each case must produce exactly its expected fault count; the case name is printed on a
    // mismatch.
    for (const Case& c : cases)
        EXPECT_EQ(faultsOf(parseTs(tsFile(c.body))).size(), c.faults) << c.name;
}

TEST(TranslationFiles, EveryShippedLocaleTranslatesEverySourceText) {
    const QDir folder(QStringLiteral(TORVIK_TS_FOLDER));
    const QStringList files = folder.entryList({QStringLiteral("torvik-panel_*.ts")}, QDir::Files);
    QStringList locales;
    for (const QString& file : files)
        locales << file.mid(13, file.size() - 13 - 3);
    locales.sort();
    QStringList shipped = PanelTranslations::locales();
    shipped.sort();
    // The locales found on disk must equal those PanelTranslations lists; both are sorted so order
    // does not matter.
    EXPECT_EQ(locales, shipped);

    std::vector<Message> english;
    for (const QString& file : files) {
        QFile ts(folder.filePath(file));
        ASSERT_TRUE(ts.open(QIODevice::ReadOnly)) << file.toStdString();
        const std::vector<Message> messages = parseTs(ts.readAll());
        // A floor on the message count keeps a truncated or nearly empty file from passing the
        // fault check.
        EXPECT_GT(messages.size(), 200u) << file.toStdString();
        for (const std::string& fault : faultsOf(messages))
            ADD_FAILURE() << file.toStdString() << ": " << fault;
        // Every file holds the same source texts: none was left behind by an update.
        std::vector<Message> sources = messages;
        for (Message& m : sources)
            m.translations.clear();
        // The NUL separator keeps context "a" with source "bc" apart from context "ab" with source
        // "c"; the keys are sorted but duplicates are kept, so repeated texts must match in number
        // too.
        const auto key = [](const Message& m) { return m.context + QChar(0) + m.source; };
        std::vector<QString> keys;
        for (const Message& m : sources)
            keys.push_back(key(m));
        std::sort(keys.begin(), keys.end());
        // The first file listed becomes the reference that every later file is compared against.
        if (english.empty()) {
            english = sources;
            continue;
        }
        std::vector<QString> first;
        for (const Message& m : english)
            first.push_back(key(m));
        std::sort(first.begin(), first.end());
        EXPECT_EQ(keys, first) << file.toStdString();
    }
}

}  // namespace
}  // namespace torvik::test
