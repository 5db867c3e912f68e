<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>torvik::BackupChoiceDialog</name>
    <message>
        <source>Backups</source>
        <translation>Sauvegardes</translation>
    </message>
    <message>
        <source>Restore Backup</source>
        <translation>Restaurer une sauvegarde</translation>
    </message>
    <message>
        <source>&amp;Backups taken before firmware updates of this ESC model, newest first:</source>
        <translation>&amp;Sauvegardes faites avant les mises à jour du firmware de ce modèle d&apos;ESC, la plus récente d&apos;abord :</translation>
    </message>
    <message>
        <source>&amp;Compare...</source>
        <translation>&amp;Comparer...</translation>
    </message>
</context>
<context>
    <name>torvik::BlackBoxGraph</name>
    <message>
        <source>Battery voltage</source>
        <translation>Tension de la batterie</translation>
    </message>
    <message>
        <source>Motor speed</source>
        <translation>Régime moteur</translation>
    </message>
    <message>
        <source>Temperatures</source>
        <translation>Températures</translation>
    </message>
    <message>
        <source>Other channels</source>
        <translation>Autres canaux</translation>
    </message>
    <message>
        <source>raw value</source>
        <translation>valeur brute</translation>
    </message>
    <message>
        <source>status</source>
        <translation>état</translation>
    </message>
    <message>
        <source>battery voltage</source>
        <translation>tension de la batterie</translation>
    </message>
    <message>
        <source>motor speed</source>
        <translation>régime moteur</translation>
    </message>
    <message>
        <source>ESC temperature</source>
        <translation>température de l&apos;ESC</translation>
    </message>
    <message>
        <source>motor temperature</source>
        <translation>température du moteur</translation>
    </message>
    <message>
        <source>MOSFET temperature</source>
        <translation>température des MOSFET</translation>
    </message>
    <message>
        <source>type %1</source>
        <translation>type %1</translation>
    </message>
    <message>
        <source>DataLog Graph</source>
        <translation>Graphique DataLog</translation>
    </message>
    <message>
        <source>The log holds no run after its last start.</source>
        <translation>Le journal ne contient aucune course après son dernier démarrage.</translation>
    </message>
    <message>
        <source>record</source>
        <translation>enregistrement</translation>
    </message>
    <message>
        <source>time [s]</source>
        <translation>temps [s]</translation>
    </message>
</context>
<context>
    <name>torvik::CAboutDlg</name>
    <message>
        <source>About Torvik Panel</source>
        <translation>À propos de Torvik Panel</translation>
    </message>
    <message>
        <source>Torvik Panel, Version %1</source>
        <translation>Torvik Panel, version %1</translation>
    </message>
    <message>
        <source>Copyright (C) Torvik Racing</source>
        <translation>Copyright (C) Torvik Racing</translation>
    </message>
    <message>
        <source>Firmware images: stand-ins (no real firmware)</source>
        <translation>Images de firmware : substituts (pas de vrai firmware)</translation>
    </message>
    <message>
        <source>Firmware images: real</source>
        <translation>Images de firmware : réelles</translation>
    </message>
    <message>
        <source>Status log: Status Log window (Ctrl+L), not on disk</source>
        <translation>Journal d&apos;état : fenêtre (Ctrl+L), pas de fichier</translation>
    </message>
    <message>
        <source>Settings backups: %1</source>
        <translation>Sauvegardes des réglages : %1</translation>
    </message>
    <message>
        <source>Extra trusted certificate: %1</source>
        <translation>Certificat de confiance supplémentaire : %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>To report a bug, please e-mail to </source>
        <translation>Pour signaler un bogue, écrivez à </translation>
    </message>
    <message>
        <source>To ask a technical question, please visit </source>
        <translation>Pour une question technique, consultez le </translation>
    </message>
    <message>
        <source>Torvik Racing Inquiry System</source>
        <translation>Torvik Racing Inquiry System</translation>
    </message>
    <message>
        <source>For warranty and non-warranty services, please visit </source>
        <translation>Pour le service (garantie ou non), consultez le </translation>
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
        <translation>Effacer</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Graph...</source>
        <translation>Graphique...</translation>
    </message>
    <message>
        <source>Export CSV...</source>
        <translation>Export CSV...</translation>
    </message>
    <message>
        <source>Runs...</source>
        <translation>Courses...</translation>
    </message>
    <message>
        <source>CSV, latest run (*.csv)</source>
        <translation>CSV, dernière course (*.csv)</translation>
    </message>
    <message>
        <source>CSV, all runs (*.csv)</source>
        <translation>CSV, toutes les courses (*.csv)</translation>
    </message>
    <message>
        <source>DataLog Summary</source>
        <translation>Résumé DataLog</translation>
    </message>
    <message>
        <source>Export DataLog</source>
        <translation>Exporter le DataLog</translation>
    </message>
    <message>
        <source>Cannot write %1</source>
        <translation>Impossible d&apos;écrire %1</translation>
    </message>
</context>
<context>
    <name>torvik::CFirmwareUpdDialog</name>
    <message>
        <source>Update by local file...</source>
        <translation>Mise à jour par fichier local...</translation>
    </message>
    <message>
        <source>The auto firmware update is not available. 

The Torvik Panel needs the internet connection to connect to Torvik Firmware Database. 

Please select &quot;Update by local file&quot; to update firmware.</source>
        <translation>La mise à jour automatique du firmware n&apos;est pas disponible. 

Torvik Panel a besoin d&apos;une connexion Internet pour joindre la base de firmwares Torvik. 

Choisissez « Mise à jour par fichier local » pour mettre le firmware à jour.</translation>
    </message>
    <message>
        <source>Checking the firmware database...</source>
        <translation>Vérification de la base de firmwares...</translation>
    </message>
    <message>
        <source>
Please select a file.</source>
        <translation>
Veuillez choisir un fichier.</translation>
    </message>
    <message>
        <source>You have selected a mismatched firmware. 

Please select a matching firmware file or contact Torvik Racing for assistance.</source>
        <translation>Le firmware choisi ne correspond pas. 

Choisissez un fichier de firmware adapté ou contactez Torvik Racing pour obtenir de l&apos;aide.</translation>
    </message>
    <message>
        <source>UPDATE NOTICE</source>
        <translation>AVIS DE MISE À JOUR</translation>
    </message>
    <message>
        <source>WARNING:
Flashing the firmware in your Torvik ESC will reset all settings to default and require recalibration.</source>
        <translation>ATTENTION :
Flasher le firmware de votre ESC Torvik remet tous les réglages par défaut et impose un nouvel étalonnage.</translation>
    </message>
    <message>
        <source>Firmware Update</source>
        <translation>Mise à jour du firmware</translation>
    </message>
    <message>
        <source>Firmware Infomation</source>
        <translation>Informations sur le firmware</translation>
    </message>
    <message>
        <source>Firmware to write</source>
        <translation>Firmware à écrire</translation>
    </message>
    <message>
        <source>&amp;Update</source>
        <translation>&amp;Installer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>%1 Version %2</source>
        <translation>%1 version %2</translation>
    </message>
    <message>
        <source>
Local file selected: Version: %1</source>
        <translation>
Fichier local choisi : version : %1</translation>
    </message>
</context>
<context>
    <name>torvik::CTorvikPanelDlg</name>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Torvik Racing Upgrade Files (*.fwu)</source>
        <translation>Fichiers de mise à jour Torvik Racing (*.fwu)</translation>
    </message>
    <message>
        <source>SETTINGS NOT SAVED</source>
        <translation>RÉGLAGES NON ENREGISTRÉS</translation>
    </message>
    <message>
        <source>The settings were not saved: %1

Your changes are kept; save them again when the ESC is ready.</source>
        <translation>Les réglages n&apos;ont pas été enregistrés : %1

Vos modifications sont conservées ; enregistrez-les à nouveau quand l&apos;ESC est prêt.</translation>
    </message>
    <message>
        <source>Your ESC needs an update to enable all features within the Torvik Panel software.

Click OK to install the update or click Cancel to exit without installing the update.


WARNING:
Flashing the firmware in your Torvik ESC will reset all settings to default and require recalibration.</source>
        <translation>Votre ESC a besoin d&apos;une mise à jour pour activer toutes les fonctions du logiciel Torvik Panel.

Cliquez sur OK pour installer la mise à jour ou sur Annuler pour quitter sans l&apos;installer.


AVERTISSEMENT :
Le flashage du firmware de votre ESC Torvik rétablit tous les réglages par défaut et exige un nouvel étalonnage.</translation>
    </message>
    <message>
        <source>Congratulations!

Your Torvik ESC is ready for use with the new Torvik Panel Software.

Please note that you need to update your Cordex firmware to version V2.1 in order to connect Cordex properly with the Torvik ESC.

You can use this Torvik Panel Software to perform the Cordex firmware update.</source>
        <translation>Félicitations !

Votre ESC Torvik est prêt à être utilisé avec le nouveau logiciel Torvik Panel.

Notez que vous devez mettre à jour le firmware de votre Cordex en version V2.1 pour que Cordex se connecte correctement à l&apos;ESC Torvik.

Vous pouvez utiliser ce logiciel Torvik Panel pour effectuer la mise à jour du firmware Cordex.</translation>
    </message>
    <message>
        <source>The ESC&apos;s settings could not be backed up before the firmware update (%1).

Flashing the firmware resets all settings to default. Flash anyway?</source>
        <translation>Les réglages de l&apos;ESC n&apos;ont pas pu être sauvegardés avant la mise à jour du firmware (%1).

Le flashage du firmware rétablit tous les réglages par défaut. Flasher quand même ?</translation>
    </message>
    <message>
        <source>%1

The ESC does not run the firmware that was written. Keep the ESC connected and powered, and write the firmware again with Firmware Update. If the ESC does not start, connect it in recovery mode and write it again.

The settings backup taken before the update stays in the backup folder (Settings &gt; Restore Backup).</source>
        <translation>%1

L&apos;ESC n&apos;exécute pas le firmware écrit. Gardez l&apos;ESC connecté et alimenté, et écrivez à nouveau le firmware avec Mise à jour du firmware. Si l&apos;ESC ne démarre pas, connectez-le en mode de récupération et écrivez-le à nouveau.

La sauvegarde des réglages faite avant la mise à jour reste dans le dossier des sauvegardes (Réglages &gt; Restaurer une sauvegarde).</translation>
    </message>
    <message>
        <source>%1

The ESC may not work until it has the whole image. Write the same image again now?

Keep the ESC connected and powered until the write is done. The settings backup taken before that update is offered for restore afterwards. If you answer No, the panel offers it again the next time this ESC is connected.</source>
        <translation>%1

L&apos;ESC peut ne pas fonctionner tant qu&apos;il n&apos;a pas l&apos;image entière. Écrire à nouveau la même image maintenant ?

Gardez l&apos;ESC connecté et alimenté jusqu&apos;à la fin de l&apos;écriture. La sauvegarde des réglages faite avant cette mise à jour est ensuite proposée pour restauration. Si vous répondez Non, le panneau la propose à nouveau à la prochaine connexion de cet ESC.</translation>
    </message>
    <message>
        <source>UPDATE NOTICE</source>
        <translation>AVIS DE MISE À JOUR</translation>
    </message>
    <message>
        <source>UPDATE COMPLETED</source>
        <translation>MISE À JOUR TERMINÉE</translation>
    </message>
    <message>
        <source>SETTINGS BACKUP</source>
        <translation>SAUVEGARDE DES RÉGLAGES</translation>
    </message>
    <message>
        <source>FIRMWARE CHECK FAILED</source>
        <translation>ÉCHEC DE LA VÉRIFICATION DU FIRMWARE</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE NOT FINISHED</source>
        <translation>MISE À JOUR DU FIRMWARE INACHEVÉE</translation>
    </message>
    <message>
        <source>&amp;Runs</source>
        <translation>&amp;Courses</translation>
    </message>
    <message>
        <source>Save Settings to File</source>
        <translation>Enregistrer les réglages dans un fichier</translation>
    </message>
    <message>
        <source>Load Settings from File</source>
        <translation>Charger les réglages d&apos;un fichier</translation>
    </message>
    <message>
        <source>Restore Backup</source>
        <translation>Restaurer une sauvegarde</translation>
    </message>
    <message>
        <source>Copy Profile from File</source>
        <translation>Copier un profil d&apos;un fichier</translation>
    </message>
    <message>
        <source>Restore Settings</source>
        <translation>Restaurer les réglages</translation>
    </message>
    <message>
        <source>Restore the settings saved before the firmware update?</source>
        <translation>Restaurer les réglages sauvegardés avant la mise à jour du firmware ?</translation>
    </message>
    <message>
        <source>The ESC&apos;s settings could not be read; nothing was written to the ESC.</source>
        <translation>Les réglages de l&apos;ESC n&apos;ont pas pu être lus ; rien n&apos;a été écrit dans l&apos;ESC.</translation>
    </message>
    <message>
        <source>&amp;Save Settings to File...</source>
        <translation>&amp;Enregistrer les réglages dans un fichier...</translation>
    </message>
    <message>
        <source>&amp;Load Settings from File...</source>
        <translation>&amp;Charger les réglages d&apos;un fichier...</translation>
    </message>
    <message>
        <source>&amp;Restore Backup...</source>
        <translation>&amp;Restaurer une sauvegarde...</translation>
    </message>
    <message>
        <source>&amp;Copy Profile from File...</source>
        <translation>Co&amp;pier un profil d&apos;un fichier...</translation>
    </message>
    <message>
        <source>The ESC&apos;s settings could not be read; no file was saved.</source>
        <translation>Les réglages de l&apos;ESC n&apos;ont pas pu être lus ; aucun fichier n&apos;a été enregistré.</translation>
    </message>
    <message>
        <source>Torvik Settings (*.tvsettings)</source>
        <translation>Réglages Torvik (*.tvsettings)</translation>
    </message>
    <message>
        <source>The settings were not saved: %1</source>
        <translation>Les réglages n&apos;ont pas été enregistrés : %1</translation>
    </message>
    <message>
        <source>There are no backups of this ESC model in %1.</source>
        <translation>Il n&apos;y a aucune sauvegarde de ce modèle d&apos;ESC dans %1.</translation>
    </message>
    <message>
        <source>There are no backups of this ESC model: no folder for backups is known.</source>
        <translation>Il n&apos;y a aucune sauvegarde de ce modèle d&apos;ESC : aucun dossier de sauvegardes n&apos;est connu.</translation>
    </message>
    <message>
        <source>These settings do not fit the connected ESC: </source>
        <translation>Ces réglages ne conviennent pas à l&apos;ESC connecté : </translation>
    </message>
    <message>
        <source>Write these settings to the ESC?</source>
        <translation>Écrire ces réglages dans l&apos;ESC ?</translation>
    </message>
    <message>
        <source>This file does not fit the connected ESC: </source>
        <translation>Ce fichier ne convient pas à l&apos;ESC connecté : </translation>
    </message>
    <message>
        <source>Copy %1 of the file into %2 of the ESC?</source>
        <translation>Copier %1 du fichier dans %2 de l&apos;ESC ?</translation>
    </message>
    <message>
        <source>The ESC already holds these settings; nothing was written.</source>
        <translation>L&apos;ESC contient déjà ces réglages ; rien n&apos;a été écrit.</translation>
    </message>
    <message>
        <source>The settings saved before the firmware update cannot be restored: %1.

The backup is kept in
%2</source>
        <translation>Les réglages sauvegardés avant la mise à jour du firmware ne peuvent pas être restaurés : %1.

La sauvegarde est conservée dans
%2</translation>
    </message>
    <message>
        <source>S&amp;tatus Log</source>
        <translation>&amp;Journal</translation>
    </message>
    <message>
        <source>Busy</source>
        <translation>Occupé</translation>
    </message>
    <message>
        <source>Connection Status</source>
        <translation>État de la connexion</translation>
    </message>
    <message>
        <source>Firmware Update</source>
        <translation>Mise à jour</translation>
    </message>
    <message>
        <source>ESC Setup</source>
        <translation>Config. ESC</translation>
    </message>
    <message>
        <source>Select Profile</source>
        <translation>Choisir le profil</translation>
    </message>
    <message>
        <source>Reset Profile</source>
        <translation>Réinitialiser</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enreg.</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>File...</source>
        <translation>Fichier...</translation>
    </message>
    <message>
        <source>&amp;Demo Mode</source>
        <translation>&amp;Démo</translation>
    </message>
    <message>
        <source>&amp;Firmware Update</source>
        <translation>&amp;Firmware</translation>
    </message>
    <message>
        <source>Data&amp;Log</source>
        <translation>Data&amp;Log</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Réglages</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Hors ligne</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Connecté</translation>
    </message>
    <message>
        <source> - stand-in firmware allowed (testing)</source>
        <translation> - firmware de substitution autorisé (test)</translation>
    </message>
    <message>
        <source>PENDING CHANGES</source>
        <translation>MODIFICATIONS EN ATTENTE</translation>
    </message>
    <message>
        <source>Do you want to save your changes? Press Cancel to return to the settings page.</source>
        <translation>Voulez-vous enregistrer vos modifications ? Appuyez sur Annuler pour revenir à la page des réglages.</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE RUNNING</source>
        <translation>MISE À JOUR DU FIRMWARE EN COURS</translation>
    </message>
    <message>
        <source>A firmware update is being written; closing now leaves the ESC unusable until it is finished. Close anyway?</source>
        <translation>Une mise à jour du firmware est en cours d&apos;écriture ; fermer maintenant rend l&apos;ESC inutilisable jusqu&apos;à ce qu&apos;elle soit terminée. Fermer quand même ?</translation>
    </message>
    <message>
        <source>The profile cannot be copied: </source>
        <translation>Le profil ne peut pas être copié : </translation>
    </message>
    <message>
        <source>The settings were written, but the ESC reads back other settings than were written. Check them under ESC Setup.</source>
        <translation>Les réglages ont été écrits, mais l&apos;ESC relit d&apos;autres réglages que ceux écrits. Vérifiez-les dans Config. ESC.</translation>
    </message>
</context>
<context>
    <name>torvik::ProfileCopyDialog</name>
    <message>
        <source>Copy Profile from File</source>
        <translation>Copier un profil depuis un fichier</translation>
    </message>
    <message>
        <source>&amp;Profile of the file:</source>
        <translation>&amp;Profil du fichier :</translation>
    </message>
    <message>
        <source>&amp;Into profile of the ESC:</source>
        <translation>&amp;Dans le profil de l&apos;ESC :</translation>
    </message>
    <message>
        <source>&amp;Compare...</source>
        <translation>&amp;Comparer...</translation>
    </message>
</context>
<context>
    <name>torvik::RowRestoreDialog</name>
    <message>
        <source>no page</source>
        <translation>aucune page</translation>
    </message>
    <message>
        <source>(byte %1)</source>
        <translation>(octet %1)</translation>
    </message>
    <message>
        <source>Profile #%1</source>
        <translation>Profil n° %1</translation>
    </message>
    <message>
        <source>carried over; moved from %1 to %2</source>
        <translation>repris ; déplacé de %1 vers %2</translation>
    </message>
    <message>
        <source>carried over</source>
        <translation>repris</translation>
    </message>
    <message>
        <source>not carried over: this value no longer exists; the ESC&apos;s stays</source>
        <translation>non repris : cette valeur n&apos;existe plus ; celle de l&apos;ESC reste</translation>
    </message>
    <message>
        <source>not carried over: the file&apos;s row has no value text</source>
        <translation>non repris : la ligne du fichier n&apos;a pas de texte de valeur</translation>
    </message>
    <message>
        <source>not carried over: no row of this name on the ESC</source>
        <translation>non repris : aucune ligne de ce nom sur l&apos;ESC</translation>
    </message>
    <message>
        <source>not carried over: several rows of this name on the ESC</source>
        <translation>non repris : plusieurs lignes de ce nom sur l&apos;ESC</translation>
    </message>
    <message>
        <source>not carried over</source>
        <translation>non repris</translation>
    </message>
    <message>
        <source>not in the file; left as it is</source>
        <translation>absent du fichier ; laissé tel quel</translation>
    </message>
    <message>
        <source>From: %1</source>
        <translation>De : %1</translation>
    </message>
    <message>
        <source>The settings do not fit this ESC byte for byte (%1). They are restored row by row: each row by its name, each value by its text.</source>
        <translation>Les réglages ne correspondent pas octet par octet à cet ESC (%1). Ils sont restaurés ligne par ligne : chaque ligne par son nom, chaque valeur par son texte.</translation>
    </message>
    <message>
        <source>Row</source>
        <translation>Ligne</translation>
    </message>
    <message>
        <source>Old value</source>
        <translation>Ancienne valeur</translation>
    </message>
    <message>
        <source>New value</source>
        <translation>Nouvelle valeur</translation>
    </message>
    <message>
        <source>What happens</source>
        <translation>Ce qui se passe</translation>
    </message>
    <message>
        <source>%1 rows carried over, %2 not carried over, %3 rows of the ESC left as they are.</source>
        <translation>%1 lignes reprises, %2 non reprises, %3 lignes de l&apos;ESC laissées telles quelles.</translation>
    </message>
    <message>
        <source>%1 rows already hold the old value (not listed).</source>
        <translation>%1 lignes ont déjà l&apos;ancienne valeur (non listées).</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restaurer</translation>
    </message>
    <message>
        <source>%1: not on this ESC; its %2 rows are not carried over</source>
        <translation>%1 : absent de cet ESC ; ses %2 lignes ne sont pas reprises</translation>
    </message>
    <message>
        <source>%1: listed again in the file; this entry is not carried over</source>
        <translation>%1 : répété dans le fichier ; cette entrée n&apos;est pas reprise</translation>
    </message>
    <message>
        <source>%1: not in the file; left as it is</source>
        <translation>%1 : absent du fichier ; laissé tel quel</translation>
    </message>
    <message>
        <source>(on the ESC: %1)</source>
        <translation>(sur l&apos;ESC : %1)</translation>
    </message>
</context>
<context>
    <name>torvik::RunsWindow</name>
    <message>
        <source>run %1 of %2</source>
        <translation>course %1 sur %2</translation>
    </message>
    <message>
        <source>%1, %2, %3</source>
        <translation>%1, %2, %3</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Durée</translation>
    </message>
    <message>
        <source>Min. battery voltage</source>
        <translation>Tension min. de la batterie</translation>
    </message>
    <message>
        <source>Max. motor RPM</source>
        <translation>Régime moteur max.</translation>
    </message>
    <message>
        <source>Voltage at max. RPM</source>
        <translation>Tension au régime max.</translation>
    </message>
    <message>
        <source>Max. ESC temperature</source>
        <translation>Température max. de l&apos;ESC</translation>
    </message>
    <message>
        <source>Max. motor temperature</source>
        <translation>Température max. du moteur</translation>
    </message>
    <message>
        <source>Max. MOSFET temperature</source>
        <translation>Température max. des MOSFET</translation>
    </message>
    <message>
        <source>%1 (min.)</source>
        <translation>%1 (min.)</translation>
    </message>
    <message>
        <source>%1 (mean)</source>
        <translation>%1 (moyenne)</translation>
    </message>
    <message>
        <source>%1 (max.)</source>
        <translation>%1 (max.)</translation>
    </message>
    <message>
        <source>Neither run was stored with the ESC&apos;s settings.</source>
        <translation>Aucune des deux courses n&apos;a été gardée avec les réglages de l&apos;ESC.</translation>
    </message>
    <message>
        <source>Run A was stored without the ESC&apos;s settings.</source>
        <translation>La course A a été gardée sans les réglages de l&apos;ESC.</translation>
    </message>
    <message>
        <source>Run B was stored without the ESC&apos;s settings.</source>
        <translation>La course B a été gardée sans les réglages de l&apos;ESC.</translation>
    </message>
    <message>
        <source>The runs are of different models (%1, %2); their settings are not compared.</source>
        <translation>Les courses viennent de modèles différents (%1, %2) ; leurs réglages ne sont pas comparés.</translation>
    </message>
    <message>
        <source>Runs</source>
        <translation>Courses</translation>
    </message>
    <message>
        <source>Runs &amp;of:</source>
        <translation>C&amp;ourses de :</translation>
    </message>
    <message>
        <source>&amp;Export CSV...</source>
        <translation>&amp;Exporter en CSV...</translation>
    </message>
    <message>
        <source>&amp;Delete...</source>
        <translation>&amp;Supprimer...</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>Lue le</translation>
    </message>
    <message>
        <source>ESC</source>
        <translation>ESC</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Course</translation>
    </message>
    <message>
        <source>Min. voltage</source>
        <translation>Tension min.</translation>
    </message>
    <message>
        <source>Max. RPM</source>
        <translation>Régime max.</translation>
    </message>
    <message>
        <source>Max. ESC temp.</source>
        <translation>Temp. max. ESC</translation>
    </message>
    <message>
        <source>Max. motor temp.</source>
        <translation>Temp. max. moteur</translation>
    </message>
    <message>
        <source>Max. MOSFET temp.</source>
        <translation>Temp. max. MOSFET</translation>
    </message>
    <message>
        <source>Kept runs</source>
        <translation>Courses gardées</translation>
    </message>
    <message>
        <source>&amp;Graph</source>
        <translation>&amp;Graphique</translation>
    </message>
    <message>
        <source>Figures</source>
        <translation>Chiffres</translation>
    </message>
    <message>
        <source>&amp;Figures</source>
        <translation>C&amp;hiffres</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Réglage</translation>
    </message>
    <message>
        <source>Run A</source>
        <translation>Course A</translation>
    </message>
    <message>
        <source>Run B</source>
        <translation>Course B</translation>
    </message>
    <message>
        <source>Settings that differed</source>
        <translation>Réglages qui différaient</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Réglages</translation>
    </message>
    <message>
        <source>All models</source>
        <translation>Tous les modèles</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Modèle</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 sur %2</translation>
    </message>
    <message>
        <source>There is no data folder for runs (XDG_DATA_HOME and HOME are unset or not absolute).</source>
        <translation>Il n&apos;y a pas de dossier de données pour les courses (XDG_DATA_HOME et HOME sont absents ou non absolus).</translation>
    </message>
    <message>
        <source>The run library&apos;s folder is not used: %1</source>
        <translation>Le dossier de la bibliothèque de courses n&apos;est pas utilisé : %1</translation>
    </message>
    <message>
        <source>No runs of this model are kept; &quot;All models&quot; lists the %1 kept runs of other models.</source>
        <translation>Aucune course de ce modèle n&apos;est gardée ; « Tous les modèles » liste les %1 courses gardées d&apos;autres modèles.</translation>
    </message>
    <message>
        <source>No runs kept yet: every BlackBox read in the DataLog dialog keeps its runs here, in %1.</source>
        <translation>Aucune course gardée pour l&apos;instant : chaque lecture de la BlackBox dans la fenêtre DataLog garde ses courses ici, dans %1.</translation>
    </message>
    <message>
        <source>Choose a run to draw it, or two runs (Ctrl+click) to compare them.</source>
        <translation>Choisissez une course pour la tracer, ou deux (Ctrl+clic) pour les comparer.</translation>
    </message>
    <message>
        <source>Choose one run, or two to compare.</source>
        <translation>Choisissez une course, ou deux pour comparer.</translation>
    </message>
    <message>
        <source>The chosen run cannot be read (see the status log).</source>
        <translation>La course choisie est illisible (voir le journal d&apos;état).</translation>
    </message>
    <message>
        <source>A chosen run cannot be read (see the status log).</source>
        <translation>Une course choisie est illisible (voir le journal d&apos;état).</translation>
    </message>
    <message>
        <source>raw value</source>
        <translation>valeur brute</translation>
    </message>
    <message>
        <source>record</source>
        <translation>enregistrement</translation>
    </message>
    <message>
        <source>time from the run&apos;s start [s]</source>
        <translation>temps depuis le début de la course [s]</translation>
    </message>
    <message>
        <source>Run A, solid blue line: %1</source>
        <translation>Course A, ligne bleue continue : %1</translation>
    </message>
    <message>
        <source>Solid blue line: %1</source>
        <translation>Ligne bleue continue : %1</translation>
    </message>
    <message>
        <source>Run B, dashed orange line: %1</source>
        <translation>Course B, ligne orange en tirets : %1</translation>
    </message>
    <message>
        <source>Figure</source>
        <translation>Chiffre</translation>
    </message>
    <message>
        <source>B - A</source>
        <translation>B - A</translation>
    </message>
    <message>
        <source>(settings not stored)</source>
        <translation>(réglages non gardés)</translation>
    </message>
    <message>
        <source>Place in its log</source>
        <translation>Place dans son journal</translation>
    </message>
    <message>
        <source>Profile run on</source>
        <translation>Profil utilisé</translation>
    </message>
    <message>
        <source>The run was kept without the ESC&apos;s settings.</source>
        <translation>La course a été gardée sans les réglages de l&apos;ESC.</translation>
    </message>
    <message>
        <source>The run ran on profile %1. Choose a second run to see which settings differed.</source>
        <translation>La course a utilisé le profil %1. Choisissez une deuxième course pour voir quels réglages différaient.</translation>
    </message>
    <message>
        <source>Run A ran on profile %1, run B on profile %2.</source>
        <translation>La course A a utilisé le profil %1, la course B le profil %2.</translation>
    </message>
    <message>
        <source>The runs carry no attribute table: rows cannot be named.</source>
        <translation>Les courses n&apos;ont pas de table d&apos;attributs : les lignes ne peuvent pas être nommées.</translation>
    </message>
    <message>
        <source>Their settings were the same.</source>
        <translation>Leurs réglages étaient identiques.</translation>
    </message>
    <message>
        <source>Other bytes of the blocks differ as well (profile names, the active profile or reserved bytes).</source>
        <translation>D&apos;autres octets des blocs diffèrent aussi (noms de profil, profil actif ou octets réservés).</translation>
    </message>
    <message>
        <source>(no row differs)</source>
        <translation>(aucune ligne ne diffère)</translation>
    </message>
    <message>
        <source>Between the profiles run on (%1 and %2)</source>
        <translation>Entre les profils utilisés (%1 et %2)</translation>
    </message>
    <message>
        <source>Profile %1</source>
        <translation>Profil %1</translation>
    </message>
    <message>
        <source>Export Run</source>
        <translation>Exporter la course</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV (*.csv)</translation>
    </message>
    <message>
        <source>Delete the chosen run from the run library? The files are removed.</source>
        <translation>Supprimer la course choisie de la bibliothèque ? Les fichiers sont effacés.</translation>
    </message>
    <message>
        <source>Delete the two chosen runs from the run library? The files are removed.</source>
        <translation>Supprimer les deux courses choisies de la bibliothèque ? Les fichiers sont effacés.</translation>
    </message>
</context>
<context>
    <name>torvik::SessionText</name>
    <message>
        <source>Device Offline</source>
        <translation>Appareil hors ligne</translation>
    </message>
    <message>
        <source>Upgrade in progress...</source>
        <translation>Mise à jour en cours...</translation>
    </message>
    <message>
        <source>Demo Mode - %1</source>
        <translation>Mode démo - %1</translation>
    </message>
    <message>
        <source>Device Online Cordex V%1</source>
        <translation>Appareil en ligne Cordex V%1</translation>
    </message>
    <message>
        <source>Device Online Skyvane %1</source>
        <translation>Appareil en ligne Skyvane %1</translation>
    </message>
    <message>
        <source>Device Recovery Mode (%1)</source>
        <translation>Appareil en mode récupération (%1)</translation>
    </message>
    <message>
        <source>ESC Recovery Mode (%1)</source>
        <translation>ESC en mode récupération (%1)</translation>
    </message>
    <message>
        <source>ESC Firmware Recovering...</source>
        <translation>Récupération du firmware de l&apos;ESC...</translation>
    </message>
    <message>
        <source>ESC Online %1</source>
        <translation>ESC en ligne %1</translation>
    </message>
    <message>
        <source>USB Interface detected.</source>
        <translation>Interface USB détectée.</translation>
    </message>
    <message>
        <source>USB Interface removed.</source>
        <translation>Interface USB retirée.</translation>
    </message>
    <message>
        <source>Waiting ESC...</source>
        <translation>En attente de l&apos;ESC...</translation>
    </message>
    <message>
        <source>ESC connected.</source>
        <translation>ESC connecté.</translation>
    </message>
    <message>
        <source>Device disconnected.</source>
        <translation>Appareil déconnecté.</translation>
    </message>
    <message>
        <source>Updating Parameters to ESC...</source>
        <translation>Mise à jour des paramètres de l&apos;ESC...</translation>
    </message>
    <message>
        <source>Fail to get Parameters!</source>
        <translation>Échec de la lecture des paramètres !</translation>
    </message>
    <message>
        <source>Fail to get Attribute Table!</source>
        <translation>Échec de la lecture de la table des attributs !</translation>
    </message>
    <message>
        <source>Read operation Fail!</source>
        <translation>Échec de la lecture !</translation>
    </message>
    <message>
        <source>Fail to Update Firmware!</source>
        <translation>Échec de la mise à jour du firmware !</translation>
    </message>
    <message>
        <source>Update Parameters ERROR!!</source>
        <translation>ERREUR de mise à jour des paramètres !!</translation>
    </message>
    <message>
        <source>Getting Parameters... Done.</source>
        <translation>Lecture des paramètres... Terminé.</translation>
    </message>
    <message>
        <source>Getting AttribTable...</source>
        <translation>Lecture de la table des attributs...</translation>
    </message>
    <message>
        <source>Getting AttribTable... Done.</source>
        <translation>Lecture de la table des attributs... Terminé.</translation>
    </message>
    <message>
        <source>Getting BlackBox Area... Done.</source>
        <translation>Lecture de la zone BlackBox... Terminé.</translation>
    </message>
    <message>
        <source>Updating Firmware Completed.</source>
        <translation>Mise à jour du firmware terminée.</translation>
    </message>
    <message>
        <source>Updating BlackBox Area Completed.</source>
        <translation>Mise à jour de la zone BlackBox terminée.</translation>
    </message>
    <message>
        <source>Save Parameters... Done.</source>
        <translation>Enregistrement des paramètres... Terminé.</translation>
    </message>
    <message>
        <source>Demo tables missing.</source>
        <translation>Tables de démonstration manquantes.</translation>
    </message>
    <message>
        <source>A firmware update is already waiting; nothing else was started.</source>
        <translation>Une mise à jour du firmware est déjà en attente ; rien d&apos;autre n&apos;a été lancé.</translation>
    </message>
    <message>
        <source>Firmware update cancelled; nothing was written.</source>
        <translation>Mise à jour du firmware annulée ; rien n&apos;a été écrit.</translation>
    </message>
    <message>
        <source>No firmware was written: the update was not agreed to on this connection.</source>
        <translation>Aucun firmware n&apos;a été écrit : la mise à jour n&apos;a pas été acceptée sur cette connexion.</translation>
    </message>
    <message>
        <source>No firmware was written: %1.</source>
        <translation>Aucun firmware n&apos;a été écrit : %1.</translation>
    </message>
    <message>
        <source>Settings backed up to %1.</source>
        <translation>Réglages sauvegardés dans %1.</translation>
    </message>
    <message>
        <source>Settings saved to %1.</source>
        <translation>Réglages enregistrés dans %1.</translation>
    </message>
    <message>
        <source>Settings backup failed: %1.</source>
        <translation>Échec de la sauvegarde des réglages : %1.</translation>
    </message>
    <message>
        <source>Flash journal: %1.</source>
        <translation>Journal de flashage : %1.</translation>
    </message>
    <message>
        <source>The firmware write has ended; the window stays open.</source>
        <translation>L&apos;écriture du firmware est terminée ; la fenêtre reste ouverte.</translation>
    </message>
    <message>
        <source>Closed while the firmware was written; the panel offers to finish the write when the ESC is next connected.</source>
        <translation>Fermé pendant l&apos;écriture du firmware ; le panneau proposera de terminer l&apos;écriture à la prochaine connexion de l&apos;ESC.</translation>
    </message>
    <message>
        <source>The ESC is not ready for its settings; nothing was written.</source>
        <translation>L&apos;ESC n&apos;est pas prêt pour ses réglages ; rien n&apos;a été écrit.</translation>
    </message>
    <message>
        <source>The ESC still holds the settings saved before the firmware update.</source>
        <translation>L&apos;ESC contient toujours les réglages sauvegardés avant la mise à jour du firmware.</translation>
    </message>
    <message>
        <source>The settings could not be written to the ESC.</source>
        <translation>Les réglages n&apos;ont pas pu être écrits dans l&apos;ESC.</translation>
    </message>
    <message>
        <source>The settings were written, but could not be read back to check them.</source>
        <translation>Les réglages ont été écrits, mais n&apos;ont pas pu être relus pour les vérifier.</translation>
    </message>
    <message>
        <source>The settings were written, but the ESC reads back other settings.</source>
        <translation>Les réglages ont été écrits, mais l&apos;ESC relit d&apos;autres réglages.</translation>
    </message>
    <message>
        <source>Settings written and read back: the ESC holds them.</source>
        <translation>Réglages écrits et relus : l&apos;ESC les contient.</translation>
    </message>
    <message>
        <source>The ESC went away before its settings were backed up; no firmware was written.</source>
        <translation>L&apos;ESC a disparu avant la sauvegarde de ses réglages ; aucun firmware n&apos;a été écrit.</translation>
    </message>
    <message>
        <source>The selected firmware file is for another ESC model; nothing was written to the ESC.</source>
        <translation>Le fichier de firmware choisi est pour un autre modèle d&apos;ESC ; rien n&apos;a été écrit dans l&apos;ESC.</translation>
    </message>
    <message>
        <source>The unfinished firmware update stays in the flash journal; it is offered again when this ESC is connected.</source>
        <translation>La mise à jour inachevée reste dans le journal de flashage ; elle sera proposée à nouveau quand cet ESC sera connecté.</translation>
    </message>
    <message>
        <source>The unfinished write of %1 is closed: another image is written now.</source>
        <translation>L&apos;écriture inachevée de %1 est close : une autre image est écrite maintenant.</translation>
    </message>
    <message>
        <source>The unfinished write of %1 was for another ESC model; the panel does not write it. torvik-cli flash --resume --force finishes it.</source>
        <translation>L&apos;écriture inachevée de %1 était pour un autre modèle d&apos;ESC ; le panneau ne l&apos;écrit pas. torvik-cli flash --resume --force la termine.</translation>
    </message>
    <message>
        <source>Writing %1 again.</source>
        <translation>Nouvelle écriture de %1.</translation>
    </message>
    <message>
        <source>The ESC went away: &quot;%1&quot; is closed unanswered.</source>
        <translation>L&apos;ESC a disparu : « %1 » est fermé sans réponse.</translation>
    </message>
</context>
<context>
    <name>torvik::SettingsCompareDialog</name>
    <message>
        <source>Profile #%1</source>
        <translation>Profil n° %1</translation>
    </message>
    <message>
        <source>Model %1</source>
        <translation>Modèle %1</translation>
    </message>
    <message>
        <source>, saved %1</source>
        <translation>, enregistré le %1</translation>
    </message>
    <message>
        <source>From: %1</source>
        <translation>De : %1</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Réglage</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>Actuel</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Nouveau</translation>
    </message>
    <message>
        <source>Changes</source>
        <translation>Modifications</translation>
    </message>
    <message>
        <source>Other bytes of the block differ as well (profile names, the active profile or reserved bytes); they are written too.</source>
        <translation>D&apos;autres octets du bloc diffèrent aussi (noms de profil, profil actif ou octets réservés) ; ils sont écrits également.</translation>
    </message>
    <message>
        <source>Write to ESC</source>
        <translation>Écrire dans l&apos;ESC</translation>
    </message>
</context>
<context>
    <name>torvik::StatusLogWindow</name>
    <message>
        <source>Status Log</source>
        <translation>Journal d&apos;état</translation>
    </message>
    <message>
        <source>Status log lines</source>
        <translation>Lignes du journal d&apos;état</translation>
    </message>
    <message>
        <source>&amp;Copy All</source>
        <translation>Tout &amp;copier</translation>
    </message>
    <message>
        <source>&amp;Save As...</source>
        <translation>&amp;Enregistrer sous...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Save Status Log</source>
        <translation>Enregistrer le journal d&apos;état</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>Fichiers texte (*.txt)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>The status log could not be written to %1</source>
        <translation>Le journal d&apos;état n&apos;a pas pu être écrit dans %1</translation>
    </message>
</context>
<context>
    <name>torvik::TimeChartsView</name>
    <message>
        <source>Left and Right move the reading cursor, + and - zoom, 0 shows the whole run.</source>
        <translation>Gauche et Droite déplacent le curseur de lecture, + et - zooment, 0 montre toute la course.</translation>
    </message>
    <message>
        <source>Point at a chart to read every channel at that time; drag across it to zoom.</source>
        <translation>Pointez un graphique pour lire tous les canaux à cet instant ; faites glisser dessus pour zoomer.</translation>
    </message>
    <message>
        <source>Reset &amp;Zoom</source>
        <translation>Réinitialiser le &amp;zoom</translation>
    </message>
    <message>
        <source>record %1</source>
        <translation>enregistrement %1</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
</context>
</TS>
