<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>torvik::BackupChoiceDialog</name>
    <message>
        <source>Restore Backup</source>
        <translation>Restaurar copia de seguridad</translation>
    </message>
    <message>
        <source>&amp;Backups taken before firmware updates of this ESC model, newest first:</source>
        <translation>&amp;Copias de seguridad hechas antes de actualizar el firmware de este modelo de ESC, la más reciente primero:</translation>
    </message>
    <message>
        <source>&amp;Compare...</source>
        <translation>C&amp;omparar...</translation>
    </message>
</context>
<context>
    <name>torvik::BlackBoxGraph</name>
    <message>
        <source>Battery voltage</source>
        <translation>Tensión de la batería</translation>
    </message>
    <message>
        <source>Motor speed</source>
        <translation>Velocidad del motor</translation>
    </message>
    <message>
        <source>Temperatures</source>
        <translation>Temperaturas</translation>
    </message>
    <message>
        <source>Other channels</source>
        <translation>Otros canales</translation>
    </message>
    <message>
        <source>raw value</source>
        <translation>valor bruto</translation>
    </message>
    <message>
        <source>status</source>
        <translation>estado</translation>
    </message>
    <message>
        <source>battery voltage</source>
        <translation>tensión de la batería</translation>
    </message>
    <message>
        <source>motor speed</source>
        <translation>velocidad del motor</translation>
    </message>
    <message>
        <source>ESC temperature</source>
        <translation>temperatura del ESC</translation>
    </message>
    <message>
        <source>motor temperature</source>
        <translation>temperatura del motor</translation>
    </message>
    <message>
        <source>MOSFET temperature</source>
        <translation>temperatura de los MOSFET</translation>
    </message>
    <message>
        <source>type %1</source>
        <translation>tipo %1</translation>
    </message>
    <message>
        <source>DataLog Graph</source>
        <translation>Gráfico de DataLog</translation>
    </message>
    <message>
        <source>The log holds no run after its last start.</source>
        <translation>El registro no contiene ninguna carrera tras su último arranque.</translation>
    </message>
    <message>
        <source>record</source>
        <translation>registro</translation>
    </message>
    <message>
        <source>time [s]</source>
        <translation>tiempo [s]</translation>
    </message>
</context>
<context>
    <name>torvik::CAboutDlg</name>
    <message>
        <source>About Torvik Panel</source>
        <translation>Acerca de Torvik Panel</translation>
    </message>
    <message>
        <source>Torvik Panel, Version %1</source>
        <translation>Torvik Panel, versión %1</translation>
    </message>
    <message>
        <source>Copyright (C) Torvik Racing</source>
        <translation>Copyright (C) Torvik Racing</translation>
    </message>
    <message>
        <source>Firmware images: stand-ins (no real firmware)</source>
        <translation>Imágenes de firmware: sustitutas (sin firmware real)</translation>
    </message>
    <message>
        <source>Firmware images: real</source>
        <translation>Imágenes de firmware: reales</translation>
    </message>
    <message>
        <source>Status log: Status Log window (Ctrl+L), not on disk</source>
        <translation>Registro de estado: ventana Registro de estado (Ctrl+L), no en disco</translation>
    </message>
    <message>
        <source>Settings backups: %1</source>
        <translation>Copias de los ajustes: %1</translation>
    </message>
    <message>
        <source>Extra trusted certificate: %1</source>
        <translation>Certificado de confianza adicional: %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>To report a bug, please e-mail to </source>
        <translation>Para informar de un error, escriba a </translation>
    </message>
    <message>
        <source>To ask a technical question, please visit </source>
        <translation>Para una consulta técnica, visite el </translation>
    </message>
    <message>
        <source>Torvik Racing Inquiry System</source>
        <translation>Torvik Racing Inquiry System</translation>
    </message>
    <message>
        <source>For warranty and non-warranty services, please visit </source>
        <translation>Para servicio con o sin garantía, visite el </translation>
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
        <translation>Borrar datos</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Graph...</source>
        <translation>Gráfico...</translation>
    </message>
    <message>
        <source>Export CSV...</source>
        <translation>Exportar CSV...</translation>
    </message>
    <message>
        <source>Runs...</source>
        <translation>Carreras...</translation>
    </message>
    <message>
        <source>CSV, latest run (*.csv)</source>
        <translation>CSV, última carrera (*.csv)</translation>
    </message>
    <message>
        <source>CSV, all runs (*.csv)</source>
        <translation>CSV, todas las carreras (*.csv)</translation>
    </message>
    <message>
        <source>DataLog Summary</source>
        <translation>Resumen de DataLog</translation>
    </message>
    <message>
        <source>Export DataLog</source>
        <translation>Exportar DataLog</translation>
    </message>
    <message>
        <source>Cannot write %1</source>
        <translation>No se puede escribir %1</translation>
    </message>
</context>
<context>
    <name>torvik::CFirmwareUpdDialog</name>
    <message>
        <source>Update by local file...</source>
        <translation>Actualizar desde archivo local...</translation>
    </message>
    <message>
        <source>The auto firmware update is not available. 

The Torvik Panel needs the internet connection to connect to Torvik Firmware Database. 

Please select &quot;Update by local file&quot; to update firmware.</source>
        <translation>La actualización automática del firmware no está disponible. 

Torvik Panel necesita conexión a Internet para acceder a la base de datos de firmware de Torvik. 

Elija «Actualizar desde archivo local» para actualizar el firmware.</translation>
    </message>
    <message>
        <source>Checking the firmware database...</source>
        <translation>Comprobando la base de datos de firmware...</translation>
    </message>
    <message>
        <source>
Please select a file.</source>
        <translation>
Seleccione un archivo.</translation>
    </message>
    <message>
        <source>You have selected a mismatched firmware. 

Please select a matching firmware file or contact Torvik Racing for assistance.</source>
        <translation>El firmware elegido no corresponde. 

Elija un archivo de firmware adecuado o contacte con Torvik Racing para obtener ayuda.</translation>
    </message>
    <message>
        <source>UPDATE NOTICE</source>
        <translation>AVISO DE ACTUALIZACIÓN</translation>
    </message>
    <message>
        <source>WARNING:
Flashing the firmware in your Torvik ESC will reset all settings to default and require recalibration.</source>
        <translation>ADVERTENCIA:
Grabar el firmware de su ESC Torvik restablece todos los ajustes de fábrica y exige una nueva calibración.</translation>
    </message>
    <message>
        <source>Firmware Update</source>
        <translation>Actualización de firmware</translation>
    </message>
    <message>
        <source>Firmware Infomation</source>
        <translation>Información del firmware</translation>
    </message>
    <message>
        <source>Firmware to write</source>
        <translation>Firmware que se escribirá</translation>
    </message>
    <message>
        <source>&amp;Update</source>
        <translation>&amp;Actualizar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>%1 Version %2</source>
        <translation>%1 versión %2</translation>
    </message>
    <message>
        <source>
Local file selected: Version: %1</source>
        <translation>
Archivo local elegido: versión: %1</translation>
    </message>
</context>
<context>
    <name>torvik::CTorvikPanelDlg</name>
    <message>
        <source>Status Log</source>
        <translation>Registro de estado</translation>
    </message>
</context>
<context>
    <name>torvik::ProfileCopyDialog</name>
    <message>
        <source>Copy Profile from File</source>
        <translation>Copiar perfil desde archivo</translation>
    </message>
    <message>
        <source>&amp;Profile of the file:</source>
        <translation>&amp;Perfil del archivo:</translation>
    </message>
    <message>
        <source>&amp;Into profile of the ESC:</source>
        <translation>&amp;En el perfil del ESC:</translation>
    </message>
    <message>
        <source>&amp;Compare...</source>
        <translation>C&amp;omparar...</translation>
    </message>
</context>
<context>
    <name>torvik::RunsWindow</name>
    <message>
        <source>run %1 of %2</source>
        <translation>carrera %1 de %2</translation>
    </message>
    <message>
        <source>%1, %2, %3</source>
        <translation>%1, %2, %3</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duración</translation>
    </message>
    <message>
        <source>Min. battery voltage</source>
        <translation>Tensión mín. de la batería</translation>
    </message>
    <message>
        <source>Max. motor RPM</source>
        <translation>RPM máx. del motor</translation>
    </message>
    <message>
        <source>Voltage at max. RPM</source>
        <translation>Tensión a RPM máx.</translation>
    </message>
    <message>
        <source>Max. ESC temperature</source>
        <translation>Temperatura máx. del ESC</translation>
    </message>
    <message>
        <source>Max. motor temperature</source>
        <translation>Temperatura máx. del motor</translation>
    </message>
    <message>
        <source>Max. MOSFET temperature</source>
        <translation>Temperatura máx. de los MOSFET</translation>
    </message>
    <message>
        <source>%1 (min.)</source>
        <translation>%1 (mín.)</translation>
    </message>
    <message>
        <source>%1 (mean)</source>
        <translation>%1 (media)</translation>
    </message>
    <message>
        <source>%1 (max.)</source>
        <translation>%1 (máx.)</translation>
    </message>
    <message>
        <source>Neither run was stored with the ESC&apos;s settings.</source>
        <translation>Ninguna de las carreras se guardó con los ajustes del ESC.</translation>
    </message>
    <message>
        <source>Run A was stored without the ESC&apos;s settings.</source>
        <translation>La carrera A se guardó sin los ajustes del ESC.</translation>
    </message>
    <message>
        <source>Run B was stored without the ESC&apos;s settings.</source>
        <translation>La carrera B se guardó sin los ajustes del ESC.</translation>
    </message>
    <message>
        <source>The runs are of different models (%1, %2); their settings are not compared.</source>
        <translation>Las carreras son de modelos distintos (%1, %2); sus ajustes no se comparan.</translation>
    </message>
    <message>
        <source>Runs</source>
        <translation>Carreras</translation>
    </message>
    <message>
        <source>Runs &amp;of:</source>
        <translation>Carreras &amp;de:</translation>
    </message>
    <message>
        <source>&amp;Export CSV...</source>
        <translation>&amp;Exportar CSV...</translation>
    </message>
    <message>
        <source>&amp;Delete...</source>
        <translation>&amp;Eliminar...</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>Leída</translation>
    </message>
    <message>
        <source>ESC</source>
        <translation>ESC</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Carrera</translation>
    </message>
    <message>
        <source>Min. voltage</source>
        <translation>Tensión mín.</translation>
    </message>
    <message>
        <source>Max. RPM</source>
        <translation>RPM máx.</translation>
    </message>
    <message>
        <source>Max. ESC temp.</source>
        <translation>Temp. máx. ESC</translation>
    </message>
    <message>
        <source>Max. motor temp.</source>
        <translation>Temp. máx. motor</translation>
    </message>
    <message>
        <source>Max. MOSFET temp.</source>
        <translation>Temp. máx. MOSFET</translation>
    </message>
    <message>
        <source>Kept runs</source>
        <translation>Carreras guardadas</translation>
    </message>
    <message>
        <source>&amp;Graph</source>
        <translation>&amp;Gráfico</translation>
    </message>
    <message>
        <source>Figures</source>
        <translation>Cifras</translation>
    </message>
    <message>
        <source>&amp;Figures</source>
        <translation>C&amp;ifras</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Ajuste</translation>
    </message>
    <message>
        <source>Run A</source>
        <translation>Carrera A</translation>
    </message>
    <message>
        <source>Run B</source>
        <translation>Carrera B</translation>
    </message>
    <message>
        <source>Settings that differed</source>
        <translation>Ajustes que diferían</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Ajustes</translation>
    </message>
    <message>
        <source>All models</source>
        <translation>Todos los modelos</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Modelo</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 de %2</translation>
    </message>
    <message>
        <source>There is no data folder for runs (XDG_DATA_HOME and HOME are unset or not absolute).</source>
        <translation>No hay carpeta de datos para las carreras (XDG_DATA_HOME y HOME no están definidas o no son absolutas).</translation>
    </message>
    <message>
        <source>The run library&apos;s folder is not used: %1</source>
        <translation>No se usa la carpeta de la biblioteca de carreras: %1</translation>
    </message>
    <message>
        <source>No runs of this model are kept; &quot;All models&quot; lists the %1 kept runs of other models.</source>
        <translation>No hay carreras guardadas de este modelo; «Todos los modelos» lista las %1 carreras guardadas de otros modelos.</translation>
    </message>
    <message>
        <source>No runs kept yet: every BlackBox read in the DataLog dialog keeps its runs here, in %1.</source>
        <translation>Aún no hay carreras guardadas: cada lectura de la BlackBox en el diálogo DataLog guarda aquí sus carreras, en %1.</translation>
    </message>
    <message>
        <source>Choose a run to draw it, or two runs (Ctrl+click) to compare them.</source>
        <translation>Elija una carrera para dibujarla, o dos (Ctrl+clic) para compararlas.</translation>
    </message>
    <message>
        <source>Choose one run, or two to compare.</source>
        <translation>Elija una carrera, o dos para comparar.</translation>
    </message>
    <message>
        <source>The chosen run cannot be read (see the status log).</source>
        <translation>No se puede leer la carrera elegida (vea el registro de estado).</translation>
    </message>
    <message>
        <source>A chosen run cannot be read (see the status log).</source>
        <translation>No se puede leer una de las carreras elegidas (vea el registro de estado).</translation>
    </message>
    <message>
        <source>raw value</source>
        <translation>valor bruto</translation>
    </message>
    <message>
        <source>record</source>
        <translation>registro</translation>
    </message>
    <message>
        <source>time from the run&apos;s start [s]</source>
        <translation>tiempo desde el inicio de la carrera [s]</translation>
    </message>
    <message>
        <source>Run A, solid blue line: %1</source>
        <translation>Carrera A, línea azul continua: %1</translation>
    </message>
    <message>
        <source>Solid blue line: %1</source>
        <translation>Línea azul continua: %1</translation>
    </message>
    <message>
        <source>Run B, dashed orange line: %1</source>
        <translation>Carrera B, línea naranja discontinua: %1</translation>
    </message>
    <message>
        <source>Figure</source>
        <translation>Cifra</translation>
    </message>
    <message>
        <source>B - A</source>
        <translation>B - A</translation>
    </message>
    <message>
        <source>(settings not stored)</source>
        <translation>(ajustes no guardados)</translation>
    </message>
    <message>
        <source>Place in its log</source>
        <translation>Posición en su registro</translation>
    </message>
    <message>
        <source>Profile run on</source>
        <translation>Perfil usado</translation>
    </message>
    <message>
        <source>The run was kept without the ESC&apos;s settings.</source>
        <translation>La carrera se guardó sin los ajustes del ESC.</translation>
    </message>
    <message>
        <source>The run ran on profile %1. Choose a second run to see which settings differed.</source>
        <translation>La carrera usó el perfil %1. Elija una segunda carrera para ver qué ajustes diferían.</translation>
    </message>
    <message>
        <source>Run A ran on profile %1, run B on profile %2.</source>
        <translation>La carrera A usó el perfil %1; la carrera B, el perfil %2.</translation>
    </message>
    <message>
        <source>The runs carry no attribute table: rows cannot be named.</source>
        <translation>Las carreras no llevan tabla de atributos: las filas no se pueden nombrar.</translation>
    </message>
    <message>
        <source>Their settings were the same.</source>
        <translation>Sus ajustes eran iguales.</translation>
    </message>
    <message>
        <source>Other bytes of the blocks differ as well (profile names, the active profile or reserved bytes).</source>
        <translation>También difieren otros bytes de los bloques (nombres de perfil, perfil activo o bytes reservados).</translation>
    </message>
    <message>
        <source>(no row differs)</source>
        <translation>(ninguna fila difiere)</translation>
    </message>
    <message>
        <source>Between the profiles run on (%1 and %2)</source>
        <translation>Entre los perfiles usados (%1 y %2)</translation>
    </message>
    <message>
        <source>Profile %1</source>
        <translation>Perfil %1</translation>
    </message>
    <message>
        <source>Export Run</source>
        <translation>Exportar carrera</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV (*.csv)</translation>
    </message>
    <message>
        <source>Delete the chosen run from the run library? The files are removed.</source>
        <translation>¿Eliminar la carrera elegida de la biblioteca? Se borran los archivos.</translation>
    </message>
    <message>
        <source>Delete the two chosen runs from the run library? The files are removed.</source>
        <translation>¿Eliminar las dos carreras elegidas de la biblioteca? Se borran los archivos.</translation>
    </message>
</context>
<context>
    <name>torvik::SettingsCompareDialog</name>
    <message>
        <source>Profile #%1</source>
        <translation>Perfil n.º %1</translation>
    </message>
    <message>
        <source>Model %1</source>
        <translation>Modelo %1</translation>
    </message>
    <message>
        <source>, saved %1</source>
        <translation>, guardado el %1</translation>
    </message>
    <message>
        <source>From: %1</source>
        <translation>De: %1</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Ajuste</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>Actual</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Nuevo</translation>
    </message>
    <message>
        <source>Changes</source>
        <translation>Cambios</translation>
    </message>
    <message>
        <source>Other bytes of the block differ as well (profile names, the active profile or reserved bytes); they are written too.</source>
        <translation>También difieren otros bytes del bloque (nombres de perfil, perfil activo o bytes reservados); también se escriben.</translation>
    </message>
    <message>
        <source>Write to ESC</source>
        <translation>Escribir en el ESC</translation>
    </message>
</context>
<context>
    <name>torvik::StatusLogWindow</name>
    <message>
        <source>Status Log</source>
        <translation>Registro de estado</translation>
    </message>
    <message>
        <source>Status log lines</source>
        <translation>Líneas del registro de estado</translation>
    </message>
    <message>
        <source>&amp;Copy All</source>
        <translation>&amp;Copiar todo</translation>
    </message>
    <message>
        <source>&amp;Save As...</source>
        <translation>&amp;Guardar como...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Save Status Log</source>
        <translation>Guardar registro de estado</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>Archivos de texto (*.txt)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Todos los archivos (*)</translation>
    </message>
    <message>
        <source>The status log could not be written to %1</source>
        <translation>No se pudo escribir el registro de estado en %1</translation>
    </message>
</context>
<context>
    <name>torvik::TimeChartsView</name>
    <message>
        <source>Left and Right move the reading cursor, + and - zoom, 0 shows the whole run.</source>
        <translation>Izquierda y Derecha mueven el cursor de lectura, + y - amplían o reducen, 0 muestra toda la carrera.</translation>
    </message>
    <message>
        <source>Point at a chart to read every channel at that time; drag across it to zoom.</source>
        <translation>Señale un gráfico para leer todos los canales en ese instante; arrastre sobre él para ampliar.</translation>
    </message>
    <message>
        <source>Reset &amp;Zoom</source>
        <translation>Restablecer &amp;zoom</translation>
    </message>
    <message>
        <source>record %1</source>
        <translation>registro %1</translation>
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
