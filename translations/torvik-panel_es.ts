<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>torvik::BackupChoiceDialog</name>
    <message>
        <source>Backups</source>
        <translation>Copias de seguridad</translation>
    </message>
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
        <translation>Registro de estado: solo ventana (Ctrl+L), sin archivo</translation>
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
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>Torvik Racing Upgrade Files (*.fwu)</source>
        <translation>Archivos de actualización Torvik Racing (*.fwu)</translation>
    </message>
    <message>
        <source>SETTINGS NOT SAVED</source>
        <translation>AJUSTES NO GUARDADOS</translation>
    </message>
    <message>
        <source>The settings were not saved: %1

Your changes are kept; save them again when the ESC is ready.</source>
        <translation>Los ajustes no se guardaron: %1

Sus cambios se conservan; guárdelos de nuevo cuando el ESC esté listo.</translation>
    </message>
    <message>
        <source>Your ESC needs an update to enable all features within the Torvik Panel software.

Click OK to install the update or click Cancel to exit without installing the update.


WARNING:
Flashing the firmware in your Torvik ESC will reset all settings to default and require recalibration.</source>
        <translation>Su ESC necesita una actualización para habilitar todas las funciones del software Torvik Panel.

Haga clic en Aceptar para instalar la actualización o en Cancelar para salir sin instalarla.


ADVERTENCIA:
Flashear el firmware de su ESC Torvik restablecerá todos los ajustes a sus valores predeterminados y requerirá una nueva calibración.</translation>
    </message>
    <message>
        <source>Congratulations!

Your Torvik ESC is ready for use with the new Torvik Panel Software.

Please note that you need to update your Cordex firmware to version V2.1 in order to connect Cordex properly with the Torvik ESC.

You can use this Torvik Panel Software to perform the Cordex firmware update.</source>
        <translation>¡Enhorabuena!

Su ESC Torvik está listo para usarse con el nuevo software Torvik Panel.

Tenga en cuenta que debe actualizar el firmware de su Cordex a la versión V2.1 para que Cordex se conecte correctamente con el ESC Torvik.

Puede usar este software Torvik Panel para actualizar el firmware de Cordex.</translation>
    </message>
    <message>
        <source>The ESC&apos;s settings could not be backed up before the firmware update (%1).

Flashing the firmware resets all settings to default. Flash anyway?</source>
        <translation>No se pudo hacer una copia de seguridad de los ajustes del ESC antes de la actualización del firmware (%1).

Flashear el firmware restablece todos los ajustes a sus valores predeterminados. ¿Flashear de todos modos?</translation>
    </message>
    <message>
        <source>%1

The ESC does not run the firmware that was written. Keep the ESC connected and powered, and write the firmware again with Firmware Update. If the ESC does not start, connect it in recovery mode and write it again.

The settings backup taken before the update stays in the backup folder (Settings &gt; Restore Backup).</source>
        <translation>%1

El ESC no ejecuta el firmware escrito. Mantenga el ESC conectado y alimentado, y escriba el firmware de nuevo con Actualizar firmware. Si el ESC no arranca, conéctelo en modo de recuperación y escríbalo de nuevo.

La copia de seguridad de los ajustes hecha antes de la actualización permanece en la carpeta de copias (Ajustes &gt; Restaurar copia).</translation>
    </message>
    <message>
        <source>%1

The ESC may not work until it has the whole image. Write the same image again now?

Keep the ESC connected and powered until the write is done. The settings backup taken before that update is offered for restore afterwards. If you answer No, the panel offers it again the next time this ESC is connected.</source>
        <translation>%1

Es posible que el ESC no funcione hasta que tenga la imagen completa. ¿Escribir ahora la misma imagen de nuevo?

Mantenga el ESC conectado y alimentado hasta que termine la escritura. Después se ofrece restaurar la copia de los ajustes hecha antes de esa actualización. Si responde No, el panel lo ofrece de nuevo la próxima vez que se conecte este ESC.</translation>
    </message>
    <message>
        <source>UPDATE NOTICE</source>
        <translation>AVISO DE ACTUALIZACIÓN</translation>
    </message>
    <message>
        <source>UPDATE COMPLETED</source>
        <translation>ACTUALIZACIÓN COMPLETADA</translation>
    </message>
    <message>
        <source>SETTINGS BACKUP</source>
        <translation>COPIA DE LOS AJUSTES</translation>
    </message>
    <message>
        <source>FIRMWARE CHECK FAILED</source>
        <translation>FALLÓ LA COMPROBACIÓN DEL FIRMWARE</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE NOT FINISHED</source>
        <translation>ACTUALIZACIÓN DE FIRMWARE SIN TERMINAR</translation>
    </message>
    <message>
        <source>&amp;Runs</source>
        <translation>&amp;Carreras</translation>
    </message>
    <message>
        <source>Save Settings to File</source>
        <translation>Guardar ajustes en archivo</translation>
    </message>
    <message>
        <source>Load Settings from File</source>
        <translation>Cargar ajustes desde archivo</translation>
    </message>
    <message>
        <source>Restore Backup</source>
        <translation>Restaurar copia</translation>
    </message>
    <message>
        <source>Copy Profile from File</source>
        <translation>Copiar perfil desde archivo</translation>
    </message>
    <message>
        <source>Restore Settings</source>
        <translation>Restaurar ajustes</translation>
    </message>
    <message>
        <source>Restore the settings saved before the firmware update?</source>
        <translation>¿Restaurar los ajustes guardados antes de la actualización del firmware?</translation>
    </message>
    <message>
        <source>The ESC&apos;s settings could not be read; nothing was written to the ESC.</source>
        <translation>No se pudieron leer los ajustes del ESC; no se escribió nada en el ESC.</translation>
    </message>
    <message>
        <source>&amp;Save Settings to File...</source>
        <translation>&amp;Guardar ajustes en archivo...</translation>
    </message>
    <message>
        <source>&amp;Load Settings from File...</source>
        <translation>C&amp;argar ajustes desde archivo...</translation>
    </message>
    <message>
        <source>&amp;Restore Backup...</source>
        <translation>&amp;Restaurar copia...</translation>
    </message>
    <message>
        <source>&amp;Copy Profile from File...</source>
        <translation>Co&amp;piar perfil desde archivo...</translation>
    </message>
    <message>
        <source>The ESC&apos;s settings could not be read; no file was saved.</source>
        <translation>No se pudieron leer los ajustes del ESC; no se guardó ningún archivo.</translation>
    </message>
    <message>
        <source>Torvik Settings (*.tvsettings)</source>
        <translation>Ajustes Torvik (*.tvsettings)</translation>
    </message>
    <message>
        <source>The settings were not saved: %1</source>
        <translation>Los ajustes no se guardaron: %1</translation>
    </message>
    <message>
        <source>There are no backups of this ESC model in %1.</source>
        <translation>No hay copias de este modelo de ESC en %1.</translation>
    </message>
    <message>
        <source>There are no backups of this ESC model: no folder for backups is known.</source>
        <translation>No hay copias de este modelo de ESC: no se conoce ninguna carpeta de copias.</translation>
    </message>
    <message>
        <source>These settings do not fit the connected ESC: </source>
        <translation>Estos ajustes no corresponden al ESC conectado: </translation>
    </message>
    <message>
        <source>Write these settings to the ESC?</source>
        <translation>¿Escribir estos ajustes en el ESC?</translation>
    </message>
    <message>
        <source>This file does not fit the connected ESC: </source>
        <translation>Este archivo no corresponde al ESC conectado: </translation>
    </message>
    <message>
        <source>Copy %1 of the file into %2 of the ESC?</source>
        <translation>¿Copiar %1 del archivo en %2 del ESC?</translation>
    </message>
    <message>
        <source>The ESC already holds these settings; nothing was written.</source>
        <translation>El ESC ya tiene estos ajustes; no se escribió nada.</translation>
    </message>
    <message>
        <source>The settings saved before the firmware update cannot be restored: %1.

The backup is kept in
%2</source>
        <translation>Los ajustes guardados antes de la actualización del firmware no se pueden restaurar: %1.

La copia se conserva en
%2</translation>
    </message>
    <message>
        <source>S&amp;tatus Log</source>
        <translation>Regis&amp;tro</translation>
    </message>
    <message>
        <source>Busy</source>
        <translation>Ocupado</translation>
    </message>
    <message>
        <source>Connection Status</source>
        <translation>Estado de conexión</translation>
    </message>
    <message>
        <source>Firmware Update</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>ESC Setup</source>
        <translation>Config. ESC</translation>
    </message>
    <message>
        <source>Select Profile</source>
        <translation>Elegir perfil</translation>
    </message>
    <message>
        <source>Reset Profile</source>
        <translation>Restablecer</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>File...</source>
        <translation>Archivo...</translation>
    </message>
    <message>
        <source>&amp;Demo Mode</source>
        <translation>&amp;Demo</translation>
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
        <translation>&amp;Ajustes</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>A&amp;yuda</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Desconectado</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Conectado</translation>
    </message>
    <message>
        <source> - stand-in firmware allowed (testing)</source>
        <translation> - firmware sustituto permitido (pruebas)</translation>
    </message>
    <message>
        <source>PENDING CHANGES</source>
        <translation>CAMBIOS PENDIENTES</translation>
    </message>
    <message>
        <source>Do you want to save your changes? Press Cancel to return to the settings page.</source>
        <translation>¿Desea guardar sus cambios? Pulse Cancelar para volver a la página de ajustes.</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE RUNNING</source>
        <translation>ACTUALIZACIÓN DE FIRMWARE EN CURSO</translation>
    </message>
    <message>
        <source>A firmware update is being written; closing now leaves the ESC unusable until it is finished. Close anyway?</source>
        <translation>Se está escribiendo una actualización de firmware; si cierra ahora, el ESC quedará inutilizable hasta que termine. ¿Cerrar de todos modos?</translation>
    </message>
    <message>
        <source>The profile cannot be copied: </source>
        <translation>No se puede copiar el perfil: </translation>
    </message>
    <message>
        <source>The settings were written, but the ESC reads back other settings than were written. Check them under ESC Setup.</source>
        <translation>Los ajustes se escribieron, pero el ESC devuelve otros ajustes distintos de los escritos. Revíselos en Config. ESC.</translation>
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
    <name>torvik::RowRestoreDialog</name>
    <message>
        <source>no page</source>
        <translation>sin página</translation>
    </message>
    <message>
        <source>(byte %1)</source>
        <translation>(byte %1)</translation>
    </message>
    <message>
        <source>Profile #%1</source>
        <translation>Perfil n.º %1</translation>
    </message>
    <message>
        <source>carried over; moved from %1 to %2</source>
        <translation>trasladado; movido de %1 a %2</translation>
    </message>
    <message>
        <source>carried over</source>
        <translation>trasladado</translation>
    </message>
    <message>
        <source>not carried over: this value no longer exists; the ESC&apos;s stays</source>
        <translation>no trasladado: este valor ya no existe; se mantiene el del ESC</translation>
    </message>
    <message>
        <source>not carried over: the file&apos;s row has no value text</source>
        <translation>no trasladado: la fila del archivo no tiene texto de valor</translation>
    </message>
    <message>
        <source>not carried over: no row of this name on the ESC</source>
        <translation>no trasladado: no hay ninguna fila con este nombre en el ESC</translation>
    </message>
    <message>
        <source>not carried over: several rows of this name on the ESC</source>
        <translation>no trasladado: hay varias filas con este nombre en el ESC</translation>
    </message>
    <message>
        <source>not carried over</source>
        <translation>no trasladado</translation>
    </message>
    <message>
        <source>not in the file; left as it is</source>
        <translation>no está en el archivo; se deja como está</translation>
    </message>
    <message>
        <source>From: %1</source>
        <translation>De: %1</translation>
    </message>
    <message>
        <source>The settings do not fit this ESC byte for byte (%1). They are restored row by row: each row by its name, each value by its text.</source>
        <translation>Los ajustes no corresponden byte a byte a este ESC (%1). Se restauran fila a fila: cada fila por su nombre, cada valor por su texto.</translation>
    </message>
    <message>
        <source>Row</source>
        <translation>Fila</translation>
    </message>
    <message>
        <source>Old value</source>
        <translation>Valor anterior</translation>
    </message>
    <message>
        <source>New value</source>
        <translation>Valor nuevo</translation>
    </message>
    <message>
        <source>What happens</source>
        <translation>Qué ocurre</translation>
    </message>
    <message>
        <source>%1 rows carried over, %2 not carried over, %3 rows of the ESC left as they are.</source>
        <translation>%1 filas trasladadas, %2 no trasladadas, %3 filas del ESC se dejan como están.</translation>
    </message>
    <message>
        <source>%1 rows already hold the old value (not listed).</source>
        <translation>%1 filas ya tienen el valor anterior (no se muestran).</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restaurar</translation>
    </message>
    <message>
        <source>%1: not on this ESC; its %2 rows are not carried over</source>
        <translation>%1: no está en este ESC; sus %2 filas no se trasladan</translation>
    </message>
    <message>
        <source>%1: listed again in the file; this entry is not carried over</source>
        <translation>%1: aparece de nuevo en el archivo; esta entrada no se traslada</translation>
    </message>
    <message>
        <source>%1: not in the file; left as it is</source>
        <translation>%1: no está en el archivo; se deja como está</translation>
    </message>
    <message>
        <source>(on the ESC: %1)</source>
        <translation>(en el ESC: %1)</translation>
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
    <name>torvik::SessionText</name>
    <message>
        <source>Device Offline</source>
        <translation>Dispositivo desconectado</translation>
    </message>
    <message>
        <source>Upgrade in progress...</source>
        <translation>Actualización en curso...</translation>
    </message>
    <message>
        <source>Demo Mode - %1</source>
        <translation>Modo demo - %1</translation>
    </message>
    <message>
        <source>Device Online Cordex V%1</source>
        <translation>Dispositivo conectado Cordex V%1</translation>
    </message>
    <message>
        <source>Device Online Skyvane %1</source>
        <translation>Dispositivo conectado Skyvane %1</translation>
    </message>
    <message>
        <source>Device Recovery Mode (%1)</source>
        <translation>Dispositivo en modo recuperación (%1)</translation>
    </message>
    <message>
        <source>ESC Recovery Mode (%1)</source>
        <translation>ESC en modo recuperación (%1)</translation>
    </message>
    <message>
        <source>ESC Firmware Recovering...</source>
        <translation>Recuperando firmware del ESC...</translation>
    </message>
    <message>
        <source>ESC Online %1</source>
        <translation>ESC conectado %1</translation>
    </message>
    <message>
        <source>USB Interface detected.</source>
        <translation>Interfaz USB detectada.</translation>
    </message>
    <message>
        <source>USB Interface removed.</source>
        <translation>Interfaz USB retirada.</translation>
    </message>
    <message>
        <source>Waiting ESC...</source>
        <translation>Esperando el ESC...</translation>
    </message>
    <message>
        <source>ESC connected.</source>
        <translation>ESC conectado.</translation>
    </message>
    <message>
        <source>Device disconnected.</source>
        <translation>Dispositivo desconectado.</translation>
    </message>
    <message>
        <source>Updating Parameters to ESC...</source>
        <translation>Actualizando parámetros en el ESC...</translation>
    </message>
    <message>
        <source>Fail to get Parameters!</source>
        <translation>¡No se pudieron obtener los parámetros!</translation>
    </message>
    <message>
        <source>Fail to get Attribute Table!</source>
        <translation>¡No se pudo obtener la tabla de atributos!</translation>
    </message>
    <message>
        <source>Read operation Fail!</source>
        <translation>¡Falló la lectura!</translation>
    </message>
    <message>
        <source>Fail to Update Firmware!</source>
        <translation>¡Falló la actualización del firmware!</translation>
    </message>
    <message>
        <source>Update Parameters ERROR!!</source>
        <translation>¡¡ERROR al actualizar los parámetros!!</translation>
    </message>
    <message>
        <source>Getting Parameters... Done.</source>
        <translation>Obteniendo parámetros... Hecho.</translation>
    </message>
    <message>
        <source>Getting AttribTable...</source>
        <translation>Obteniendo tabla de atributos...</translation>
    </message>
    <message>
        <source>Getting AttribTable... Done.</source>
        <translation>Obteniendo tabla de atributos... Hecho.</translation>
    </message>
    <message>
        <source>Getting BlackBox Area... Done.</source>
        <translation>Obteniendo área BlackBox... Hecho.</translation>
    </message>
    <message>
        <source>Updating Firmware Completed.</source>
        <translation>Actualización del firmware completada.</translation>
    </message>
    <message>
        <source>Updating BlackBox Area Completed.</source>
        <translation>Actualización del área BlackBox completada.</translation>
    </message>
    <message>
        <source>Save Parameters... Done.</source>
        <translation>Guardando parámetros... Hecho.</translation>
    </message>
    <message>
        <source>Demo tables missing.</source>
        <translation>Faltan las tablas de demostración.</translation>
    </message>
    <message>
        <source>A firmware update is already waiting; nothing else was started.</source>
        <translation>Ya hay una actualización de firmware en espera; no se inició nada más.</translation>
    </message>
    <message>
        <source>Firmware update cancelled; nothing was written.</source>
        <translation>Actualización de firmware cancelada; no se escribió nada.</translation>
    </message>
    <message>
        <source>No firmware was written: the update was not agreed to on this connection.</source>
        <translation>No se escribió ningún firmware: la actualización no se aceptó en esta conexión.</translation>
    </message>
    <message>
        <source>No firmware was written: %1.</source>
        <translation>No se escribió ningún firmware: %1.</translation>
    </message>
    <message>
        <source>Settings backed up to %1.</source>
        <translation>Ajustes guardados en %1.</translation>
    </message>
    <message>
        <source>Settings saved to %1.</source>
        <translation>Ajustes guardados en %1.</translation>
    </message>
    <message>
        <source>Settings backup failed: %1.</source>
        <translation>Falló la copia de los ajustes: %1.</translation>
    </message>
    <message>
        <source>Flash journal: %1.</source>
        <translation>Registro de flasheo: %1.</translation>
    </message>
    <message>
        <source>The firmware write has ended; the window stays open.</source>
        <translation>La escritura del firmware ha terminado; la ventana sigue abierta.</translation>
    </message>
    <message>
        <source>Closed while the firmware was written; the panel offers to finish the write when the ESC is next connected.</source>
        <translation>Cerrado mientras se escribía el firmware; el panel ofrecerá terminar la escritura la próxima vez que se conecte el ESC.</translation>
    </message>
    <message>
        <source>The ESC is not ready for its settings; nothing was written.</source>
        <translation>El ESC no está listo para sus ajustes; no se escribió nada.</translation>
    </message>
    <message>
        <source>The ESC still holds the settings saved before the firmware update.</source>
        <translation>El ESC aún tiene los ajustes guardados antes de la actualización del firmware.</translation>
    </message>
    <message>
        <source>The settings could not be written to the ESC.</source>
        <translation>No se pudieron escribir los ajustes en el ESC.</translation>
    </message>
    <message>
        <source>The settings were written, but could not be read back to check them.</source>
        <translation>Los ajustes se escribieron, pero no se pudieron volver a leer para comprobarlos.</translation>
    </message>
    <message>
        <source>The settings were written, but the ESC reads back other settings.</source>
        <translation>Los ajustes se escribieron, pero el ESC devuelve otros ajustes.</translation>
    </message>
    <message>
        <source>Settings written and read back: the ESC holds them.</source>
        <translation>Ajustes escritos y vueltos a leer: el ESC los contiene.</translation>
    </message>
    <message>
        <source>The ESC went away before its settings were backed up; no firmware was written.</source>
        <translation>El ESC se desconectó antes de guardar sus ajustes; no se escribió ningún firmware.</translation>
    </message>
    <message>
        <source>The selected firmware file is for another ESC model; nothing was written to the ESC.</source>
        <translation>El archivo de firmware elegido es para otro modelo de ESC; no se escribió nada en el ESC.</translation>
    </message>
    <message>
        <source>The unfinished firmware update stays in the flash journal; it is offered again when this ESC is connected.</source>
        <translation>La actualización sin terminar queda en el registro de flasheo; se ofrecerá de nuevo cuando se conecte este ESC.</translation>
    </message>
    <message>
        <source>The unfinished write of %1 is closed: another image is written now.</source>
        <translation>La escritura sin terminar de %1 se cierra: ahora se escribe otra imagen.</translation>
    </message>
    <message>
        <source>The unfinished write of %1 was for another ESC model; the panel does not write it. torvik-cli flash --resume --force finishes it.</source>
        <translation>La escritura sin terminar de %1 era para otro modelo de ESC; el panel no la escribe. torvik-cli flash --resume --force la termina.</translation>
    </message>
    <message>
        <source>Writing %1 again.</source>
        <translation>Escribiendo %1 de nuevo.</translation>
    </message>
    <message>
        <source>The ESC went away: &quot;%1&quot; is closed unanswered.</source>
        <translation>El ESC se desconectó: «%1» se cierra sin respuesta.</translation>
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
