<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>torvik::BackupChoiceDialog</name>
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
        <translation>Journal d&apos;état : fenêtre Journal d&apos;état (Ctrl+L), pas sur le disque</translation>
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
        <translation>Pour le service sous garantie ou hors garantie, consultez le </translation>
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
        <source>Status Log</source>
        <translation>Journal d&apos;état</translation>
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
