<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>torvik::BackupChoiceDialog</name>
    <message>
        <source>Backups</source>
        <translation>备份</translation>
    </message>
    <message>
        <source>Restore Backup</source>
        <translation>恢复备份</translation>
    </message>
    <message>
        <source>&amp;Backups taken before firmware updates of this ESC model, newest first:</source>
        <translation>此 ESC 型号在固件更新前所做的备份(最新的在前)(&amp;B):</translation>
    </message>
    <message>
        <source>&amp;Compare...</source>
        <translation>比较(&amp;C)...</translation>
    </message>
</context>
<context>
    <name>torvik::BlackBoxGraph</name>
    <message>
        <source>Battery voltage</source>
        <translation>电池电压</translation>
    </message>
    <message>
        <source>Motor speed</source>
        <translation>电机转速</translation>
    </message>
    <message>
        <source>Temperatures</source>
        <translation>温度</translation>
    </message>
    <message>
        <source>Other channels</source>
        <translation>其他通道</translation>
    </message>
    <message>
        <source>raw value</source>
        <translation>原始值</translation>
    </message>
    <message>
        <source>status</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>battery voltage</source>
        <translation>电池电压</translation>
    </message>
    <message>
        <source>motor speed</source>
        <translation>电机转速</translation>
    </message>
    <message>
        <source>ESC temperature</source>
        <translation>ESC 温度</translation>
    </message>
    <message>
        <source>motor temperature</source>
        <translation>电机温度</translation>
    </message>
    <message>
        <source>MOSFET temperature</source>
        <translation>MOSFET 温度</translation>
    </message>
    <message>
        <source>type %1</source>
        <translation>类型 %1</translation>
    </message>
    <message>
        <source>DataLog Graph</source>
        <translation>DataLog 图表</translation>
    </message>
    <message>
        <source>The log holds no run after its last start.</source>
        <translation>日志中没有最后一次启动之后的运行记录。</translation>
    </message>
    <message>
        <source>record</source>
        <translation>记录</translation>
    </message>
    <message>
        <source>time [s]</source>
        <translation>时间 [s]</translation>
    </message>
</context>
<context>
    <name>torvik::CAboutDlg</name>
    <message>
        <source>About Torvik Panel</source>
        <translation>关于 Torvik Panel</translation>
    </message>
    <message>
        <source>Torvik Panel, Version %1</source>
        <translation>Torvik Panel 版本 %1</translation>
    </message>
    <message>
        <source>Copyright (C) Torvik Racing</source>
        <translation>版权所有 (C) Torvik Racing</translation>
    </message>
    <message>
        <source>Firmware images: stand-ins (no real firmware)</source>
        <translation>固件映像:替代品(非真实固件)</translation>
    </message>
    <message>
        <source>Firmware images: real</source>
        <translation>固件映像:真实</translation>
    </message>
    <message>
        <source>Status log: Status Log window (Ctrl+L), not on disk</source>
        <translation>状态日志:状态日志窗口 (Ctrl+L),不写入磁盘</translation>
    </message>
    <message>
        <source>Settings backups: %1</source>
        <translation>设置备份:%1</translation>
    </message>
    <message>
        <source>Extra trusted certificate: %1</source>
        <translation>额外信任的证书:%1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>To report a bug, please e-mail to </source>
        <translation>报告错误请发送电子邮件至 </translation>
    </message>
    <message>
        <source>To ask a technical question, please visit </source>
        <translation>技术问题请访问 </translation>
    </message>
    <message>
        <source>Torvik Racing Inquiry System</source>
        <translation>Torvik Racing 咨询系统</translation>
    </message>
    <message>
        <source>For warranty and non-warranty services, please visit </source>
        <translation>保修及非保修服务请访问 </translation>
    </message>
    <message>
        <source>Torvik Racing RMA System</source>
        <translation>Torvik Racing RMA 系统</translation>
    </message>
</context>
<context>
    <name>torvik::CDataLogDialog</name>
    <message>
        <source>Reset Data</source>
        <translation>清除数据</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Graph...</source>
        <translation>图表...</translation>
    </message>
    <message>
        <source>Export CSV...</source>
        <translation>导出 CSV...</translation>
    </message>
    <message>
        <source>Runs...</source>
        <translation>运行...</translation>
    </message>
    <message>
        <source>CSV, latest run (*.csv)</source>
        <translation>CSV,最近一次运行 (*.csv)</translation>
    </message>
    <message>
        <source>CSV, all runs (*.csv)</source>
        <translation>CSV,全部运行 (*.csv)</translation>
    </message>
    <message>
        <source>DataLog Summary</source>
        <translation>DataLog 摘要</translation>
    </message>
    <message>
        <source>Export DataLog</source>
        <translation>导出 DataLog</translation>
    </message>
    <message>
        <source>Cannot write %1</source>
        <translation>无法写入 %1</translation>
    </message>
</context>
<context>
    <name>torvik::CFirmwareUpdDialog</name>
    <message>
        <source>Update by local file...</source>
        <translation>使用本地文件更新...</translation>
    </message>
    <message>
        <source>The auto firmware update is not available. 

The Torvik Panel needs the internet connection to connect to Torvik Firmware Database. 

Please select &quot;Update by local file&quot; to update firmware.</source>
        <translation>自动固件更新不可用。

Torvik Panel 需要互联网连接才能访问 Torvik 固件数据库。

请选择“使用本地文件更新”来更新固件。</translation>
    </message>
    <message>
        <source>Checking the firmware database...</source>
        <translation>正在检查固件数据库...</translation>
    </message>
    <message>
        <source>
Please select a file.</source>
        <translation>
请选择一个文件。</translation>
    </message>
    <message>
        <source>You have selected a mismatched firmware. 

Please select a matching firmware file or contact Torvik Racing for assistance.</source>
        <translation>所选固件不匹配。

请选择匹配的固件文件,或联系 Torvik Racing 获取帮助。</translation>
    </message>
    <message>
        <source>UPDATE NOTICE</source>
        <translation>更新提示</translation>
    </message>
    <message>
        <source>WARNING:
Flashing the firmware in your Torvik ESC will reset all settings to default and require recalibration.</source>
        <translation>警告:
刷写 Torvik ESC 的固件会将所有设置恢复为默认值,并需要重新校准。</translation>
    </message>
    <message>
        <source>Firmware Update</source>
        <translation>固件更新</translation>
    </message>
    <message>
        <source>Firmware Infomation</source>
        <translation>固件信息</translation>
    </message>
    <message>
        <source>Firmware to write</source>
        <translation>要写入的固件</translation>
    </message>
    <message>
        <source>&amp;Update</source>
        <translation>更新(&amp;U)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>%1 Version %2</source>
        <translation>%1 版本 %2</translation>
    </message>
    <message>
        <source>
Local file selected: Version: %1</source>
        <translation>
已选择本地文件:版本:%1</translation>
    </message>
</context>
<context>
    <name>torvik::CTorvikPanelDlg</name>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Torvik Racing Upgrade Files (*.fwu)</source>
        <translation>Torvik Racing 升级文件 (*.fwu)</translation>
    </message>
    <message>
        <source>SETTINGS NOT SAVED</source>
        <translation>设置未保存</translation>
    </message>
    <message>
        <source>The settings were not saved: %1

Your changes are kept; save them again when the ESC is ready.</source>
        <translation>设置未保存：%1

您的更改已保留；请在 ESC 就绪后再次保存。</translation>
    </message>
    <message>
        <source>Your ESC needs an update to enable all features within the Torvik Panel software.

Click OK to install the update or click Cancel to exit without installing the update.


WARNING:
Flashing the firmware in your Torvik ESC will reset all settings to default and require recalibration.</source>
        <translation>您的 ESC 需要更新才能启用 Torvik Panel 软件的全部功能。

点击“确定”安装更新，或点击“取消”退出而不安装更新。


警告：
刷写 Torvik ESC 的固件会将所有设置恢复为默认值，并需要重新校准。</translation>
    </message>
    <message>
        <source>Congratulations!

Your Torvik ESC is ready for use with the new Torvik Panel Software.

Please note that you need to update your Cordex firmware to version V2.1 in order to connect Cordex properly with the Torvik ESC.

You can use this Torvik Panel Software to perform the Cordex firmware update.</source>
        <translation>恭喜！

您的 Torvik ESC 已可配合新的 Torvik Panel 软件使用。

请注意，您需要将 Cordex 固件更新到 V2.1 版本，Cordex 才能与 Torvik ESC 正确连接。

您可以使用本 Torvik Panel 软件进行 Cordex 固件更新。</translation>
    </message>
    <message>
        <source>The ESC&apos;s settings could not be backed up before the firmware update (%1).

Flashing the firmware resets all settings to default. Flash anyway?</source>
        <translation>固件更新前无法备份 ESC 的设置（%1）。

刷写固件会将所有设置恢复为默认值。仍要刷写吗？</translation>
    </message>
    <message>
        <source>%1

The ESC does not run the firmware that was written. Keep the ESC connected and powered, and write the firmware again with Firmware Update. If the ESC does not start, connect it in recovery mode and write it again.

The settings backup taken before the update stays in the backup folder (Settings &gt; Restore Backup).</source>
        <translation>%1

ESC 运行的不是已写入的固件。请保持 ESC 连接并通电，然后通过“固件更新”重新写入固件。如果 ESC 无法启动，请在恢复模式下连接并重新写入。

更新前的设置备份仍保留在备份文件夹中（设置 &gt; 恢复备份）。</translation>
    </message>
    <message>
        <source>%1

The ESC may not work until it has the whole image. Write the same image again now?

Keep the ESC connected and powered until the write is done. The settings backup taken before that update is offered for restore afterwards. If you answer No, the panel offers it again the next time this ESC is connected.</source>
        <translation>%1

在写入完整镜像之前，ESC 可能无法工作。现在重新写入同一镜像吗？

请保持 ESC 连接并通电，直到写入完成。之后将提示恢复该次更新前的设置备份。如果您选择“否”，下次连接此 ESC 时面板会再次提示。</translation>
    </message>
    <message>
        <source>UPDATE NOTICE</source>
        <translation>更新通知</translation>
    </message>
    <message>
        <source>UPDATE COMPLETED</source>
        <translation>更新完成</translation>
    </message>
    <message>
        <source>SETTINGS BACKUP</source>
        <translation>设置备份</translation>
    </message>
    <message>
        <source>FIRMWARE CHECK FAILED</source>
        <translation>固件检查失败</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE NOT FINISHED</source>
        <translation>固件更新未完成</translation>
    </message>
    <message>
        <source>&amp;Runs</source>
        <translation>运行记录(&amp;R)</translation>
    </message>
    <message>
        <source>Save Settings to File</source>
        <translation>将设置保存到文件</translation>
    </message>
    <message>
        <source>Load Settings from File</source>
        <translation>从文件加载设置</translation>
    </message>
    <message>
        <source>Restore Backup</source>
        <translation>恢复备份</translation>
    </message>
    <message>
        <source>Copy Profile from File</source>
        <translation>从文件复制配置文件</translation>
    </message>
    <message>
        <source>Restore Settings</source>
        <translation>恢复设置</translation>
    </message>
    <message>
        <source>Restore the settings saved before the firmware update?</source>
        <translation>恢复固件更新前保存的设置吗？</translation>
    </message>
    <message>
        <source>The ESC&apos;s settings could not be read; nothing was written to the ESC.</source>
        <translation>无法读取 ESC 的设置；未向 ESC 写入任何内容。</translation>
    </message>
    <message>
        <source>&amp;Save Settings to File...</source>
        <translation>将设置保存到文件(&amp;S)...</translation>
    </message>
    <message>
        <source>&amp;Load Settings from File...</source>
        <translation>从文件加载设置(&amp;L)...</translation>
    </message>
    <message>
        <source>&amp;Restore Backup...</source>
        <translation>恢复备份(&amp;R)...</translation>
    </message>
    <message>
        <source>&amp;Copy Profile from File...</source>
        <translation>从文件复制配置文件(&amp;C)...</translation>
    </message>
    <message>
        <source>The ESC&apos;s settings could not be read; no file was saved.</source>
        <translation>无法读取 ESC 的设置；未保存任何文件。</translation>
    </message>
    <message>
        <source>Torvik Settings (*.tvsettings)</source>
        <translation>Torvik 设置 (*.tvsettings)</translation>
    </message>
    <message>
        <source>The settings were not saved: %1</source>
        <translation>设置未保存：%1</translation>
    </message>
    <message>
        <source>There are no backups of this ESC model in %1.</source>
        <translation>%1 中没有此 ESC 型号的备份。</translation>
    </message>
    <message>
        <source>There are no backups of this ESC model: no folder for backups is known.</source>
        <translation>没有此 ESC 型号的备份：未知备份文件夹。</translation>
    </message>
    <message>
        <source>These settings do not fit the connected ESC: </source>
        <translation>这些设置与已连接的 ESC 不匹配：</translation>
    </message>
    <message>
        <source>Write these settings to the ESC?</source>
        <translation>将这些设置写入 ESC 吗？</translation>
    </message>
    <message>
        <source>This file does not fit the connected ESC: </source>
        <translation>此文件与已连接的 ESC 不匹配：</translation>
    </message>
    <message>
        <source>Copy %1 of the file into %2 of the ESC?</source>
        <translation>将文件的 %1 复制到 ESC 的 %2 吗？</translation>
    </message>
    <message>
        <source>The ESC already holds these settings; nothing was written.</source>
        <translation>ESC 已具有这些设置；未写入任何内容。</translation>
    </message>
    <message>
        <source>The settings saved before the firmware update cannot be restored: %1.

The backup is kept in
%2</source>
        <translation>无法恢复固件更新前保存的设置：%1。

备份保存在
%2</translation>
    </message>
    <message>
        <source>S&amp;tatus Log</source>
        <translation>日志(&amp;T)</translation>
    </message>
    <message>
        <source>Busy</source>
        <translation>忙碌</translation>
    </message>
    <message>
        <source>Connection Status</source>
        <translation>连接状态</translation>
    </message>
    <message>
        <source>Firmware Update</source>
        <translation>固件更新</translation>
    </message>
    <message>
        <source>ESC Setup</source>
        <translation>ESC 设置</translation>
    </message>
    <message>
        <source>Select Profile</source>
        <translation>选择配置文件</translation>
    </message>
    <message>
        <source>Reset Profile</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>File...</source>
        <translation>文件...</translation>
    </message>
    <message>
        <source>&amp;Demo Mode</source>
        <translation>演示模式(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Firmware Update</source>
        <translation>固件更新(&amp;F)</translation>
    </message>
    <message>
        <source>Data&amp;Log</source>
        <translation>DataLog(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>设置(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>帮助(&amp;H)</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>离线</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>已连接</translation>
    </message>
    <message>
        <source> - stand-in firmware allowed (testing)</source>
        <translation> - 允许替代固件（测试）</translation>
    </message>
    <message>
        <source>PENDING CHANGES</source>
        <translation>未保存的更改</translation>
    </message>
    <message>
        <source>Do you want to save your changes? Press Cancel to return to the settings page.</source>
        <translation>要保存更改吗？按“取消”返回设置页面。</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE RUNNING</source>
        <translation>固件更新进行中</translation>
    </message>
    <message>
        <source>A firmware update is being written; closing now leaves the ESC unusable until it is finished. Close anyway?</source>
        <translation>正在写入固件更新；现在关闭会使 ESC 在完成前无法使用。仍要关闭吗？</translation>
    </message>
    <message>
        <source>The profile cannot be copied: </source>
        <translation>无法复制配置文件：</translation>
    </message>
    <message>
        <source>The settings were written, but the ESC reads back other settings than were written. Check them under ESC Setup.</source>
        <translation>设置已写入，但 ESC 读回的设置与写入的不同。请在 ESC 设置中检查。</translation>
    </message>
</context>
<context>
    <name>torvik::ProfileCopyDialog</name>
    <message>
        <source>Copy Profile from File</source>
        <translation>从文件复制配置文件</translation>
    </message>
    <message>
        <source>&amp;Profile of the file:</source>
        <translation>文件中的配置文件(&amp;P):</translation>
    </message>
    <message>
        <source>&amp;Into profile of the ESC:</source>
        <translation>复制到 ESC 的配置文件(&amp;I):</translation>
    </message>
    <message>
        <source>&amp;Compare...</source>
        <translation>比较(&amp;C)...</translation>
    </message>
</context>
<context>
    <name>torvik::RowRestoreDialog</name>
    <message>
        <source>no page</source>
        <translation>无页面</translation>
    </message>
    <message>
        <source>(byte %1)</source>
        <translation>（字节 %1）</translation>
    </message>
    <message>
        <source>Profile #%1</source>
        <translation>配置文件 #%1</translation>
    </message>
    <message>
        <source>carried over; moved from %1 to %2</source>
        <translation>已沿用；从 %1 移至 %2</translation>
    </message>
    <message>
        <source>carried over</source>
        <translation>已沿用</translation>
    </message>
    <message>
        <source>not carried over: this value no longer exists; the ESC&apos;s stays</source>
        <translation>未沿用：该值已不存在；保留 ESC 的值</translation>
    </message>
    <message>
        <source>not carried over: the file&apos;s row has no value text</source>
        <translation>未沿用：文件中的该行没有数值文本</translation>
    </message>
    <message>
        <source>not carried over: no row of this name on the ESC</source>
        <translation>未沿用：ESC 上没有此名称的行</translation>
    </message>
    <message>
        <source>not carried over: several rows of this name on the ESC</source>
        <translation>未沿用：ESC 上有多个此名称的行</translation>
    </message>
    <message>
        <source>not carried over</source>
        <translation>未沿用</translation>
    </message>
    <message>
        <source>not in the file; left as it is</source>
        <translation>文件中没有；保持不变</translation>
    </message>
    <message>
        <source>From: %1</source>
        <translation>来源：%1</translation>
    </message>
    <message>
        <source>The settings do not fit this ESC byte for byte (%1). They are restored row by row: each row by its name, each value by its text.</source>
        <translation>这些设置与此 ESC 并非逐字节匹配（%1）。将逐行恢复：每行按名称，每个值按文本。</translation>
    </message>
    <message>
        <source>Row</source>
        <translation>行</translation>
    </message>
    <message>
        <source>Old value</source>
        <translation>旧值</translation>
    </message>
    <message>
        <source>New value</source>
        <translation>新值</translation>
    </message>
    <message>
        <source>What happens</source>
        <translation>处理方式</translation>
    </message>
    <message>
        <source>%1 rows carried over, %2 not carried over, %3 rows of the ESC left as they are.</source>
        <translation>沿用 %1 行，未沿用 %2 行，ESC 的 %3 行保持不变。</translation>
    </message>
    <message>
        <source>%1 rows already hold the old value (not listed).</source>
        <translation>%1 行已是旧值（未列出）。</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>恢复</translation>
    </message>
    <message>
        <source>%1: not on this ESC; its %2 rows are not carried over</source>
        <translation>%1：此 ESC 上没有；其 %2 行未沿用</translation>
    </message>
    <message>
        <source>%1: listed again in the file; this entry is not carried over</source>
        <translation>%1：在文件中重复出现；此条目未沿用</translation>
    </message>
    <message>
        <source>%1: not in the file; left as it is</source>
        <translation>%1：文件中没有；保持不变</translation>
    </message>
    <message>
        <source>(on the ESC: %1)</source>
        <translation>（ESC 上：%1）</translation>
    </message>
</context>
<context>
    <name>torvik::RunsWindow</name>
    <message>
        <source>run %1 of %2</source>
        <translation>第 %1 次运行(共 %2 次)</translation>
    </message>
    <message>
        <source>%1, %2, %3</source>
        <translation>%1,%2,%3</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>时长</translation>
    </message>
    <message>
        <source>Min. battery voltage</source>
        <translation>最低电池电压</translation>
    </message>
    <message>
        <source>Max. motor RPM</source>
        <translation>最高电机转速</translation>
    </message>
    <message>
        <source>Voltage at max. RPM</source>
        <translation>最高转速时电压</translation>
    </message>
    <message>
        <source>Max. ESC temperature</source>
        <translation>最高 ESC 温度</translation>
    </message>
    <message>
        <source>Max. motor temperature</source>
        <translation>最高电机温度</translation>
    </message>
    <message>
        <source>Max. MOSFET temperature</source>
        <translation>最高 MOSFET 温度</translation>
    </message>
    <message>
        <source>%1 (min.)</source>
        <translation>%1(最小)</translation>
    </message>
    <message>
        <source>%1 (mean)</source>
        <translation>%1(平均)</translation>
    </message>
    <message>
        <source>%1 (max.)</source>
        <translation>%1(最大)</translation>
    </message>
    <message>
        <source>Neither run was stored with the ESC&apos;s settings.</source>
        <translation>两次运行都没有随 ESC 设置一起保存。</translation>
    </message>
    <message>
        <source>Run A was stored without the ESC&apos;s settings.</source>
        <translation>运行 A 保存时没有 ESC 设置。</translation>
    </message>
    <message>
        <source>Run B was stored without the ESC&apos;s settings.</source>
        <translation>运行 B 保存时没有 ESC 设置。</translation>
    </message>
    <message>
        <source>The runs are of different models (%1, %2); their settings are not compared.</source>
        <translation>两次运行来自不同型号(%1,%2),不比较其设置。</translation>
    </message>
    <message>
        <source>Runs</source>
        <translation>运行记录</translation>
    </message>
    <message>
        <source>Runs &amp;of:</source>
        <translation>显示型号(&amp;O):</translation>
    </message>
    <message>
        <source>&amp;Export CSV...</source>
        <translation>导出 CSV(&amp;E)...</translation>
    </message>
    <message>
        <source>&amp;Delete...</source>
        <translation>删除(&amp;D)...</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>读取时间</translation>
    </message>
    <message>
        <source>ESC</source>
        <translation>ESC</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>运行</translation>
    </message>
    <message>
        <source>Min. voltage</source>
        <translation>最低电压</translation>
    </message>
    <message>
        <source>Max. RPM</source>
        <translation>最高转速</translation>
    </message>
    <message>
        <source>Max. ESC temp.</source>
        <translation>最高 ESC 温度</translation>
    </message>
    <message>
        <source>Max. motor temp.</source>
        <translation>最高电机温度</translation>
    </message>
    <message>
        <source>Max. MOSFET temp.</source>
        <translation>最高 MOSFET 温度</translation>
    </message>
    <message>
        <source>Kept runs</source>
        <translation>已保存的运行</translation>
    </message>
    <message>
        <source>&amp;Graph</source>
        <translation>图表(&amp;G)</translation>
    </message>
    <message>
        <source>Figures</source>
        <translation>数据</translation>
    </message>
    <message>
        <source>&amp;Figures</source>
        <translation>数据(&amp;F)</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>设置项</translation>
    </message>
    <message>
        <source>Run A</source>
        <translation>运行 A</translation>
    </message>
    <message>
        <source>Run B</source>
        <translation>运行 B</translation>
    </message>
    <message>
        <source>Settings that differed</source>
        <translation>不同的设置</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>设置(&amp;S)</translation>
    </message>
    <message>
        <source>All models</source>
        <translation>所有型号</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>型号</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1/%2</translation>
    </message>
    <message>
        <source>There is no data folder for runs (XDG_DATA_HOME and HOME are unset or not absolute).</source>
        <translation>没有用于运行记录的数据文件夹(XDG_DATA_HOME 和 HOME 未设置或不是绝对路径)。</translation>
    </message>
    <message>
        <source>The run library&apos;s folder is not used: %1</source>
        <translation>未使用运行库文件夹:%1</translation>
    </message>
    <message>
        <source>No runs of this model are kept; &quot;All models&quot; lists the %1 kept runs of other models.</source>
        <translation>没有保存此型号的运行记录;“所有型号”列出其他型号已保存的 %1 次运行。</translation>
    </message>
    <message>
        <source>No runs kept yet: every BlackBox read in the DataLog dialog keeps its runs here, in %1.</source>
        <translation>尚未保存任何运行记录:在 DataLog 对话框中每次读取 BlackBox 都会把运行记录保存在此处,即 %1。</translation>
    </message>
    <message>
        <source>Choose a run to draw it, or two runs (Ctrl+click) to compare them.</source>
        <translation>选择一次运行以绘制图表,或选择两次(Ctrl+单击)进行比较。</translation>
    </message>
    <message>
        <source>Choose one run, or two to compare.</source>
        <translation>请选择一次运行,或选择两次进行比较。</translation>
    </message>
    <message>
        <source>The chosen run cannot be read (see the status log).</source>
        <translation>无法读取所选运行(见状态日志)。</translation>
    </message>
    <message>
        <source>A chosen run cannot be read (see the status log).</source>
        <translation>无法读取所选的某次运行(见状态日志)。</translation>
    </message>
    <message>
        <source>raw value</source>
        <translation>原始值</translation>
    </message>
    <message>
        <source>record</source>
        <translation>记录</translation>
    </message>
    <message>
        <source>time from the run&apos;s start [s]</source>
        <translation>自运行开始的时间 [s]</translation>
    </message>
    <message>
        <source>Run A, solid blue line: %1</source>
        <translation>运行 A,蓝色实线:%1</translation>
    </message>
    <message>
        <source>Solid blue line: %1</source>
        <translation>蓝色实线:%1</translation>
    </message>
    <message>
        <source>Run B, dashed orange line: %1</source>
        <translation>运行 B,橙色虚线:%1</translation>
    </message>
    <message>
        <source>Figure</source>
        <translation>数据项</translation>
    </message>
    <message>
        <source>B - A</source>
        <translation>B - A</translation>
    </message>
    <message>
        <source>(settings not stored)</source>
        <translation>(未保存设置)</translation>
    </message>
    <message>
        <source>Place in its log</source>
        <translation>在日志中的位置</translation>
    </message>
    <message>
        <source>Profile run on</source>
        <translation>运行时的配置文件</translation>
    </message>
    <message>
        <source>The run was kept without the ESC&apos;s settings.</source>
        <translation>此运行保存时没有 ESC 设置。</translation>
    </message>
    <message>
        <source>The run ran on profile %1. Choose a second run to see which settings differed.</source>
        <translation>此运行使用配置文件 %1。再选择一次运行可查看哪些设置不同。</translation>
    </message>
    <message>
        <source>Run A ran on profile %1, run B on profile %2.</source>
        <translation>运行 A 使用配置文件 %1,运行 B 使用配置文件 %2。</translation>
    </message>
    <message>
        <source>The runs carry no attribute table: rows cannot be named.</source>
        <translation>运行记录不含属性表:无法命名各行。</translation>
    </message>
    <message>
        <source>Their settings were the same.</source>
        <translation>它们的设置相同。</translation>
    </message>
    <message>
        <source>Other bytes of the blocks differ as well (profile names, the active profile or reserved bytes).</source>
        <translation>数据块的其他字节也不同(配置文件名称、当前配置文件或保留字节)。</translation>
    </message>
    <message>
        <source>(no row differs)</source>
        <translation>(没有不同的行)</translation>
    </message>
    <message>
        <source>Between the profiles run on (%1 and %2)</source>
        <translation>运行时的配置文件之间(%1 和 %2)</translation>
    </message>
    <message>
        <source>Profile %1</source>
        <translation>配置文件 %1</translation>
    </message>
    <message>
        <source>Export Run</source>
        <translation>导出运行</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV (*.csv)</translation>
    </message>
    <message>
        <source>Delete the chosen run from the run library? The files are removed.</source>
        <translation>从运行库中删除所选运行?文件将被删除。</translation>
    </message>
    <message>
        <source>Delete the two chosen runs from the run library? The files are removed.</source>
        <translation>从运行库中删除所选的两次运行?文件将被删除。</translation>
    </message>
</context>
<context>
    <name>torvik::SessionText</name>
    <message>
        <source>Device Offline</source>
        <translation>设备离线</translation>
    </message>
    <message>
        <source>Upgrade in progress...</source>
        <translation>正在升级...</translation>
    </message>
    <message>
        <source>Demo Mode - %1</source>
        <translation>演示模式 - %1</translation>
    </message>
    <message>
        <source>Device Online Cordex V%1</source>
        <translation>设备在线 Cordex V%1</translation>
    </message>
    <message>
        <source>Device Online Skyvane %1</source>
        <translation>设备在线 Skyvane %1</translation>
    </message>
    <message>
        <source>Device Recovery Mode (%1)</source>
        <translation>设备恢复模式（%1）</translation>
    </message>
    <message>
        <source>ESC Recovery Mode (%1)</source>
        <translation>ESC 恢复模式（%1）</translation>
    </message>
    <message>
        <source>ESC Firmware Recovering...</source>
        <translation>正在恢复 ESC 固件...</translation>
    </message>
    <message>
        <source>ESC Online %1</source>
        <translation>ESC 在线 %1</translation>
    </message>
    <message>
        <source>USB Interface detected.</source>
        <translation>已检测到 USB 接口。</translation>
    </message>
    <message>
        <source>USB Interface removed.</source>
        <translation>USB 接口已移除。</translation>
    </message>
    <message>
        <source>Waiting ESC...</source>
        <translation>正在等待 ESC...</translation>
    </message>
    <message>
        <source>ESC connected.</source>
        <translation>ESC 已连接。</translation>
    </message>
    <message>
        <source>Device disconnected.</source>
        <translation>设备已断开。</translation>
    </message>
    <message>
        <source>Updating Parameters to ESC...</source>
        <translation>正在向 ESC 更新参数...</translation>
    </message>
    <message>
        <source>Fail to get Parameters!</source>
        <translation>获取参数失败！</translation>
    </message>
    <message>
        <source>Fail to get Attribute Table!</source>
        <translation>获取属性表失败！</translation>
    </message>
    <message>
        <source>Read operation Fail!</source>
        <translation>读取操作失败！</translation>
    </message>
    <message>
        <source>Fail to Update Firmware!</source>
        <translation>固件更新失败！</translation>
    </message>
    <message>
        <source>Update Parameters ERROR!!</source>
        <translation>参数更新错误！！</translation>
    </message>
    <message>
        <source>Getting Parameters... Done.</source>
        <translation>正在获取参数... 完成。</translation>
    </message>
    <message>
        <source>Getting AttribTable...</source>
        <translation>正在获取属性表...</translation>
    </message>
    <message>
        <source>Getting AttribTable... Done.</source>
        <translation>正在获取属性表... 完成。</translation>
    </message>
    <message>
        <source>Getting BlackBox Area... Done.</source>
        <translation>正在获取 BlackBox 区域... 完成。</translation>
    </message>
    <message>
        <source>Updating Firmware Completed.</source>
        <translation>固件更新完成。</translation>
    </message>
    <message>
        <source>Updating BlackBox Area Completed.</source>
        <translation>BlackBox 区域更新完成。</translation>
    </message>
    <message>
        <source>Save Parameters... Done.</source>
        <translation>正在保存参数... 完成。</translation>
    </message>
    <message>
        <source>Demo tables missing.</source>
        <translation>缺少演示数据表。</translation>
    </message>
    <message>
        <source>A firmware update is already waiting; nothing else was started.</source>
        <translation>已有固件更新在等待；未启动其他操作。</translation>
    </message>
    <message>
        <source>Firmware update cancelled; nothing was written.</source>
        <translation>固件更新已取消；未写入任何内容。</translation>
    </message>
    <message>
        <source>No firmware was written: the update was not agreed to on this connection.</source>
        <translation>未写入固件：此次连接未同意更新。</translation>
    </message>
    <message>
        <source>No firmware was written: %1.</source>
        <translation>未写入固件：%1。</translation>
    </message>
    <message>
        <source>Settings backed up to %1.</source>
        <translation>设置已备份到 %1。</translation>
    </message>
    <message>
        <source>Settings saved to %1.</source>
        <translation>设置已保存到 %1。</translation>
    </message>
    <message>
        <source>Settings backup failed: %1.</source>
        <translation>设置备份失败：%1。</translation>
    </message>
    <message>
        <source>Flash journal: %1.</source>
        <translation>刷写日志：%1。</translation>
    </message>
    <message>
        <source>The firmware write has ended; the window stays open.</source>
        <translation>固件写入已结束；窗口保持打开。</translation>
    </message>
    <message>
        <source>Closed while the firmware was written; the panel offers to finish the write when the ESC is next connected.</source>
        <translation>在写入固件时关闭；下次连接 ESC 时面板会提示完成写入。</translation>
    </message>
    <message>
        <source>The ESC is not ready for its settings; nothing was written.</source>
        <translation>ESC 尚未准备好接收设置；未写入任何内容。</translation>
    </message>
    <message>
        <source>The ESC still holds the settings saved before the firmware update.</source>
        <translation>ESC 仍保留固件更新前保存的设置。</translation>
    </message>
    <message>
        <source>The settings could not be written to the ESC.</source>
        <translation>无法将设置写入 ESC。</translation>
    </message>
    <message>
        <source>The settings were written, but could not be read back to check them.</source>
        <translation>设置已写入，但无法读回以进行检查。</translation>
    </message>
    <message>
        <source>The settings were written, but the ESC reads back other settings.</source>
        <translation>设置已写入，但 ESC 读回的是其他设置。</translation>
    </message>
    <message>
        <source>Settings written and read back: the ESC holds them.</source>
        <translation>设置已写入并读回：ESC 已保存这些设置。</translation>
    </message>
    <message>
        <source>The ESC went away before its settings were backed up; no firmware was written.</source>
        <translation>在备份设置之前 ESC 已断开；未写入固件。</translation>
    </message>
    <message>
        <source>The selected firmware file is for another ESC model; nothing was written to the ESC.</source>
        <translation>所选固件文件适用于其他 ESC 型号；未向 ESC 写入任何内容。</translation>
    </message>
    <message>
        <source>The unfinished firmware update stays in the flash journal; it is offered again when this ESC is connected.</source>
        <translation>未完成的固件更新保留在刷写日志中；连接此 ESC 时将再次提供。</translation>
    </message>
    <message>
        <source>The unfinished write of %1 is closed: another image is written now.</source>
        <translation>%1 的未完成写入已关闭：现在写入另一个映像。</translation>
    </message>
    <message>
        <source>The unfinished write of %1 was for another ESC model; the panel does not write it. torvik-cli flash --resume --force finishes it.</source>
        <translation>%1 的未完成写入适用于其他 ESC 型号；面板不会写入。torvik-cli flash --resume --force 可完成它。</translation>
    </message>
    <message>
        <source>Writing %1 again.</source>
        <translation>正在重新写入 %1。</translation>
    </message>
    <message>
        <source>The ESC went away: &quot;%1&quot; is closed unanswered.</source>
        <translation>ESC 已断开：“%1”未作答即关闭。</translation>
    </message>
</context>
<context>
    <name>torvik::SettingsCompareDialog</name>
    <message>
        <source>Profile #%1</source>
        <translation>配置文件 #%1</translation>
    </message>
    <message>
        <source>Model %1</source>
        <translation>型号 %1</translation>
    </message>
    <message>
        <source>, saved %1</source>
        <translation>,保存于 %1</translation>
    </message>
    <message>
        <source>From: %1</source>
        <translation>来源:%1</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>设置项</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>当前</translation>
    </message>
    <message>
        <source>New</source>
        <translation>新值</translation>
    </message>
    <message>
        <source>Changes</source>
        <translation>更改</translation>
    </message>
    <message>
        <source>Other bytes of the block differ as well (profile names, the active profile or reserved bytes); they are written too.</source>
        <translation>数据块的其他字节也不同(配置文件名称、当前配置文件或保留字节),它们也会被写入。</translation>
    </message>
    <message>
        <source>Write to ESC</source>
        <translation>写入 ESC</translation>
    </message>
</context>
<context>
    <name>torvik::StatusLogWindow</name>
    <message>
        <source>Status Log</source>
        <translation>状态日志</translation>
    </message>
    <message>
        <source>Status log lines</source>
        <translation>状态日志行</translation>
    </message>
    <message>
        <source>&amp;Copy All</source>
        <translation>全部复制(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Save As...</source>
        <translation>另存为(&amp;S)...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Save Status Log</source>
        <translation>保存状态日志</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>文本文件 (*.txt)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>所有文件 (*)</translation>
    </message>
    <message>
        <source>The status log could not be written to %1</source>
        <translation>无法将状态日志写入 %1</translation>
    </message>
</context>
<context>
    <name>torvik::TimeChartsView</name>
    <message>
        <source>Left and Right move the reading cursor, + and - zoom, 0 shows the whole run.</source>
        <translation>左右键移动读数光标,+ 和 - 缩放,0 显示整个运行。</translation>
    </message>
    <message>
        <source>Point at a chart to read every channel at that time; drag across it to zoom.</source>
        <translation>指向图表可读取该时刻的所有通道;在图表上拖动可放大。</translation>
    </message>
    <message>
        <source>Reset &amp;Zoom</source>
        <translation>重置缩放(&amp;Z)</translation>
    </message>
    <message>
        <source>record %1</source>
        <translation>记录 %1</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 秒</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1:%2</translation>
    </message>
    <message>
        <source>, </source>
        <translation>,</translation>
    </message>
</context>
</TS>
