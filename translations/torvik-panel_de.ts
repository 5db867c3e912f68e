<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>torvik::BackupChoiceDialog</name>
    <message>
        <source>Backups</source>
        <translation>Sicherungen</translation>
    </message>
    <message>
        <source>Restore Backup</source>
        <translation>Sicherung wiederherstellen</translation>
    </message>
    <message>
        <source>&amp;Backups taken before firmware updates of this ESC model, newest first:</source>
        <translation>&amp;Sicherungen vor Firmware-Updates dieses ESC-Modells, neueste zuerst:</translation>
    </message>
    <message>
        <source>&amp;Compare...</source>
        <translation>&amp;Vergleichen...</translation>
    </message>
</context>
<context>
    <name>torvik::BlackBoxGraph</name>
    <message>
        <source>Battery voltage</source>
        <translation>Akkuspannung</translation>
    </message>
    <message>
        <source>Motor speed</source>
        <translation>Motordrehzahl</translation>
    </message>
    <message>
        <source>Temperatures</source>
        <translation>Temperaturen</translation>
    </message>
    <message>
        <source>Other channels</source>
        <translation>Weitere Kanäle</translation>
    </message>
    <message>
        <source>raw value</source>
        <translation>Rohwert</translation>
    </message>
    <message>
        <source>status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>battery voltage</source>
        <translation>Akkuspannung</translation>
    </message>
    <message>
        <source>motor speed</source>
        <translation>Motordrehzahl</translation>
    </message>
    <message>
        <source>ESC temperature</source>
        <translation>ESC-Temperatur</translation>
    </message>
    <message>
        <source>motor temperature</source>
        <translation>Motortemperatur</translation>
    </message>
    <message>
        <source>MOSFET temperature</source>
        <translation>MOSFET-Temperatur</translation>
    </message>
    <message>
        <source>type %1</source>
        <translation>Typ %1</translation>
    </message>
    <message>
        <source>DataLog Graph</source>
        <translation>DataLog-Grafik</translation>
    </message>
    <message>
        <source>The log holds no run after its last start.</source>
        <translation>Das Log enthält keinen Lauf nach seinem letzten Start.</translation>
    </message>
    <message>
        <source>record</source>
        <translation>Datensatz</translation>
    </message>
    <message>
        <source>time [s]</source>
        <translation>Zeit [s]</translation>
    </message>
</context>
<context>
    <name>torvik::CAboutDlg</name>
    <message>
        <source>About Torvik Panel</source>
        <translation>Über Torvik Panel</translation>
    </message>
    <message>
        <source>Torvik Panel, Version %1</source>
        <translation>Torvik Panel, Version %1</translation>
    </message>
    <message>
        <source>Copyright (C) Torvik Racing</source>
        <translation>Copyright (C) Torvik Racing</translation>
    </message>
    <message>
        <source>Firmware images: stand-ins (no real firmware)</source>
        <translation>Firmware-Images: Platzhalter (keine echten)</translation>
    </message>
    <message>
        <source>Firmware images: real</source>
        <translation>Firmware-Images: echt</translation>
    </message>
    <message>
        <source>Status log: Status Log window (Ctrl+L), not on disk</source>
        <translation>Statusprotokoll: nur im Fenster (Strg+L), keine Datei</translation>
    </message>
    <message>
        <source>Settings backups: %1</source>
        <translation>Einstellungssicherungen: %1</translation>
    </message>
    <message>
        <source>Extra trusted certificate: %1</source>
        <translation>Zusätzlich vertrautes Zertifikat: %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>To report a bug, please e-mail to </source>
        <translation>Fehler melden Sie bitte per E-Mail an </translation>
    </message>
    <message>
        <source>To ask a technical question, please visit </source>
        <translation>Technische Fragen stellen Sie bitte im </translation>
    </message>
    <message>
        <source>Torvik Racing Inquiry System</source>
        <translation>Torvik Racing Inquiry System</translation>
    </message>
    <message>
        <source>For warranty and non-warranty services, please visit </source>
        <translation>Für Service mit und ohne Garantie besuchen Sie bitte das </translation>
    </message>
    <message>
        <source>Torvik Racing RMA System</source>
        <translation>Torvik Racing RMA System</translation>
    </message>
</context>
<context>
    <name>torvik::CDataLogDialog</name>
    <message>
        <source>Reset Data</source>
        <translation>Daten löschen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Graph...</source>
        <translation>Grafik...</translation>
    </message>
    <message>
        <source>Export CSV...</source>
        <translation>CSV-Export...</translation>
    </message>
    <message>
        <source>Runs...</source>
        <translation>Läufe...</translation>
    </message>
    <message>
        <source>CSV, latest run (*.csv)</source>
        <translation>CSV, letzter Lauf (*.csv)</translation>
    </message>
    <message>
        <source>CSV, all runs (*.csv)</source>
        <translation>CSV, alle Läufe (*.csv)</translation>
    </message>
    <message>
        <source>DataLog Summary</source>
        <translation>DataLog-Übersicht</translation>
    </message>
    <message>
        <source>Export DataLog</source>
        <translation>DataLog exportieren</translation>
    </message>
    <message>
        <source>Cannot write %1</source>
        <translation>%1 kann nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>torvik::CFirmwareUpdDialog</name>
    <message>
        <source>Update by local file...</source>
        <translation>Update aus lokaler Datei...</translation>
    </message>
    <message>
        <source>The auto firmware update is not available. 

The Torvik Panel needs the internet connection to connect to Torvik Firmware Database. 

Please select &quot;Update by local file&quot; to update firmware.</source>
        <translation>Das automatische Firmware-Update ist nicht verfügbar. 

Torvik Panel braucht eine Internetverbindung zur Torvik-Firmware-Datenbank. 

Bitte wählen Sie „Update aus lokaler Datei“, um die Firmware zu aktualisieren.</translation>
    </message>
    <message>
        <source>Checking the firmware database...</source>
        <translation>Firmware-Datenbank wird geprüft...</translation>
    </message>
    <message>
        <source>
Please select a file.</source>
        <translation>
Bitte wählen Sie eine Datei.</translation>
    </message>
    <message>
        <source>You have selected a mismatched firmware. 

Please select a matching firmware file or contact Torvik Racing for assistance.</source>
        <translation>Die gewählte Firmware passt nicht. 

Bitte wählen Sie eine passende Firmware-Datei oder wenden Sie sich an Torvik Racing.</translation>
    </message>
    <message>
        <source>UPDATE NOTICE</source>
        <translation>HINWEIS ZUM UPDATE</translation>
    </message>
    <message>
        <source>WARNING:
Flashing the firmware in your Torvik ESC will reset all settings to default and require recalibration.</source>
        <translation>WARNUNG:
Das Flashen der Firmware Ihres Torvik-ESC setzt alle Einstellungen auf die Werkseinstellungen zurück und erfordert eine neue Kalibrierung.</translation>
    </message>
    <message>
        <source>Firmware Update</source>
        <translation>Firmware-Update</translation>
    </message>
    <message>
        <source>Firmware Infomation</source>
        <translation>Firmware-Informationen</translation>
    </message>
    <message>
        <source>Firmware to write</source>
        <translation>Zu schreibende Firmware</translation>
    </message>
    <message>
        <source>&amp;Update</source>
        <translation>&amp;Update</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>%1 Version %2</source>
        <translation>%1 Version %2</translation>
    </message>
    <message>
        <source>
Local file selected: Version: %1</source>
        <translation>
Lokale Datei gewählt: Version: %1</translation>
    </message>
</context>
<context>
    <name>torvik::CTorvikPanelDlg</name>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Torvik Racing Upgrade Files (*.fwu)</source>
        <translation>Torvik-Racing-Update-Dateien (*.fwu)</translation>
    </message>
    <message>
        <source>SETTINGS NOT SAVED</source>
        <translation>EINSTELLUNGEN NICHT GESPEICHERT</translation>
    </message>
    <message>
        <source>The settings were not saved: %1

Your changes are kept; save them again when the ESC is ready.</source>
        <translation>Die Einstellungen wurden nicht gespeichert: %1

Ihre Änderungen bleiben erhalten; speichern Sie sie erneut, sobald der ESC bereit ist.</translation>
    </message>
    <message>
        <source>Your ESC needs an update to enable all features within the Torvik Panel software.

Click OK to install the update or click Cancel to exit without installing the update.


WARNING:
Flashing the firmware in your Torvik ESC will reset all settings to default and require recalibration.</source>
        <translation>Ihr ESC benötigt ein Update, um alle Funktionen der Torvik-Panel-Software nutzen zu können.

Klicken Sie auf OK, um das Update zu installieren, oder auf Abbrechen, um ohne Update zu beenden.


WARNUNG:
Das Flashen der Firmware Ihres Torvik ESC setzt alle Einstellungen auf die Standardwerte zurück und erfordert eine neue Kalibrierung.</translation>
    </message>
    <message>
        <source>Congratulations!

Your Torvik ESC is ready for use with the new Torvik Panel Software.

Please note that you need to update your Cordex firmware to version V2.1 in order to connect Cordex properly with the Torvik ESC.

You can use this Torvik Panel Software to perform the Cordex firmware update.</source>
        <translation>Herzlichen Glückwunsch!

Ihr Torvik ESC ist bereit für die neue Torvik-Panel-Software.

Bitte beachten Sie, dass Sie die Firmware Ihres Cordex auf Version V2.1 aktualisieren müssen, damit Cordex richtig mit dem Torvik ESC verbunden werden kann.

Sie können das Cordex-Firmware-Update mit dieser Torvik-Panel-Software durchführen.</translation>
    </message>
    <message>
        <source>The ESC&apos;s settings could not be backed up before the firmware update (%1).

Flashing the firmware resets all settings to default. Flash anyway?</source>
        <translation>Die Einstellungen des ESC konnten vor dem Firmware-Update nicht gesichert werden (%1).

Das Flashen der Firmware setzt alle Einstellungen auf die Standardwerte zurück. Trotzdem flashen?</translation>
    </message>
    <message>
        <source>%1

The ESC does not run the firmware that was written. Keep the ESC connected and powered, and write the firmware again with Firmware Update. If the ESC does not start, connect it in recovery mode and write it again.

The settings backup taken before the update stays in the backup folder (Settings &gt; Restore Backup).</source>
        <translation>%1

Der ESC führt die geschriebene Firmware nicht aus. Lassen Sie den ESC verbunden und eingeschaltet und schreiben Sie die Firmware mit Firmware-Update erneut. Startet der ESC nicht, verbinden Sie ihn im Wiederherstellungsmodus und schreiben Sie sie erneut.

Die vor dem Update angelegte Sicherung der Einstellungen bleibt im Sicherungsordner (Einstellungen &gt; Sicherung wiederherstellen).</translation>
    </message>
    <message>
        <source>%1

The ESC may not work until it has the whole image. Write the same image again now?

Keep the ESC connected and powered until the write is done. The settings backup taken before that update is offered for restore afterwards. If you answer No, the panel offers it again the next time this ESC is connected.</source>
        <translation>%1

Der ESC funktioniert möglicherweise erst, wenn er das ganze Image hat. Dasselbe Image jetzt erneut schreiben?

Lassen Sie den ESC verbunden und eingeschaltet, bis das Schreiben beendet ist. Die vor jenem Update angelegte Sicherung der Einstellungen wird danach zur Wiederherstellung angeboten. Wenn Sie Nein wählen, bietet das Panel es beim nächsten Verbinden dieses ESC erneut an.</translation>
    </message>
    <message>
        <source>UPDATE NOTICE</source>
        <translation>HINWEIS ZUM UPDATE</translation>
    </message>
    <message>
        <source>UPDATE COMPLETED</source>
        <translation>UPDATE ABGESCHLOSSEN</translation>
    </message>
    <message>
        <source>SETTINGS BACKUP</source>
        <translation>SICHERUNG DER EINSTELLUNGEN</translation>
    </message>
    <message>
        <source>FIRMWARE CHECK FAILED</source>
        <translation>FIRMWARE-PRÜFUNG FEHLGESCHLAGEN</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE NOT FINISHED</source>
        <translation>FIRMWARE-UPDATE NICHT ABGESCHLOSSEN</translation>
    </message>
    <message>
        <source>&amp;Runs</source>
        <translation>Lä&amp;ufe</translation>
    </message>
    <message>
        <source>Save Settings to File</source>
        <translation>Einstellungen in Datei speichern</translation>
    </message>
    <message>
        <source>Load Settings from File</source>
        <translation>Einstellungen aus Datei laden</translation>
    </message>
    <message>
        <source>Restore Backup</source>
        <translation>Sicherung wiederherstellen</translation>
    </message>
    <message>
        <source>Copy Profile from File</source>
        <translation>Profil aus Datei kopieren</translation>
    </message>
    <message>
        <source>Restore Settings</source>
        <translation>Einstellungen wiederherstellen</translation>
    </message>
    <message>
        <source>Restore the settings saved before the firmware update?</source>
        <translation>Die vor dem Firmware-Update gesicherten Einstellungen wiederherstellen?</translation>
    </message>
    <message>
        <source>The ESC&apos;s settings could not be read; nothing was written to the ESC.</source>
        <translation>Die Einstellungen des ESC konnten nicht gelesen werden; auf den ESC wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>&amp;Save Settings to File...</source>
        <translation>Einstellungen in Datei &amp;speichern...</translation>
    </message>
    <message>
        <source>&amp;Load Settings from File...</source>
        <translation>Einstellungen aus Datei &amp;laden...</translation>
    </message>
    <message>
        <source>&amp;Restore Backup...</source>
        <translation>Sicherung &amp;wiederherstellen...</translation>
    </message>
    <message>
        <source>&amp;Copy Profile from File...</source>
        <translation>Profil aus Datei &amp;kopieren...</translation>
    </message>
    <message>
        <source>The ESC&apos;s settings could not be read; no file was saved.</source>
        <translation>Die Einstellungen des ESC konnten nicht gelesen werden; es wurde keine Datei gespeichert.</translation>
    </message>
    <message>
        <source>Torvik Settings (*.tvsettings)</source>
        <translation>Torvik-Einstellungen (*.tvsettings)</translation>
    </message>
    <message>
        <source>The settings were not saved: %1</source>
        <translation>Die Einstellungen wurden nicht gespeichert: %1</translation>
    </message>
    <message>
        <source>There are no backups of this ESC model in %1.</source>
        <translation>In %1 gibt es keine Sicherungen dieses ESC-Modells.</translation>
    </message>
    <message>
        <source>There are no backups of this ESC model: no folder for backups is known.</source>
        <translation>Es gibt keine Sicherungen dieses ESC-Modells: Es ist kein Ordner für Sicherungen bekannt.</translation>
    </message>
    <message>
        <source>These settings do not fit the connected ESC: </source>
        <translation>Diese Einstellungen passen nicht zum verbundenen ESC: </translation>
    </message>
    <message>
        <source>Write these settings to the ESC?</source>
        <translation>Diese Einstellungen auf den ESC schreiben?</translation>
    </message>
    <message>
        <source>This file does not fit the connected ESC: </source>
        <translation>Diese Datei passt nicht zum verbundenen ESC: </translation>
    </message>
    <message>
        <source>Copy %1 of the file into %2 of the ESC?</source>
        <translation>%1 der Datei in %2 des ESC kopieren?</translation>
    </message>
    <message>
        <source>The ESC already holds these settings; nothing was written.</source>
        <translation>Der ESC hat diese Einstellungen bereits; es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>The settings saved before the firmware update cannot be restored: %1.

The backup is kept in
%2</source>
        <translation>Die vor dem Firmware-Update gesicherten Einstellungen können nicht wiederhergestellt werden: %1.

Die Sicherung liegt in
%2</translation>
    </message>
    <message>
        <source>S&amp;tatus Log</source>
        <translation>Pro&amp;tokoll</translation>
    </message>
    <message>
        <source>Busy</source>
        <translation>Aktiv</translation>
    </message>
    <message>
        <source>Connection Status</source>
        <translation>Verbindungsstatus</translation>
    </message>
    <message>
        <source>Firmware Update</source>
        <translation>Firmware-Update</translation>
    </message>
    <message>
        <source>ESC Setup</source>
        <translation>ESC-Setup</translation>
    </message>
    <message>
        <source>Select Profile</source>
        <translation>Profil wählen</translation>
    </message>
    <message>
        <source>Reset Profile</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Sichern</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>File...</source>
        <translation>Datei...</translation>
    </message>
    <message>
        <source>&amp;Demo Mode</source>
        <translation>&amp;Demo</translation>
    </message>
    <message>
        <source>&amp;Firmware Update</source>
        <translation>&amp;Firmware-Update</translation>
    </message>
    <message>
        <source>Data&amp;Log</source>
        <translation>Data&amp;Log</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>Ein&amp;stellungen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Verbunden</translation>
    </message>
    <message>
        <source> - stand-in firmware allowed (testing)</source>
        <translation> - Ersatz-Firmware erlaubt (Test)</translation>
    </message>
    <message>
        <source>PENDING CHANGES</source>
        <translation>AUSSTEHENDE ÄNDERUNGEN</translation>
    </message>
    <message>
        <source>Do you want to save your changes? Press Cancel to return to the settings page.</source>
        <translation>Möchten Sie Ihre Änderungen speichern? Drücken Sie Abbrechen, um zur Einstellungsseite zurückzukehren.</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE RUNNING</source>
        <translation>FIRMWARE-UPDATE LÄUFT</translation>
    </message>
    <message>
        <source>A firmware update is being written; closing now leaves the ESC unusable until it is finished. Close anyway?</source>
        <translation>Ein Firmware-Update wird geschrieben; wenn Sie jetzt schließen, ist der ESC unbrauchbar, bis es abgeschlossen ist. Trotzdem schließen?</translation>
    </message>
    <message>
        <source>The profile cannot be copied: </source>
        <translation>Das Profil kann nicht kopiert werden: </translation>
    </message>
    <message>
        <source>The settings were written, but the ESC reads back other settings than were written. Check them under ESC Setup.</source>
        <translation>Die Einstellungen wurden geschrieben, aber der ESC liest andere Einstellungen zurück als geschrieben wurden. Prüfen Sie sie unter ESC-Setup.</translation>
    </message>
</context>
<context>
    <name>torvik::ProfileCopyDialog</name>
    <message>
        <source>Copy Profile from File</source>
        <translation>Profil aus Datei kopieren</translation>
    </message>
    <message>
        <source>&amp;Profile of the file:</source>
        <translation>&amp;Profil der Datei:</translation>
    </message>
    <message>
        <source>&amp;Into profile of the ESC:</source>
        <translation>&amp;In Profil des ESC:</translation>
    </message>
    <message>
        <source>&amp;Compare...</source>
        <translation>&amp;Vergleichen...</translation>
    </message>
</context>
<context>
    <name>torvik::RowRestoreDialog</name>
    <message>
        <source>no page</source>
        <translation>keine Seite</translation>
    </message>
    <message>
        <source>(byte %1)</source>
        <translation>(Byte %1)</translation>
    </message>
    <message>
        <source>Profile #%1</source>
        <translation>Profil #%1</translation>
    </message>
    <message>
        <source>carried over; moved from %1 to %2</source>
        <translation>übernommen; verschoben von %1 nach %2</translation>
    </message>
    <message>
        <source>carried over</source>
        <translation>übernommen</translation>
    </message>
    <message>
        <source>not carried over: this value no longer exists; the ESC&apos;s stays</source>
        <translation>nicht übernommen: Diesen Wert gibt es nicht mehr; der des ESC bleibt</translation>
    </message>
    <message>
        <source>not carried over: the file&apos;s row has no value text</source>
        <translation>nicht übernommen: Die Zeile der Datei hat keinen Werttext</translation>
    </message>
    <message>
        <source>not carried over: no row of this name on the ESC</source>
        <translation>nicht übernommen: keine Zeile dieses Namens auf dem ESC</translation>
    </message>
    <message>
        <source>not carried over: several rows of this name on the ESC</source>
        <translation>nicht übernommen: mehrere Zeilen dieses Namens auf dem ESC</translation>
    </message>
    <message>
        <source>not carried over</source>
        <translation>nicht übernommen</translation>
    </message>
    <message>
        <source>not in the file; left as it is</source>
        <translation>nicht in der Datei; bleibt, wie es ist</translation>
    </message>
    <message>
        <source>From: %1</source>
        <translation>Aus: %1</translation>
    </message>
    <message>
        <source>The settings do not fit this ESC byte for byte (%1). They are restored row by row: each row by its name, each value by its text.</source>
        <translation>Die Einstellungen passen nicht Byte für Byte zu diesem ESC (%1). Sie werden Zeile für Zeile wiederhergestellt: jede Zeile nach ihrem Namen, jeder Wert nach seinem Text.</translation>
    </message>
    <message>
        <source>Row</source>
        <translation>Zeile</translation>
    </message>
    <message>
        <source>Old value</source>
        <translation>Alter Wert</translation>
    </message>
    <message>
        <source>New value</source>
        <translation>Neuer Wert</translation>
    </message>
    <message>
        <source>What happens</source>
        <translation>Was geschieht</translation>
    </message>
    <message>
        <source>%1 rows carried over, %2 not carried over, %3 rows of the ESC left as they are.</source>
        <translation>%1 Zeilen übernommen, %2 nicht übernommen, %3 Zeilen des ESC bleiben, wie sie sind.</translation>
    </message>
    <message>
        <source>%1 rows already hold the old value (not listed).</source>
        <translation>%1 Zeilen haben bereits den alten Wert (nicht aufgeführt).</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>%1: not on this ESC; its %2 rows are not carried over</source>
        <translation>%1: nicht auf diesem ESC; seine %2 Zeilen werden nicht übernommen</translation>
    </message>
    <message>
        <source>%1: listed again in the file; this entry is not carried over</source>
        <translation>%1: in der Datei erneut aufgeführt; dieser Eintrag wird nicht übernommen</translation>
    </message>
    <message>
        <source>%1: not in the file; left as it is</source>
        <translation>%1: nicht in der Datei; bleibt, wie es ist</translation>
    </message>
    <message>
        <source>(on the ESC: %1)</source>
        <translation>(auf dem ESC: %1)</translation>
    </message>
</context>
<context>
    <name>torvik::RunsWindow</name>
    <message>
        <source>run %1 of %2</source>
        <translation>Lauf %1 von %2</translation>
    </message>
    <message>
        <source>%1, %2, %3</source>
        <translation>%1, %2, %3</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Min. battery voltage</source>
        <translation>Min. Akkuspannung</translation>
    </message>
    <message>
        <source>Max. motor RPM</source>
        <translation>Max. Motordrehzahl</translation>
    </message>
    <message>
        <source>Voltage at max. RPM</source>
        <translation>Spannung bei max. Drehzahl</translation>
    </message>
    <message>
        <source>Max. ESC temperature</source>
        <translation>Max. ESC-Temperatur</translation>
    </message>
    <message>
        <source>Max. motor temperature</source>
        <translation>Max. Motortemperatur</translation>
    </message>
    <message>
        <source>Max. MOSFET temperature</source>
        <translation>Max. MOSFET-Temperatur</translation>
    </message>
    <message>
        <source>%1 (min.)</source>
        <translation>%1 (min.)</translation>
    </message>
    <message>
        <source>%1 (mean)</source>
        <translation>%1 (Mittel)</translation>
    </message>
    <message>
        <source>%1 (max.)</source>
        <translation>%1 (max.)</translation>
    </message>
    <message>
        <source>Neither run was stored with the ESC&apos;s settings.</source>
        <translation>Keiner der Läufe wurde mit den Einstellungen des ESC gespeichert.</translation>
    </message>
    <message>
        <source>Run A was stored without the ESC&apos;s settings.</source>
        <translation>Lauf A wurde ohne die Einstellungen des ESC gespeichert.</translation>
    </message>
    <message>
        <source>Run B was stored without the ESC&apos;s settings.</source>
        <translation>Lauf B wurde ohne die Einstellungen des ESC gespeichert.</translation>
    </message>
    <message>
        <source>The runs are of different models (%1, %2); their settings are not compared.</source>
        <translation>Die Läufe stammen von verschiedenen Modellen (%1, %2); ihre Einstellungen werden nicht verglichen.</translation>
    </message>
    <message>
        <source>Runs</source>
        <translation>Läufe</translation>
    </message>
    <message>
        <source>Runs &amp;of:</source>
        <translation>Läufe v&amp;on:</translation>
    </message>
    <message>
        <source>&amp;Export CSV...</source>
        <translation>CSV-&amp;Export...</translation>
    </message>
    <message>
        <source>&amp;Delete...</source>
        <translation>&amp;Löschen...</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>Gelesen</translation>
    </message>
    <message>
        <source>ESC</source>
        <translation>ESC</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Lauf</translation>
    </message>
    <message>
        <source>Min. voltage</source>
        <translation>Min. Spannung</translation>
    </message>
    <message>
        <source>Max. RPM</source>
        <translation>Max. Drehzahl</translation>
    </message>
    <message>
        <source>Max. ESC temp.</source>
        <translation>Max. ESC-Temp.</translation>
    </message>
    <message>
        <source>Max. motor temp.</source>
        <translation>Max. Motortemp.</translation>
    </message>
    <message>
        <source>Max. MOSFET temp.</source>
        <translation>Max. MOSFET-Temp.</translation>
    </message>
    <message>
        <source>Kept runs</source>
        <translation>Gespeicherte Läufe</translation>
    </message>
    <message>
        <source>&amp;Graph</source>
        <translation>&amp;Grafik</translation>
    </message>
    <message>
        <source>Figures</source>
        <translation>Kennzahlen</translation>
    </message>
    <message>
        <source>&amp;Figures</source>
        <translation>&amp;Kennzahlen</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Einstellung</translation>
    </message>
    <message>
        <source>Run A</source>
        <translation>Lauf A</translation>
    </message>
    <message>
        <source>Run B</source>
        <translation>Lauf B</translation>
    </message>
    <message>
        <source>Settings that differed</source>
        <translation>Abweichende Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>Ein&amp;stellungen</translation>
    </message>
    <message>
        <source>All models</source>
        <translation>Alle Modelle</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Modell</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>There is no data folder for runs (XDG_DATA_HOME and HOME are unset or not absolute).</source>
        <translation>Es gibt keinen Datenordner für Läufe (XDG_DATA_HOME und HOME sind nicht gesetzt oder nicht absolut).</translation>
    </message>
    <message>
        <source>The run library&apos;s folder is not used: %1</source>
        <translation>Der Ordner der Laufsammlung wird nicht verwendet: %1</translation>
    </message>
    <message>
        <source>No runs of this model are kept; &quot;All models&quot; lists the %1 kept runs of other models.</source>
        <translation>Von diesem Modell sind keine Läufe gespeichert; „Alle Modelle“ zeigt die %1 gespeicherten Läufe anderer Modelle.</translation>
    </message>
    <message>
        <source>No runs kept yet: every BlackBox read in the DataLog dialog keeps its runs here, in %1.</source>
        <translation>Noch keine Läufe gespeichert: Jedes Auslesen der BlackBox im DataLog-Dialog speichert seine Läufe hier, in %1.</translation>
    </message>
    <message>
        <source>Choose a run to draw it, or two runs (Ctrl+click) to compare them.</source>
        <translation>Wählen Sie einen Lauf zum Anzeigen oder zwei Läufe (Strg+Klick) zum Vergleichen.</translation>
    </message>
    <message>
        <source>Choose one run, or two to compare.</source>
        <translation>Wählen Sie einen Lauf oder zwei zum Vergleichen.</translation>
    </message>
    <message>
        <source>The chosen run cannot be read (see the status log).</source>
        <translation>Der gewählte Lauf kann nicht gelesen werden (siehe Statusprotokoll).</translation>
    </message>
    <message>
        <source>A chosen run cannot be read (see the status log).</source>
        <translation>Ein gewählter Lauf kann nicht gelesen werden (siehe Statusprotokoll).</translation>
    </message>
    <message>
        <source>raw value</source>
        <translation>Rohwert</translation>
    </message>
    <message>
        <source>record</source>
        <translation>Datensatz</translation>
    </message>
    <message>
        <source>time from the run&apos;s start [s]</source>
        <translation>Zeit ab Start des Laufs [s]</translation>
    </message>
    <message>
        <source>Run A, solid blue line: %1</source>
        <translation>Lauf A, blaue durchgezogene Linie: %1</translation>
    </message>
    <message>
        <source>Solid blue line: %1</source>
        <translation>Blaue durchgezogene Linie: %1</translation>
    </message>
    <message>
        <source>Run B, dashed orange line: %1</source>
        <translation>Lauf B, orange gestrichelte Linie: %1</translation>
    </message>
    <message>
        <source>Figure</source>
        <translation>Kennzahl</translation>
    </message>
    <message>
        <source>B - A</source>
        <translation>B - A</translation>
    </message>
    <message>
        <source>(settings not stored)</source>
        <translation>(Einstellungen nicht gespeichert)</translation>
    </message>
    <message>
        <source>Place in its log</source>
        <translation>Stelle im Log</translation>
    </message>
    <message>
        <source>Profile run on</source>
        <translation>Gefahrenes Profil</translation>
    </message>
    <message>
        <source>The run was kept without the ESC&apos;s settings.</source>
        <translation>Der Lauf wurde ohne die Einstellungen des ESC gespeichert.</translation>
    </message>
    <message>
        <source>The run ran on profile %1. Choose a second run to see which settings differed.</source>
        <translation>Der Lauf lief mit Profil %1. Wählen Sie einen zweiten Lauf, um die abweichenden Einstellungen zu sehen.</translation>
    </message>
    <message>
        <source>Run A ran on profile %1, run B on profile %2.</source>
        <translation>Lauf A lief mit Profil %1, Lauf B mit Profil %2.</translation>
    </message>
    <message>
        <source>The runs carry no attribute table: rows cannot be named.</source>
        <translation>Die Läufe enthalten keine Attributtabelle: Zeilen können nicht benannt werden.</translation>
    </message>
    <message>
        <source>Their settings were the same.</source>
        <translation>Ihre Einstellungen waren gleich.</translation>
    </message>
    <message>
        <source>Other bytes of the blocks differ as well (profile names, the active profile or reserved bytes).</source>
        <translation>Auch andere Bytes der Blöcke weichen ab (Profilnamen, aktives Profil oder reservierte Bytes).</translation>
    </message>
    <message>
        <source>(no row differs)</source>
        <translation>(keine Zeile weicht ab)</translation>
    </message>
    <message>
        <source>Between the profiles run on (%1 and %2)</source>
        <translation>Zwischen den gefahrenen Profilen (%1 und %2)</translation>
    </message>
    <message>
        <source>Profile %1</source>
        <translation>Profil %1</translation>
    </message>
    <message>
        <source>Export Run</source>
        <translation>Lauf exportieren</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV (*.csv)</translation>
    </message>
    <message>
        <source>Delete the chosen run from the run library? The files are removed.</source>
        <translation>Den gewählten Lauf aus der Laufsammlung löschen? Die Dateien werden entfernt.</translation>
    </message>
    <message>
        <source>Delete the two chosen runs from the run library? The files are removed.</source>
        <translation>Die beiden gewählten Läufe aus der Laufsammlung löschen? Die Dateien werden entfernt.</translation>
    </message>
</context>
<context>
    <name>torvik::SessionText</name>
    <message>
        <source>Device Offline</source>
        <translation>Gerät offline</translation>
    </message>
    <message>
        <source>Upgrade in progress...</source>
        <translation>Update läuft...</translation>
    </message>
    <message>
        <source>Demo Mode - %1</source>
        <translation>Demo-Modus - %1</translation>
    </message>
    <message>
        <source>Device Online Cordex V%1</source>
        <translation>Gerät online Cordex V%1</translation>
    </message>
    <message>
        <source>Device Online Skyvane %1</source>
        <translation>Gerät online Skyvane %1</translation>
    </message>
    <message>
        <source>Device Recovery Mode (%1)</source>
        <translation>Gerät im Wiederherstellungsmodus (%1)</translation>
    </message>
    <message>
        <source>ESC Recovery Mode (%1)</source>
        <translation>ESC im Wiederherstellungsmodus (%1)</translation>
    </message>
    <message>
        <source>ESC Firmware Recovering...</source>
        <translation>ESC-Firmware wird wiederhergestellt...</translation>
    </message>
    <message>
        <source>ESC Online %1</source>
        <translation>ESC online %1</translation>
    </message>
    <message>
        <source>USB Interface detected.</source>
        <translation>USB-Schnittstelle erkannt.</translation>
    </message>
    <message>
        <source>USB Interface removed.</source>
        <translation>USB-Schnittstelle entfernt.</translation>
    </message>
    <message>
        <source>Waiting ESC...</source>
        <translation>Warte auf ESC...</translation>
    </message>
    <message>
        <source>ESC connected.</source>
        <translation>ESC verbunden.</translation>
    </message>
    <message>
        <source>Device disconnected.</source>
        <translation>Gerät getrennt.</translation>
    </message>
    <message>
        <source>Updating Parameters to ESC...</source>
        <translation>Parameter werden auf den ESC geschrieben...</translation>
    </message>
    <message>
        <source>Fail to get Parameters!</source>
        <translation>Parameter konnten nicht gelesen werden!</translation>
    </message>
    <message>
        <source>Fail to get Attribute Table!</source>
        <translation>Attributtabelle konnte nicht gelesen werden!</translation>
    </message>
    <message>
        <source>Read operation Fail!</source>
        <translation>Lesevorgang fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Fail to Update Firmware!</source>
        <translation>Firmware-Update fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Update Parameters ERROR!!</source>
        <translation>FEHLER beim Schreiben der Parameter!!</translation>
    </message>
    <message>
        <source>Getting Parameters... Done.</source>
        <translation>Parameter lesen... Fertig.</translation>
    </message>
    <message>
        <source>Getting AttribTable...</source>
        <translation>Attributtabelle lesen...</translation>
    </message>
    <message>
        <source>Getting AttribTable... Done.</source>
        <translation>Attributtabelle lesen... Fertig.</translation>
    </message>
    <message>
        <source>Getting BlackBox Area... Done.</source>
        <translation>BlackBox-Bereich lesen... Fertig.</translation>
    </message>
    <message>
        <source>Updating Firmware Completed.</source>
        <translation>Firmware-Update abgeschlossen.</translation>
    </message>
    <message>
        <source>Updating BlackBox Area Completed.</source>
        <translation>BlackBox-Bereich aktualisiert.</translation>
    </message>
    <message>
        <source>Save Parameters... Done.</source>
        <translation>Parameter speichern... Fertig.</translation>
    </message>
    <message>
        <source>Demo tables missing.</source>
        <translation>Demo-Tabellen fehlen.</translation>
    </message>
    <message>
        <source>A firmware update is already waiting; nothing else was started.</source>
        <translation>Ein Firmware-Update wartet bereits; es wurde nichts weiter gestartet.</translation>
    </message>
    <message>
        <source>Firmware update cancelled; nothing was written.</source>
        <translation>Firmware-Update abgebrochen; es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>No firmware was written: the update was not agreed to on this connection.</source>
        <translation>Es wurde keine Firmware geschrieben: Dem Update wurde bei dieser Verbindung nicht zugestimmt.</translation>
    </message>
    <message>
        <source>No firmware was written: %1.</source>
        <translation>Es wurde keine Firmware geschrieben: %1.</translation>
    </message>
    <message>
        <source>Settings backed up to %1.</source>
        <translation>Einstellungen gesichert in %1.</translation>
    </message>
    <message>
        <source>Settings saved to %1.</source>
        <translation>Einstellungen gespeichert in %1.</translation>
    </message>
    <message>
        <source>Settings backup failed: %1.</source>
        <translation>Sicherung der Einstellungen fehlgeschlagen: %1.</translation>
    </message>
    <message>
        <source>Flash journal: %1.</source>
        <translation>Flash-Journal: %1.</translation>
    </message>
    <message>
        <source>The firmware write has ended; the window stays open.</source>
        <translation>Das Schreiben der Firmware ist beendet; das Fenster bleibt offen.</translation>
    </message>
    <message>
        <source>Closed while the firmware was written; the panel offers to finish the write when the ESC is next connected.</source>
        <translation>Während des Schreibens der Firmware geschlossen; das Panel bietet beim nächsten Verbinden des ESC an, das Schreiben abzuschließen.</translation>
    </message>
    <message>
        <source>The ESC is not ready for its settings; nothing was written.</source>
        <translation>Der ESC ist nicht bereit für seine Einstellungen; es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>The ESC still holds the settings saved before the firmware update.</source>
        <translation>Der ESC hat noch die vor dem Firmware-Update gesicherten Einstellungen.</translation>
    </message>
    <message>
        <source>The settings could not be written to the ESC.</source>
        <translation>Die Einstellungen konnten nicht in den ESC geschrieben werden.</translation>
    </message>
    <message>
        <source>The settings were written, but could not be read back to check them.</source>
        <translation>Die Einstellungen wurden geschrieben, konnten aber zur Prüfung nicht zurückgelesen werden.</translation>
    </message>
    <message>
        <source>The settings were written, but the ESC reads back other settings.</source>
        <translation>Die Einstellungen wurden geschrieben, aber der ESC liest andere Einstellungen zurück.</translation>
    </message>
    <message>
        <source>Settings written and read back: the ESC holds them.</source>
        <translation>Einstellungen geschrieben und zurückgelesen: Der ESC enthält sie.</translation>
    </message>
    <message>
        <source>The ESC went away before its settings were backed up; no firmware was written.</source>
        <translation>Der ESC war weg, bevor seine Einstellungen gesichert waren; es wurde keine Firmware geschrieben.</translation>
    </message>
    <message>
        <source>The selected firmware file is for another ESC model; nothing was written to the ESC.</source>
        <translation>Die gewählte Firmware-Datei ist für ein anderes ESC-Modell; es wurde nichts in den ESC geschrieben.</translation>
    </message>
    <message>
        <source>The unfinished firmware update stays in the flash journal; it is offered again when this ESC is connected.</source>
        <translation>Das unvollständige Firmware-Update bleibt im Flash-Journal; es wird erneut angeboten, wenn dieser ESC verbunden wird.</translation>
    </message>
    <message>
        <source>The unfinished write of %1 is closed: another image is written now.</source>
        <translation>Das unvollständige Schreiben von %1 ist beendet: Jetzt wird ein anderes Image geschrieben.</translation>
    </message>
    <message>
        <source>The unfinished write of %1 was for another ESC model; the panel does not write it. torvik-cli flash --resume --force finishes it.</source>
        <translation>Das unvollständige Schreiben von %1 war für ein anderes ESC-Modell; das Panel schreibt es nicht. torvik-cli flash --resume --force schließt es ab.</translation>
    </message>
    <message>
        <source>Writing %1 again.</source>
        <translation>%1 wird erneut geschrieben.</translation>
    </message>
    <message>
        <source>The ESC went away: &quot;%1&quot; is closed unanswered.</source>
        <translation>Der ESC ist weg: „%1“ wird unbeantwortet geschlossen.</translation>
    </message>
</context>
<context>
    <name>torvik::SettingsCompareDialog</name>
    <message>
        <source>Profile #%1</source>
        <translation>Profil Nr. %1</translation>
    </message>
    <message>
        <source>Model %1</source>
        <translation>Modell %1</translation>
    </message>
    <message>
        <source>, saved %1</source>
        <translation>, gespeichert %1</translation>
    </message>
    <message>
        <source>From: %1</source>
        <translation>Von: %1</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Einstellung</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>Aktuell</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Changes</source>
        <translation>Änderungen</translation>
    </message>
    <message>
        <source>Other bytes of the block differ as well (profile names, the active profile or reserved bytes); they are written too.</source>
        <translation>Auch andere Bytes des Blocks weichen ab (Profilnamen, aktives Profil oder reservierte Bytes); sie werden ebenfalls geschrieben.</translation>
    </message>
    <message>
        <source>Write to ESC</source>
        <translation>In den ESC schreiben</translation>
    </message>
</context>
<context>
    <name>torvik::StatusLogWindow</name>
    <message>
        <source>Status Log</source>
        <translation>Statusprotokoll</translation>
    </message>
    <message>
        <source>Status log lines</source>
        <translation>Zeilen des Statusprotokolls</translation>
    </message>
    <message>
        <source>&amp;Copy All</source>
        <translation>Alles &amp;kopieren</translation>
    </message>
    <message>
        <source>&amp;Save As...</source>
        <translation>&amp;Speichern unter...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Save Status Log</source>
        <translation>Statusprotokoll speichern</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>Textdateien (*.txt)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>The status log could not be written to %1</source>
        <translation>Das Statusprotokoll konnte nicht nach %1 geschrieben werden</translation>
    </message>
</context>
<context>
    <name>torvik::TimeChartsView</name>
    <message>
        <source>Left and Right move the reading cursor, + and - zoom, 0 shows the whole run.</source>
        <translation>Links und Rechts bewegen den Lesecursor, + und - zoomen, 0 zeigt den ganzen Lauf.</translation>
    </message>
    <message>
        <source>Point at a chart to read every channel at that time; drag across it to zoom.</source>
        <translation>Zeigen Sie auf ein Diagramm, um alle Kanäle zu diesem Zeitpunkt abzulesen; ziehen Sie darüber, um zu zoomen.</translation>
    </message>
    <message>
        <source>Reset &amp;Zoom</source>
        <translation>&amp;Zoom zurücksetzen</translation>
    </message>
    <message>
        <source>record %1</source>
        <translation>Datensatz %1</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
</context>
</TS>
