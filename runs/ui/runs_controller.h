#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "link/device_identity.h"
#include "runs/model/run_file.h"

class QWidget;

namespace torvik {

class CDataLogDialog;
class Prompter;
class RunsWindow;

// What the panel knows of its connection when a BlackBox is read or the Runs window opens.
struct RunsConnection {
    std::optional<DeviceIdentity> identity;  // the identified ESC; none offline
    std::string modelName;                   // as the panel names it, UTF-8
    // The ESC's settings when the panel already holds them for this connection.
    std::optional<runs::RunSettings> settings;
    // The model the demo mode shows, when it runs.
    std::optional<uint8_t> demoModel;
};

// Joins the DataLog dialog to the run library: every log the dialog summarises is kept with
// what the connection source says of the ESC (a status log line says what was kept), and
// Runs... opens the Runs window on the connected ESC's model (or the demo model's).
class RunsController final : public QObject {
    Q_OBJECT
  public:
    using ConnectionSource = std::function<RunsConnection()>;
    using StatusLog = std::function<void(const QString&)>;

    // The Runs window becomes a window of `windowParent`. Without a folder (no data folder)
    // nothing is kept and the window says so.
    RunsController(CDataLogDialog& dialog, Prompter& prompter, ConnectionSource connection,
                   StatusLog statusLog, QWidget* windowParent,
                   std::optional<std::filesystem::path> folder);
    ~RunsController() override;

    // Keeps the runs of a log read from the connected ESC.
    void keepRuns(std::span<const uint8_t> head, std::span<const uint8_t> data, uint16_t length);
    // Opens (first creating) the Runs window, or brings it to the front, on the current model.
    void openRunsWindow();
    // Null until first opened.
    [[nodiscard]] RunsWindow* runsWindow() const;

  private:
    Prompter& prompter_;
    ConnectionSource connection_;
    StatusLog statusLog_;
    QWidget* windowParent_;
    std::optional<std::filesystem::path> folder_;
    QPointer<RunsWindow> window_;
};

}  // namespace torvik
