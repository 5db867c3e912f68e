/*
 * Turns an English text from the session into the panel's language by matching it against a fixed
 * table of patterns. A pattern without %1 must equal the text exactly. A pattern with %1 matches
 * when the text begins with the part before the %1 and ends with the part after it. The text in
 * between is then put into the translated pattern as it is. Patterns are tried in table order and
 * the first match wins; a text no pattern matches is returned unchanged.
 */
#include "window/ui/session_texts.h"

#include <QCoreApplication>

#include <array>

namespace torvik {

namespace {

// Must equal the context written in every QT_TRANSLATE_NOOP of the table; otherwise translate
// returns the English pattern.
constexpr const char* kContext = "torvik::SessionText";

// Each pattern is the English text with %1 for the part the session fills in.
constexpr std::array kPatterns = {
    QT_TRANSLATE_NOOP("torvik::SessionText", "Device Offline"),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Upgrade in progress..."),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Demo Mode - %1"),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Device Online Cordex V%1"),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Device Online Skyvane %1"),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Device Recovery Mode (%1)"),
    QT_TRANSLATE_NOOP("torvik::SessionText", "ESC Recovery Mode (%1)"),
    QT_TRANSLATE_NOOP("torvik::SessionText", "ESC Firmware Recovering..."),
    QT_TRANSLATE_NOOP("torvik::SessionText", "ESC Online %1"),
    QT_TRANSLATE_NOOP("torvik::SessionText", "USB Interface detected."),
    QT_TRANSLATE_NOOP("torvik::SessionText", "USB Interface removed."),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Waiting ESC..."),
    QT_TRANSLATE_NOOP("torvik::SessionText", "ESC connected."),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Device disconnected."),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Updating Parameters to ESC..."),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Fail to get Parameters!"),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Fail to get Attribute Table!"),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Read operation Fail!"),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Fail to Update Firmware!"),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Update Parameters ERROR!!"),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Getting Parameters... Done."),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Getting AttribTable..."),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Getting AttribTable... Done."),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Getting BlackBox Area... Done."),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Updating Firmware Completed."),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Updating BlackBox Area Completed."),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Save Parameters... Done."),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Demo tables missing."),
    QT_TRANSLATE_NOOP("torvik::SessionText",
                      "A firmware update is already waiting; nothing else was started."),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Firmware update cancelled; nothing was written."),
    QT_TRANSLATE_NOOP("torvik::SessionText",
                      "No firmware was written: the update was not agreed to on this connection."),
    QT_TRANSLATE_NOOP("torvik::SessionText", "No firmware was written: %1."),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Settings backed up to %1."),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Settings saved to %1."),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Settings backup failed: %1."),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Flash journal: %1."),
    QT_TRANSLATE_NOOP("torvik::SessionText",
                      "The firmware write has ended; the window stays open."),
    QT_TRANSLATE_NOOP("torvik::SessionText",
                      "Closed while the firmware was written; the panel offers to finish the "
                      "write when the ESC is next connected."),
    QT_TRANSLATE_NOOP("torvik::SessionText",
                      "The ESC is not ready for its settings; nothing was written."),
    QT_TRANSLATE_NOOP("torvik::SessionText",
                      "The ESC still holds the settings saved before the firmware update."),
    QT_TRANSLATE_NOOP("torvik::SessionText", "The settings could not be written to the ESC."),
    QT_TRANSLATE_NOOP("torvik::SessionText",
                      "The settings were written, but could not be read back to check them."),
    QT_TRANSLATE_NOOP("torvik::SessionText",
                      "The settings were written, but the ESC reads back other settings."),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Settings written and read back: the ESC holds them."),
    QT_TRANSLATE_NOOP("torvik::SessionText",
                      "The ESC went away before its settings were backed up; no firmware was "
                      "written."),
    QT_TRANSLATE_NOOP("torvik::SessionText",
                      "The selected firmware file is for another ESC model; nothing was written "
                      "to the ESC."),
    QT_TRANSLATE_NOOP("torvik::SessionText",
                      "The unfinished firmware update stays in the flash journal; it is offered "
                      "again when this ESC is connected."),
    QT_TRANSLATE_NOOP("torvik::SessionText",
                      "The unfinished write of %1 is closed: another image is written now."),
    QT_TRANSLATE_NOOP("torvik::SessionText",
                      "The unfinished write of %1 was for another ESC model; the panel does not "
                      "write it. torvik-cli flash --resume --force finishes it."),
    QT_TRANSLATE_NOOP("torvik::SessionText", "Writing %1 again."),
    QT_TRANSLATE_NOOP("torvik::SessionText", "The ESC went away: \"%1\" is closed unanswered."),
};

}  // namespace

QString sessionText(std::u16string_view english) {
    // An empty view gives an empty text. No pattern has both an empty start and an empty end, so
    // an empty text matches none and comes back empty.
    const QString text = QString::fromUtf16(english.data(), static_cast<qsizetype>(english.size()));
    // Order matters where texts share a start. "No firmware was written: the update was not agreed
    // to on this connection." equals an earlier exact pattern, so it is returned before "No
    // firmware was written: %1." could match it.
    for (const char* pattern : kPatterns) {
        // Every pattern is plain ASCII, so reading it as Latin-1 gives the same characters as the
        // session's UTF-16 text.
        const QString source = QString::fromLatin1(pattern);
        // Only the first %1 is looked for; each pattern holds at most one.
        const qsizetype hole = source.indexOf(QLatin1String("%1"));
        // A pattern without a hole needs an exact, case-sensitive match.
        if (hole < 0) {
            if (text == source)
                return QCoreApplication::translate(kContext, pattern);
            continue;
        }
        const QString start = source.left(hole);
        const QString end = source.mid(hole + 2);
        // A text shorter than start and end together could begin with one and end with the other
        // only by sharing characters. Rejecting it keeps the middle's length from going negative.
        if (text.size() >= start.size() + end.size() && text.startsWith(start) &&
            text.endsWith(end)) {
            // Example: for "Settings saved to %1." the start is 18 characters and the end is ".".
            // The text "Settings saved to x." has 20 characters, so the part is mid(18, 20 - 18 -
            // 1) = "x". A text equal to start plus end gives an empty part.
            const QString part = text.mid(start.size(), text.size() - start.size() - end.size());
            return QCoreApplication::translate(kContext, pattern).arg(part);
        }
    }
    // A text the table does not know, including a changed wording, is shown in English.
    return text;
}

}  // namespace torvik
