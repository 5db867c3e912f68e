/*
 * Builds one of each Settings-menu dialog with fixed contents, all parented to the given widget: a
 * backup list with one entry, a copy choice between two profiles, and a comparison in which only
 * the other bytes differ. Tests walk these dialogs without a device or the panel.
 */
#pragma once

// The Settings menu's dialogs, filled as the panel fills them, for the tests that walk them.

#include <QCoreApplication>
#include <QString>

#include "settings/ui/settings_choice_dialogs.h"
#include "settings/ui/settings_compare_dialog.h"

namespace torvik::test {

// The only difference it flags is in the other bytes, so the compare dialog shows that case alone.
inline settings::Comparison otherBytesOnly() {
    settings::Comparison changes;
    changes.otherBytesDiffer = true;
    return changes;
}

struct SettingsDialogs {
    explicit SettingsDialogs(QWidget* parent)
        : backups(
              {settings::BackupEntry{"/backups/a.tvsettings", source, "2026-12-16 17:59:25 UTC"}},
              parent),
          copy({QStringLiteral("#01_Off Road 2WD Blinky"), QStringLiteral("#02_TC Blinky")},
               {QStringLiteral("#01_Off Road 2WD Blinky"), QStringLiteral("#02_TC Blinky")}, 0,
               parent),
          compare(source, "2026-12-16 17:59:25 UTC", otherBytesOnly(),
                  QCoreApplication::translate("torvik::CTorvikPanelDlg", "Load Settings from File"),
                  QCoreApplication::translate("torvik::CTorvikPanelDlg",
                                              "Write these settings to the ESC?"),
                  parent) {}
    // Declared before the dialogs, so it is built before the initializer list passes it to backups
    // and compare. Members initialize in declaration order, whatever order the list is written in.
    settings::SettingsSource source{0x5A, "Zentra GT", 'V', 21, 3, 0x83};
    BackupChoiceDialog backups;
    ProfileCopyDialog copy;
    SettingsCompareDialog compare;
};

}  // namespace torvik::test
