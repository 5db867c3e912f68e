<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>torvik::BackupChoiceDialog</name>
    <message>
        <source>Restore Backup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Backups taken before firmware updates of this ESC model, newest first:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Compare...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>torvik::BlackBoxGraph</name>
    <message>
        <source>Battery voltage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Motor speed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Temperatures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other channels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>raw value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>battery voltage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>motor speed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ESC temperature</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>motor temperature</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MOSFET temperature</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>type %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DataLog Graph</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The log holds no run after its last start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>time [s]</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>torvik::CAboutDlg</name>
    <message>
        <source>About Torvik Panel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Torvik Panel, Version %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copyright (C) Torvik Racing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware images: stand-ins (no real firmware)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware images: real</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status log: Status Log window (Ctrl+L), not on disk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings backups: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extra trusted certificate: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To report a bug, please e-mail to </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To ask a technical question, please visit </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Torvik Racing Inquiry System</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>For warranty and non-warranty services, please visit </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Torvik Racing RMA System</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>torvik::CDataLogDialog</name>
    <message>
        <source>Reset Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Graph...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export CSV...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Runs...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV, latest run (*.csv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV, all runs (*.csv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DataLog Summary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export DataLog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>torvik::CFirmwareUpdDialog</name>
    <message>
        <source>Update by local file...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The auto firmware update is not available. 

The Torvik Panel needs the internet connection to connect to Torvik Firmware Database. 

Please select &quot;Update by local file&quot; to update firmware.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking the firmware database...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
Please select a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You have selected a mismatched firmware. 

Please select a matching firmware file or contact Torvik Racing for assistance.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UPDATE NOTICE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WARNING:
Flashing the firmware in your Torvik ESC will reset all settings to default and require recalibration.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware Infomation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware to write</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Version %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
Local file selected: Version: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>torvik::CTorvikPanelDlg</name>
    <message>
        <source>Status Log</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>torvik::ProfileCopyDialog</name>
    <message>
        <source>Copy Profile from File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Profile of the file:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Into profile of the ESC:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Compare...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>torvik::RunsWindow</name>
    <message>
        <source>run %1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2, %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Min. battery voltage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Max. motor RPM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Voltage at max. RPM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Max. ESC temperature</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Max. motor temperature</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Max. MOSFET temperature</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (min.)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (mean)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (max.)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Neither run was stored with the ESC&apos;s settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run A was stored without the ESC&apos;s settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run B was stored without the ESC&apos;s settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The runs are of different models (%1, %2); their settings are not compared.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Runs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Runs &amp;of:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Export CSV...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Delete...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ESC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Min. voltage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Max. RPM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Max. ESC temp.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Max. motor temp.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Max. MOSFET temp.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kept runs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Graph</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Figures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Figures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run A</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run B</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings that differed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All models</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no data folder for runs (XDG_DATA_HOME and HOME are unset or not absolute).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The run library&apos;s folder is not used: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No runs of this model are kept; &quot;All models&quot; lists the %1 kept runs of other models.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No runs kept yet: every BlackBox read in the DataLog dialog keeps its runs here, in %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a run to draw it, or two runs (Ctrl+click) to compare them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose one run, or two to compare.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The chosen run cannot be read (see the status log).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A chosen run cannot be read (see the status log).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>raw value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>time from the run&apos;s start [s]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run A, solid blue line: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Solid blue line: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run B, dashed orange line: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Figure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>B - A</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(settings not stored)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Place in its log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile run on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The run was kept without the ESC&apos;s settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The run ran on profile %1. Choose a second run to see which settings differed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run A ran on profile %1, run B on profile %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The runs carry no attribute table: rows cannot be named.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Their settings were the same.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other bytes of the blocks differ as well (profile names, the active profile or reserved bytes).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(no row differs)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Between the profiles run on (%1 and %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export Run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete the chosen run from the run library? The files are removed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete the two chosen runs from the run library? The files are removed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>torvik::SettingsCompareDialog</name>
    <message>
        <source>Profile #%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, saved %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other bytes of the block differ as well (profile names, the active profile or reserved bytes); they are written too.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write to ESC</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>torvik::StatusLogWindow</name>
    <message>
        <source>Status Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status log lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save As...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Status Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The status log could not be written to %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>torvik::TimeChartsView</name>
    <message>
        <source>Left and Right move the reading cursor, + and - zoom, 0 shows the whole run.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Point at a chart to read every channel at that time; drag across it to zoom.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset &amp;Zoom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>record %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, </source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
