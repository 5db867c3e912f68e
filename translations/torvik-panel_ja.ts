<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>torvik::BackupChoiceDialog</name>
    <message>
        <source>Backups</source>
        <translation>バックアップ</translation>
    </message>
    <message>
        <source>Restore Backup</source>
        <translation>バックアップの復元</translation>
    </message>
    <message>
        <source>&amp;Backups taken before firmware updates of this ESC model, newest first:</source>
        <translation>このESCモデルのファームウェア更新前に取ったバックアップ(新しい順)(&amp;B):</translation>
    </message>
    <message>
        <source>&amp;Compare...</source>
        <translation>比較(&amp;C)...</translation>
    </message>
</context>
<context>
    <name>torvik::BlackBoxGraph</name>
    <message>
        <source>Battery voltage</source>
        <translation>バッテリー電圧</translation>
    </message>
    <message>
        <source>Motor speed</source>
        <translation>モーター回転数</translation>
    </message>
    <message>
        <source>Temperatures</source>
        <translation>温度</translation>
    </message>
    <message>
        <source>Other channels</source>
        <translation>その他のチャンネル</translation>
    </message>
    <message>
        <source>raw value</source>
        <translation>生の値</translation>
    </message>
    <message>
        <source>status</source>
        <translation>ステータス</translation>
    </message>
    <message>
        <source>battery voltage</source>
        <translation>バッテリー電圧</translation>
    </message>
    <message>
        <source>motor speed</source>
        <translation>モーター回転数</translation>
    </message>
    <message>
        <source>ESC temperature</source>
        <translation>ESC温度</translation>
    </message>
    <message>
        <source>motor temperature</source>
        <translation>モーター温度</translation>
    </message>
    <message>
        <source>MOSFET temperature</source>
        <translation>MOSFET温度</translation>
    </message>
    <message>
        <source>type %1</source>
        <translation>タイプ %1</translation>
    </message>
    <message>
        <source>DataLog Graph</source>
        <translation>DataLog グラフ</translation>
    </message>
    <message>
        <source>The log holds no run after its last start.</source>
        <translation>ログには最後の起動以降の走行がありません。</translation>
    </message>
    <message>
        <source>record</source>
        <translation>レコード</translation>
    </message>
    <message>
        <source>time [s]</source>
        <translation>時間 [s]</translation>
    </message>
</context>
<context>
    <name>torvik::CAboutDlg</name>
    <message>
        <source>About Torvik Panel</source>
        <translation>Torvik Panel について</translation>
    </message>
    <message>
        <source>Torvik Panel, Version %1</source>
        <translation>Torvik Panel バージョン %1</translation>
    </message>
    <message>
        <source>Copyright (C) Torvik Racing</source>
        <translation>Copyright (C) Torvik Racing</translation>
    </message>
    <message>
        <source>Firmware images: stand-ins (no real firmware)</source>
        <translation>ファームウェアイメージ: 代用品 (実物ではない)</translation>
    </message>
    <message>
        <source>Firmware images: real</source>
        <translation>ファームウェアイメージ: 実物</translation>
    </message>
    <message>
        <source>Status log: Status Log window (Ctrl+L), not on disk</source>
        <translation>ステータスログ: ウィンドウのみ (Ctrl+L)、ファイルなし</translation>
    </message>
    <message>
        <source>Settings backups: %1</source>
        <translation>設定のバックアップ: %1</translation>
    </message>
    <message>
        <source>Extra trusted certificate: %1</source>
        <translation>追加で信頼する証明書: %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>To report a bug, please e-mail to </source>
        <translation>不具合の報告はメールで: </translation>
    </message>
    <message>
        <source>To ask a technical question, please visit </source>
        <translation>技術的なご質問はこちら: </translation>
    </message>
    <message>
        <source>Torvik Racing Inquiry System</source>
        <translation>Torvik Racing Inquiry System</translation>
    </message>
    <message>
        <source>For warranty and non-warranty services, please visit </source>
        <translation>保証内・保証外のサービスはこちら: </translation>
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
        <translation>データ消去</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Graph...</source>
        <translation>グラフ...</translation>
    </message>
    <message>
        <source>Export CSV...</source>
        <translation>CSV出力...</translation>
    </message>
    <message>
        <source>Runs...</source>
        <translation>走行...</translation>
    </message>
    <message>
        <source>CSV, latest run (*.csv)</source>
        <translation>CSV、最新の走行 (*.csv)</translation>
    </message>
    <message>
        <source>CSV, all runs (*.csv)</source>
        <translation>CSV、すべての走行 (*.csv)</translation>
    </message>
    <message>
        <source>DataLog Summary</source>
        <translation>DataLog 概要</translation>
    </message>
    <message>
        <source>Export DataLog</source>
        <translation>DataLog のエクスポート</translation>
    </message>
    <message>
        <source>Cannot write %1</source>
        <translation>%1 を書き込めません</translation>
    </message>
</context>
<context>
    <name>torvik::CFirmwareUpdDialog</name>
    <message>
        <source>Update by local file...</source>
        <translation>ローカルファイルで更新...</translation>
    </message>
    <message>
        <source>The auto firmware update is not available. 

The Torvik Panel needs the internet connection to connect to Torvik Firmware Database. 

Please select &quot;Update by local file&quot; to update firmware.</source>
        <translation>ファームウェアの自動更新は利用できません。

Torvik ファームウェアデータベースへの接続にはインターネット接続が必要です。

ファームウェアを更新するには「ローカルファイルで更新」を選んでください。</translation>
    </message>
    <message>
        <source>Checking the firmware database...</source>
        <translation>ファームウェアデータベースを確認しています...</translation>
    </message>
    <message>
        <source>
Please select a file.</source>
        <translation>
ファイルを選択してください。</translation>
    </message>
    <message>
        <source>You have selected a mismatched firmware. 

Please select a matching firmware file or contact Torvik Racing for assistance.</source>
        <translation>選択したファームウェアは適合しません。

適合するファームウェアファイルを選ぶか、Torvik Racing にお問い合わせください。</translation>
    </message>
    <message>
        <source>UPDATE NOTICE</source>
        <translation>更新のお知らせ</translation>
    </message>
    <message>
        <source>WARNING:
Flashing the firmware in your Torvik ESC will reset all settings to default and require recalibration.</source>
        <translation>警告:
Torvik ESC のファームウェアを書き込むと、すべての設定が初期値に戻り、再キャリブレーションが必要になります。</translation>
    </message>
    <message>
        <source>Firmware Update</source>
        <translation>ファームウェア更新</translation>
    </message>
    <message>
        <source>Firmware Infomation</source>
        <translation>ファームウェア情報</translation>
    </message>
    <message>
        <source>Firmware to write</source>
        <translation>書き込むファームウェア</translation>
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
        <translation>%1 バージョン %2</translation>
    </message>
    <message>
        <source>
Local file selected: Version: %1</source>
        <translation>
ローカルファイルを選択しました: バージョン: %1</translation>
    </message>
</context>
<context>
    <name>torvik::CTorvikPanelDlg</name>
    <message>
        <source>Open</source>
        <translation>開く</translation>
    </message>
    <message>
        <source>Torvik Racing Upgrade Files (*.fwu)</source>
        <translation>Torvik Racing アップグレードファイル (*.fwu)</translation>
    </message>
    <message>
        <source>SETTINGS NOT SAVED</source>
        <translation>設定は保存されていません</translation>
    </message>
    <message>
        <source>The settings were not saved: %1

Your changes are kept; save them again when the ESC is ready.</source>
        <translation>設定は保存されませんでした: %1

変更は保持されています。ESC の準備ができたら再度保存してください。</translation>
    </message>
    <message>
        <source>Your ESC needs an update to enable all features within the Torvik Panel software.

Click OK to install the update or click Cancel to exit without installing the update.


WARNING:
Flashing the firmware in your Torvik ESC will reset all settings to default and require recalibration.</source>
        <translation>Torvik Panel ソフトウェアのすべての機能を有効にするには、ESC の更新が必要です。

更新をインストールするには OK を、インストールせずに終了するにはキャンセルをクリックしてください。


警告:
Torvik ESC のファームウェアを書き込むと、すべての設定が初期値に戻り、再キャリブレーションが必要になります。</translation>
    </message>
    <message>
        <source>Congratulations!

Your Torvik ESC is ready for use with the new Torvik Panel Software.

Please note that you need to update your Cordex firmware to version V2.1 in order to connect Cordex properly with the Torvik ESC.

You can use this Torvik Panel Software to perform the Cordex firmware update.</source>
        <translation>おめでとうございます!

Torvik ESC は新しい Torvik Panel ソフトウェアで使用できるようになりました。

Cordex を Torvik ESC と正しく接続するには、Cordex のファームウェアをバージョン V2.1 に更新する必要があります。

この Torvik Panel ソフトウェアで Cordex のファームウェアを更新できます。</translation>
    </message>
    <message>
        <source>The ESC&apos;s settings could not be backed up before the firmware update (%1).

Flashing the firmware resets all settings to default. Flash anyway?</source>
        <translation>ファームウェア更新の前に ESC の設定をバックアップできませんでした (%1)。

ファームウェアを書き込むと、すべての設定が初期値に戻ります。それでも書き込みますか?</translation>
    </message>
    <message>
        <source>%1

The ESC does not run the firmware that was written. Keep the ESC connected and powered, and write the firmware again with Firmware Update. If the ESC does not start, connect it in recovery mode and write it again.

The settings backup taken before the update stays in the backup folder (Settings &gt; Restore Backup).</source>
        <translation>%1

ESC は書き込まれたファームウェアを実行していません。ESC を接続して電源を入れたまま、ファームウェア更新でもう一度書き込んでください。ESC が起動しない場合は、リカバリーモードで接続して再度書き込んでください。

更新前に取った設定のバックアップはバックアップフォルダーに残っています (設定 &gt; バックアップの復元)。</translation>
    </message>
    <message>
        <source>%1

The ESC may not work until it has the whole image. Write the same image again now?

Keep the ESC connected and powered until the write is done. The settings backup taken before that update is offered for restore afterwards. If you answer No, the panel offers it again the next time this ESC is connected.</source>
        <translation>%1

イメージ全体が書き込まれるまで ESC は動作しない可能性があります。同じイメージを今もう一度書き込みますか?

書き込みが終わるまで ESC を接続して電源を入れたままにしてください。その更新の前に取った設定のバックアップは、後で復元を提案します。「いいえ」と答えた場合は、次にこの ESC を接続したときに再度提案します。</translation>
    </message>
    <message>
        <source>UPDATE NOTICE</source>
        <translation>更新のお知らせ</translation>
    </message>
    <message>
        <source>UPDATE COMPLETED</source>
        <translation>更新完了</translation>
    </message>
    <message>
        <source>SETTINGS BACKUP</source>
        <translation>設定のバックアップ</translation>
    </message>
    <message>
        <source>FIRMWARE CHECK FAILED</source>
        <translation>ファームウェアの確認に失敗</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE NOT FINISHED</source>
        <translation>ファームウェア更新が未完了</translation>
    </message>
    <message>
        <source>&amp;Runs</source>
        <translation>走行(&amp;R)</translation>
    </message>
    <message>
        <source>Save Settings to File</source>
        <translation>設定をファイルに保存</translation>
    </message>
    <message>
        <source>Load Settings from File</source>
        <translation>ファイルから設定を読み込む</translation>
    </message>
    <message>
        <source>Restore Backup</source>
        <translation>バックアップの復元</translation>
    </message>
    <message>
        <source>Copy Profile from File</source>
        <translation>ファイルからプロファイルをコピー</translation>
    </message>
    <message>
        <source>Restore Settings</source>
        <translation>設定の復元</translation>
    </message>
    <message>
        <source>Restore the settings saved before the firmware update?</source>
        <translation>ファームウェア更新の前に保存した設定を復元しますか?</translation>
    </message>
    <message>
        <source>The ESC&apos;s settings could not be read; nothing was written to the ESC.</source>
        <translation>ESC の設定を読み取れませんでした。ESC には何も書き込まれていません。</translation>
    </message>
    <message>
        <source>&amp;Save Settings to File...</source>
        <translation>設定をファイルに保存(&amp;S)...</translation>
    </message>
    <message>
        <source>&amp;Load Settings from File...</source>
        <translation>ファイルから設定を読み込む(&amp;L)...</translation>
    </message>
    <message>
        <source>&amp;Restore Backup...</source>
        <translation>バックアップの復元(&amp;R)...</translation>
    </message>
    <message>
        <source>&amp;Copy Profile from File...</source>
        <translation>ファイルからプロファイルをコピー(&amp;C)...</translation>
    </message>
    <message>
        <source>The ESC&apos;s settings could not be read; no file was saved.</source>
        <translation>ESC の設定を読み取れませんでした。ファイルは保存されていません。</translation>
    </message>
    <message>
        <source>Torvik Settings (*.tvsettings)</source>
        <translation>Torvik 設定 (*.tvsettings)</translation>
    </message>
    <message>
        <source>The settings were not saved: %1</source>
        <translation>設定は保存されませんでした: %1</translation>
    </message>
    <message>
        <source>There are no backups of this ESC model in %1.</source>
        <translation>%1 にこの ESC モデルのバックアップはありません。</translation>
    </message>
    <message>
        <source>There are no backups of this ESC model: no folder for backups is known.</source>
        <translation>この ESC モデルのバックアップはありません: バックアップ用のフォルダーが不明です。</translation>
    </message>
    <message>
        <source>These settings do not fit the connected ESC: </source>
        <translation>これらの設定は接続中の ESC に合いません: </translation>
    </message>
    <message>
        <source>Write these settings to the ESC?</source>
        <translation>これらの設定を ESC に書き込みますか?</translation>
    </message>
    <message>
        <source>This file does not fit the connected ESC: </source>
        <translation>このファイルは接続中の ESC に合いません: </translation>
    </message>
    <message>
        <source>Copy %1 of the file into %2 of the ESC?</source>
        <translation>ファイルの %1 を ESC の %2 にコピーしますか?</translation>
    </message>
    <message>
        <source>The ESC already holds these settings; nothing was written.</source>
        <translation>ESC にはすでにこの設定があります。何も書き込まれていません。</translation>
    </message>
    <message>
        <source>The settings saved before the firmware update cannot be restored: %1.

The backup is kept in
%2</source>
        <translation>ファームウェア更新の前に保存した設定は復元できません: %1。

バックアップの保存先:
%2</translation>
    </message>
    <message>
        <source>S&amp;tatus Log</source>
        <translation>ログ(&amp;T)</translation>
    </message>
    <message>
        <source>Busy</source>
        <translation>処理中</translation>
    </message>
    <message>
        <source>Connection Status</source>
        <translation>接続状態</translation>
    </message>
    <message>
        <source>Firmware Update</source>
        <translation>ファームウェア更新</translation>
    </message>
    <message>
        <source>ESC Setup</source>
        <translation>ESC 設定</translation>
    </message>
    <message>
        <source>Select Profile</source>
        <translation>プロファイル選択</translation>
    </message>
    <message>
        <source>Reset Profile</source>
        <translation>リセット</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>終了</translation>
    </message>
    <message>
        <source>File...</source>
        <translation>ファイル...</translation>
    </message>
    <message>
        <source>&amp;Demo Mode</source>
        <translation>デモ(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Firmware Update</source>
        <translation>ファームウェア更新(&amp;F)</translation>
    </message>
    <message>
        <source>Data&amp;Log</source>
        <translation>DataLog(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>設定(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>オフライン</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>接続済み</translation>
    </message>
    <message>
        <source> - stand-in firmware allowed (testing)</source>
        <translation> - 代替ファームウェアを許可 (テスト)</translation>
    </message>
    <message>
        <source>PENDING CHANGES</source>
        <translation>未保存の変更</translation>
    </message>
    <message>
        <source>Do you want to save your changes? Press Cancel to return to the settings page.</source>
        <translation>変更を保存しますか? 設定ページに戻るにはキャンセルを押してください。</translation>
    </message>
    <message>
        <source>FIRMWARE UPDATE RUNNING</source>
        <translation>ファームウェア更新中</translation>
    </message>
    <message>
        <source>A firmware update is being written; closing now leaves the ESC unusable until it is finished. Close anyway?</source>
        <translation>ファームウェア更新を書き込み中です。今閉じると、完了するまで ESC は使用できません。それでも閉じますか?</translation>
    </message>
    <message>
        <source>The profile cannot be copied: </source>
        <translation>プロファイルをコピーできません: </translation>
    </message>
    <message>
        <source>The settings were written, but the ESC reads back other settings than were written. Check them under ESC Setup.</source>
        <translation>設定は書き込まれましたが、ESC から読み戻した設定が書き込んだものと異なります。ESC 設定で確認してください。</translation>
    </message>
</context>
<context>
    <name>torvik::ProfileCopyDialog</name>
    <message>
        <source>Copy Profile from File</source>
        <translation>ファイルからプロファイルをコピー</translation>
    </message>
    <message>
        <source>&amp;Profile of the file:</source>
        <translation>ファイルのプロファイル(&amp;P):</translation>
    </message>
    <message>
        <source>&amp;Into profile of the ESC:</source>
        <translation>ESCのコピー先プロファイル(&amp;I):</translation>
    </message>
    <message>
        <source>&amp;Compare...</source>
        <translation>比較(&amp;C)...</translation>
    </message>
</context>
<context>
    <name>torvik::RowRestoreDialog</name>
    <message>
        <source>no page</source>
        <translation>ページなし</translation>
    </message>
    <message>
        <source>(byte %1)</source>
        <translation>(バイト %1)</translation>
    </message>
    <message>
        <source>Profile #%1</source>
        <translation>プロファイル #%1</translation>
    </message>
    <message>
        <source>carried over; moved from %1 to %2</source>
        <translation>引き継ぎ済み (%1 から %2 へ移動)</translation>
    </message>
    <message>
        <source>carried over</source>
        <translation>引き継ぎ済み</translation>
    </message>
    <message>
        <source>not carried over: this value no longer exists; the ESC&apos;s stays</source>
        <translation>引き継ぎなし: この値はもう存在しません。ESC の値のままです</translation>
    </message>
    <message>
        <source>not carried over: the file&apos;s row has no value text</source>
        <translation>引き継ぎなし: ファイルの行に値のテキストがありません</translation>
    </message>
    <message>
        <source>not carried over: no row of this name on the ESC</source>
        <translation>引き継ぎなし: ESC にこの名前の行がありません</translation>
    </message>
    <message>
        <source>not carried over: several rows of this name on the ESC</source>
        <translation>引き継ぎなし: ESC にこの名前の行が複数あります</translation>
    </message>
    <message>
        <source>not carried over</source>
        <translation>引き継ぎなし</translation>
    </message>
    <message>
        <source>not in the file; left as it is</source>
        <translation>ファイルにありません。そのままです</translation>
    </message>
    <message>
        <source>From: %1</source>
        <translation>元: %1</translation>
    </message>
    <message>
        <source>The settings do not fit this ESC byte for byte (%1). They are restored row by row: each row by its name, each value by its text.</source>
        <translation>設定はこの ESC とバイト単位で一致しません (%1)。行ごとに復元します: 各行は名前で、各値はテキストで対応付けます。</translation>
    </message>
    <message>
        <source>Row</source>
        <translation>行</translation>
    </message>
    <message>
        <source>Old value</source>
        <translation>旧い値</translation>
    </message>
    <message>
        <source>New value</source>
        <translation>新しい値</translation>
    </message>
    <message>
        <source>What happens</source>
        <translation>処理内容</translation>
    </message>
    <message>
        <source>%1 rows carried over, %2 not carried over, %3 rows of the ESC left as they are.</source>
        <translation>%1 行を引き継ぎ、%2 行は引き継がず、ESC の %3 行はそのままです。</translation>
    </message>
    <message>
        <source>%1 rows already hold the old value (not listed).</source>
        <translation>%1 行はすでに旧い値です (一覧にはありません)。</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>復元</translation>
    </message>
    <message>
        <source>%1: not on this ESC; its %2 rows are not carried over</source>
        <translation>%1: この ESC にありません。その %2 行は引き継ぎません</translation>
    </message>
    <message>
        <source>%1: listed again in the file; this entry is not carried over</source>
        <translation>%1: ファイルに重複しています。この項目は引き継ぎません</translation>
    </message>
    <message>
        <source>%1: not in the file; left as it is</source>
        <translation>%1: ファイルにありません。そのままです</translation>
    </message>
    <message>
        <source>(on the ESC: %1)</source>
        <translation>(ESC 上: %1)</translation>
    </message>
</context>
<context>
    <name>torvik::RunsWindow</name>
    <message>
        <source>run %1 of %2</source>
        <translation>走行 %1/%2</translation>
    </message>
    <message>
        <source>%1, %2, %3</source>
        <translation>%1、%2、%3</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>時間</translation>
    </message>
    <message>
        <source>Min. battery voltage</source>
        <translation>最低バッテリー電圧</translation>
    </message>
    <message>
        <source>Max. motor RPM</source>
        <translation>最高モーター回転数</translation>
    </message>
    <message>
        <source>Voltage at max. RPM</source>
        <translation>最高回転数時の電圧</translation>
    </message>
    <message>
        <source>Max. ESC temperature</source>
        <translation>最高ESC温度</translation>
    </message>
    <message>
        <source>Max. motor temperature</source>
        <translation>最高モーター温度</translation>
    </message>
    <message>
        <source>Max. MOSFET temperature</source>
        <translation>最高MOSFET温度</translation>
    </message>
    <message>
        <source>%1 (min.)</source>
        <translation>%1 (最小)</translation>
    </message>
    <message>
        <source>%1 (mean)</source>
        <translation>%1 (平均)</translation>
    </message>
    <message>
        <source>%1 (max.)</source>
        <translation>%1 (最大)</translation>
    </message>
    <message>
        <source>Neither run was stored with the ESC&apos;s settings.</source>
        <translation>どちらの走行もESCの設定と一緒に保存されていません。</translation>
    </message>
    <message>
        <source>Run A was stored without the ESC&apos;s settings.</source>
        <translation>走行 A はESCの設定なしで保存されています。</translation>
    </message>
    <message>
        <source>Run B was stored without the ESC&apos;s settings.</source>
        <translation>走行 B はESCの設定なしで保存されています。</translation>
    </message>
    <message>
        <source>The runs are of different models (%1, %2); their settings are not compared.</source>
        <translation>走行のモデルが異なります(%1、%2)。設定は比較しません。</translation>
    </message>
    <message>
        <source>Runs</source>
        <translation>走行</translation>
    </message>
    <message>
        <source>Runs &amp;of:</source>
        <translation>表示するモデル(&amp;O):</translation>
    </message>
    <message>
        <source>&amp;Export CSV...</source>
        <translation>CSV出力(&amp;E)...</translation>
    </message>
    <message>
        <source>&amp;Delete...</source>
        <translation>削除(&amp;D)...</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>読み出し</translation>
    </message>
    <message>
        <source>ESC</source>
        <translation>ESC</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>走行</translation>
    </message>
    <message>
        <source>Min. voltage</source>
        <translation>最低電圧</translation>
    </message>
    <message>
        <source>Max. RPM</source>
        <translation>最高回転数</translation>
    </message>
    <message>
        <source>Max. ESC temp.</source>
        <translation>最高ESC温度</translation>
    </message>
    <message>
        <source>Max. motor temp.</source>
        <translation>最高モーター温度</translation>
    </message>
    <message>
        <source>Max. MOSFET temp.</source>
        <translation>最高MOSFET温度</translation>
    </message>
    <message>
        <source>Kept runs</source>
        <translation>保存された走行</translation>
    </message>
    <message>
        <source>&amp;Graph</source>
        <translation>グラフ(&amp;G)</translation>
    </message>
    <message>
        <source>Figures</source>
        <translation>数値</translation>
    </message>
    <message>
        <source>&amp;Figures</source>
        <translation>数値(&amp;F)</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>設定項目</translation>
    </message>
    <message>
        <source>Run A</source>
        <translation>走行 A</translation>
    </message>
    <message>
        <source>Run B</source>
        <translation>走行 B</translation>
    </message>
    <message>
        <source>Settings that differed</source>
        <translation>異なっていた設定</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>設定(&amp;S)</translation>
    </message>
    <message>
        <source>All models</source>
        <translation>すべてのモデル</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>モデル</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1/%2</translation>
    </message>
    <message>
        <source>There is no data folder for runs (XDG_DATA_HOME and HOME are unset or not absolute).</source>
        <translation>走行用のデータフォルダーがありません(XDG_DATA_HOME と HOME が未設定か絶対パスではありません)。</translation>
    </message>
    <message>
        <source>The run library&apos;s folder is not used: %1</source>
        <translation>走行ライブラリのフォルダーは使用されません: %1</translation>
    </message>
    <message>
        <source>No runs of this model are kept; &quot;All models&quot; lists the %1 kept runs of other models.</source>
        <translation>このモデルの走行は保存されていません。「すべてのモデル」に他のモデルの走行 %1 件が表示されます。</translation>
    </message>
    <message>
        <source>No runs kept yet: every BlackBox read in the DataLog dialog keeps its runs here, in %1.</source>
        <translation>まだ走行は保存されていません。DataLog ダイアログでBlackBoxを読み出すたびに、その走行がここ(%1)に保存されます。</translation>
    </message>
    <message>
        <source>Choose a run to draw it, or two runs (Ctrl+click) to compare them.</source>
        <translation>走行を1つ選ぶとグラフを表示し、2つ選ぶ(Ctrl+クリック)と比較します。</translation>
    </message>
    <message>
        <source>Choose one run, or two to compare.</source>
        <translation>走行を1つ、または比較する2つを選んでください。</translation>
    </message>
    <message>
        <source>The chosen run cannot be read (see the status log).</source>
        <translation>選択した走行を読み込めません(ステータスログを参照)。</translation>
    </message>
    <message>
        <source>A chosen run cannot be read (see the status log).</source>
        <translation>選択した走行の一方を読み込めません(ステータスログを参照)。</translation>
    </message>
    <message>
        <source>raw value</source>
        <translation>生の値</translation>
    </message>
    <message>
        <source>record</source>
        <translation>レコード</translation>
    </message>
    <message>
        <source>time from the run&apos;s start [s]</source>
        <translation>走行開始からの時間 [s]</translation>
    </message>
    <message>
        <source>Run A, solid blue line: %1</source>
        <translation>走行 A(青の実線): %1</translation>
    </message>
    <message>
        <source>Solid blue line: %1</source>
        <translation>青の実線: %1</translation>
    </message>
    <message>
        <source>Run B, dashed orange line: %1</source>
        <translation>走行 B(オレンジの破線): %1</translation>
    </message>
    <message>
        <source>Figure</source>
        <translation>項目</translation>
    </message>
    <message>
        <source>B - A</source>
        <translation>B - A</translation>
    </message>
    <message>
        <source>(settings not stored)</source>
        <translation>(設定は保存されていません)</translation>
    </message>
    <message>
        <source>Place in its log</source>
        <translation>ログ内の位置</translation>
    </message>
    <message>
        <source>Profile run on</source>
        <translation>使用したプロファイル</translation>
    </message>
    <message>
        <source>The run was kept without the ESC&apos;s settings.</source>
        <translation>この走行はESCの設定なしで保存されています。</translation>
    </message>
    <message>
        <source>The run ran on profile %1. Choose a second run to see which settings differed.</source>
        <translation>この走行はプロファイル %1 を使用しました。2つ目の走行を選ぶと、異なる設定が表示されます。</translation>
    </message>
    <message>
        <source>Run A ran on profile %1, run B on profile %2.</source>
        <translation>走行 A はプロファイル %1、走行 B はプロファイル %2 を使用しました。</translation>
    </message>
    <message>
        <source>The runs carry no attribute table: rows cannot be named.</source>
        <translation>走行に属性テーブルがないため、行に名前を付けられません。</translation>
    </message>
    <message>
        <source>Their settings were the same.</source>
        <translation>設定は同じでした。</translation>
    </message>
    <message>
        <source>Other bytes of the blocks differ as well (profile names, the active profile or reserved bytes).</source>
        <translation>ブロックの他のバイト(プロファイル名、有効なプロファイル、予約バイト)も異なります。</translation>
    </message>
    <message>
        <source>(no row differs)</source>
        <translation>(異なる行はありません)</translation>
    </message>
    <message>
        <source>Between the profiles run on (%1 and %2)</source>
        <translation>使用したプロファイル間(%1 と %2)</translation>
    </message>
    <message>
        <source>Profile %1</source>
        <translation>プロファイル %1</translation>
    </message>
    <message>
        <source>Export Run</source>
        <translation>走行のエクスポート</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV (*.csv)</translation>
    </message>
    <message>
        <source>Delete the chosen run from the run library? The files are removed.</source>
        <translation>選択した走行を走行ライブラリから削除しますか?ファイルは削除されます。</translation>
    </message>
    <message>
        <source>Delete the two chosen runs from the run library? The files are removed.</source>
        <translation>選択した2つの走行を走行ライブラリから削除しますか?ファイルは削除されます。</translation>
    </message>
</context>
<context>
    <name>torvik::SessionText</name>
    <message>
        <source>Device Offline</source>
        <translation>デバイス オフライン</translation>
    </message>
    <message>
        <source>Upgrade in progress...</source>
        <translation>アップグレード中...</translation>
    </message>
    <message>
        <source>Demo Mode - %1</source>
        <translation>デモモード - %1</translation>
    </message>
    <message>
        <source>Device Online Cordex V%1</source>
        <translation>デバイス オンライン Cordex V%1</translation>
    </message>
    <message>
        <source>Device Online Skyvane %1</source>
        <translation>デバイス オンライン Skyvane %1</translation>
    </message>
    <message>
        <source>Device Recovery Mode (%1)</source>
        <translation>デバイス リカバリーモード (%1)</translation>
    </message>
    <message>
        <source>ESC Recovery Mode (%1)</source>
        <translation>ESC リカバリーモード (%1)</translation>
    </message>
    <message>
        <source>ESC Firmware Recovering...</source>
        <translation>ESC ファームウェア復旧中...</translation>
    </message>
    <message>
        <source>ESC Online %1</source>
        <translation>ESC オンライン %1</translation>
    </message>
    <message>
        <source>USB Interface detected.</source>
        <translation>USB インターフェースを検出しました。</translation>
    </message>
    <message>
        <source>USB Interface removed.</source>
        <translation>USB インターフェースが取り外されました。</translation>
    </message>
    <message>
        <source>Waiting ESC...</source>
        <translation>ESC を待っています...</translation>
    </message>
    <message>
        <source>ESC connected.</source>
        <translation>ESC が接続されました。</translation>
    </message>
    <message>
        <source>Device disconnected.</source>
        <translation>デバイスが切断されました。</translation>
    </message>
    <message>
        <source>Updating Parameters to ESC...</source>
        <translation>ESC のパラメーターを更新中...</translation>
    </message>
    <message>
        <source>Fail to get Parameters!</source>
        <translation>パラメーターを取得できませんでした!</translation>
    </message>
    <message>
        <source>Fail to get Attribute Table!</source>
        <translation>属性テーブルを取得できませんでした!</translation>
    </message>
    <message>
        <source>Read operation Fail!</source>
        <translation>読み取りに失敗しました!</translation>
    </message>
    <message>
        <source>Fail to Update Firmware!</source>
        <translation>ファームウェアの更新に失敗しました!</translation>
    </message>
    <message>
        <source>Update Parameters ERROR!!</source>
        <translation>パラメーター更新エラー!!</translation>
    </message>
    <message>
        <source>Getting Parameters... Done.</source>
        <translation>パラメーターを取得中... 完了。</translation>
    </message>
    <message>
        <source>Getting AttribTable...</source>
        <translation>属性テーブルを取得中...</translation>
    </message>
    <message>
        <source>Getting AttribTable... Done.</source>
        <translation>属性テーブルを取得中... 完了。</translation>
    </message>
    <message>
        <source>Getting BlackBox Area... Done.</source>
        <translation>BlackBox 領域を取得中... 完了。</translation>
    </message>
    <message>
        <source>Updating Firmware Completed.</source>
        <translation>ファームウェアの更新が完了しました。</translation>
    </message>
    <message>
        <source>Updating BlackBox Area Completed.</source>
        <translation>BlackBox 領域の更新が完了しました。</translation>
    </message>
    <message>
        <source>Save Parameters... Done.</source>
        <translation>パラメーターを保存中... 完了。</translation>
    </message>
    <message>
        <source>Demo tables missing.</source>
        <translation>デモ用テーブルがありません。</translation>
    </message>
    <message>
        <source>A firmware update is already waiting; nothing else was started.</source>
        <translation>ファームウェア更新がすでに待機中です。他には何も開始していません。</translation>
    </message>
    <message>
        <source>Firmware update cancelled; nothing was written.</source>
        <translation>ファームウェア更新を取り消しました。何も書き込まれていません。</translation>
    </message>
    <message>
        <source>No firmware was written: the update was not agreed to on this connection.</source>
        <translation>ファームウェアは書き込まれていません: この接続では更新が承認されていません。</translation>
    </message>
    <message>
        <source>No firmware was written: %1.</source>
        <translation>ファームウェアは書き込まれていません: %1。</translation>
    </message>
    <message>
        <source>Settings backed up to %1.</source>
        <translation>設定を %1 にバックアップしました。</translation>
    </message>
    <message>
        <source>Settings saved to %1.</source>
        <translation>設定を %1 に保存しました。</translation>
    </message>
    <message>
        <source>Settings backup failed: %1.</source>
        <translation>設定のバックアップに失敗しました: %1。</translation>
    </message>
    <message>
        <source>Flash journal: %1.</source>
        <translation>書き込みジャーナル: %1。</translation>
    </message>
    <message>
        <source>The firmware write has ended; the window stays open.</source>
        <translation>ファームウェアの書き込みが終了しました。ウィンドウは開いたままです。</translation>
    </message>
    <message>
        <source>Closed while the firmware was written; the panel offers to finish the write when the ESC is next connected.</source>
        <translation>ファームウェアの書き込み中に閉じられました。次に ESC を接続したときに書き込みの完了を提案します。</translation>
    </message>
    <message>
        <source>The ESC is not ready for its settings; nothing was written.</source>
        <translation>ESC は設定を受け付ける準備ができていません。何も書き込まれていません。</translation>
    </message>
    <message>
        <source>The ESC still holds the settings saved before the firmware update.</source>
        <translation>ESC にはファームウェア更新前に保存した設定がまだ残っています。</translation>
    </message>
    <message>
        <source>The settings could not be written to the ESC.</source>
        <translation>設定を ESC に書き込めませんでした。</translation>
    </message>
    <message>
        <source>The settings were written, but could not be read back to check them.</source>
        <translation>設定は書き込まれましたが、確認のための読み戻しができませんでした。</translation>
    </message>
    <message>
        <source>The settings were written, but the ESC reads back other settings.</source>
        <translation>設定は書き込まれましたが、ESC から異なる設定が読み戻されました。</translation>
    </message>
    <message>
        <source>Settings written and read back: the ESC holds them.</source>
        <translation>設定を書き込み、読み戻しました: ESC に保存されています。</translation>
    </message>
    <message>
        <source>The ESC went away before its settings were backed up; no firmware was written.</source>
        <translation>設定のバックアップ前に ESC が切断されました。ファームウェアは書き込まれていません。</translation>
    </message>
    <message>
        <source>The selected firmware file is for another ESC model; nothing was written to the ESC.</source>
        <translation>選択したファームウェアファイルは別の ESC モデル用です。ESC には何も書き込まれていません。</translation>
    </message>
    <message>
        <source>The unfinished firmware update stays in the flash journal; it is offered again when this ESC is connected.</source>
        <translation>未完了のファームウェア更新は書き込みジャーナルに残ります。この ESC を接続すると再度提案されます。</translation>
    </message>
    <message>
        <source>The unfinished write of %1 is closed: another image is written now.</source>
        <translation>%1 の未完了の書き込みを終了しました: 別のイメージを書き込みます。</translation>
    </message>
    <message>
        <source>The unfinished write of %1 was for another ESC model; the panel does not write it. torvik-cli flash --resume --force finishes it.</source>
        <translation>%1 の未完了の書き込みは別の ESC モデル用でした。パネルは書き込みません。torvik-cli flash --resume --force で完了できます。</translation>
    </message>
    <message>
        <source>Writing %1 again.</source>
        <translation>%1 を再度書き込みます。</translation>
    </message>
    <message>
        <source>The ESC went away: &quot;%1&quot; is closed unanswered.</source>
        <translation>ESC が切断されました: 「%1」は応答なしで閉じられます。</translation>
    </message>
</context>
<context>
    <name>torvik::SettingsCompareDialog</name>
    <message>
        <source>Profile #%1</source>
        <translation>プロファイル #%1</translation>
    </message>
    <message>
        <source>Model %1</source>
        <translation>モデル %1</translation>
    </message>
    <message>
        <source>, saved %1</source>
        <translation>、保存日時 %1</translation>
    </message>
    <message>
        <source>From: %1</source>
        <translation>読み込み元: %1</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>設定項目</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>現在</translation>
    </message>
    <message>
        <source>New</source>
        <translation>新しい値</translation>
    </message>
    <message>
        <source>Changes</source>
        <translation>変更点</translation>
    </message>
    <message>
        <source>Other bytes of the block differ as well (profile names, the active profile or reserved bytes); they are written too.</source>
        <translation>ブロックの他のバイト(プロファイル名、有効なプロファイル、予約バイト)も異なり、これらも書き込まれます。</translation>
    </message>
    <message>
        <source>Write to ESC</source>
        <translation>ESCに書き込む</translation>
    </message>
</context>
<context>
    <name>torvik::StatusLogWindow</name>
    <message>
        <source>Status Log</source>
        <translation>ステータスログ</translation>
    </message>
    <message>
        <source>Status log lines</source>
        <translation>ステータスログの行</translation>
    </message>
    <message>
        <source>&amp;Copy All</source>
        <translation>すべてコピー(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Save As...</source>
        <translation>名前を付けて保存(&amp;S)...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Save Status Log</source>
        <translation>ステータスログの保存</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>テキストファイル (*.txt)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>すべてのファイル (*)</translation>
    </message>
    <message>
        <source>The status log could not be written to %1</source>
        <translation>ステータスログを %1 に書き込めませんでした</translation>
    </message>
</context>
<context>
    <name>torvik::TimeChartsView</name>
    <message>
        <source>Left and Right move the reading cursor, + and - zoom, 0 shows the whole run.</source>
        <translation>左右キーで読み取りカーソルを移動、+ と - で拡大縮小、0 で走行全体を表示します。</translation>
    </message>
    <message>
        <source>Point at a chart to read every channel at that time; drag across it to zoom.</source>
        <translation>グラフを指すとその時点の全チャンネルを読み取れます。ドラッグすると拡大します。</translation>
    </message>
    <message>
        <source>Reset &amp;Zoom</source>
        <translation>ズームを戻す(&amp;Z)</translation>
    </message>
    <message>
        <source>record %1</source>
        <translation>レコード %1</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 秒</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>, </source>
        <translation>、</translation>
    </message>
</context>
</TS>
