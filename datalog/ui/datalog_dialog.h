#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "datalog/model/blackbox_runs.h"

namespace torvik {

class Prompter;
class BlackBoxGraph;

// Control ids of the DataLog dialog, then the two buttons added below it.
namespace datalog_id {
inline constexpr int kClose = 2;
inline constexpr int kResetData = 1034;
inline constexpr int kSummaryText = 1035;
inline constexpr int kGraph = 1036;
inline constexpr int kExportCsv = 1037;
inline constexpr int kRuns = 1038;
}  // namespace datalog_id

// "DataLog Summary": the summary of the ESC's latest run, the button that clears the ESC's log,
// the graph and CSV export of the blocks last summarised, and Runs... for the runs kept from
// earlier reads. Modeless; Close and Escape hide it, Enter presses Reset Data.
class CDataLogDialog final : public QDialog {
    Q_OBJECT
  public:
    explicit CDataLogDialog(Prompter& prompter, QWidget* parent = nullptr);
    ~CDataLogDialog() override;

    // Sets the summary of the latest run into the summary text and keeps the blocks for the
    // graph and the export. `data` is the data block's buffer and `length` its length.
    void ShowBlackBoxSummary(std::span<const uint8_t> head, std::span<const uint8_t> data,
                             uint16_t length);
    // Reset Data: the main window clears the device's log through the handler it installs.
    void OnResetData();
    void setResetDataHandler(std::function<void()> handler) { resetHandler_ = std::move(handler); }
    // Every summarised log is handed on here too (head, data buffer, length), for keeping.
    using BlackBoxReadHandler =
        std::function<void(std::span<const uint8_t>, std::span<const uint8_t>, uint16_t)>;
    void setBlackBoxReadHandler(BlackBoxReadHandler handler) { readHandler_ = std::move(handler); }
    // Runs...: opens the kept runs through the handler; the button is disabled without one.
    void setRunsHandler(std::function<void()> handler);
    void OnRuns();
    // Opens the graph of the latest run (or brings it to the front).
    void OnGraph();
    // Asks for a file and writes the latest run, or every run, as CSV.
    void OnExportCsv();

    [[nodiscard]] QWidget* control(int id) const;
    [[nodiscard]] QString summaryText() const;
    // The log last summarised; null before the first summary.
    [[nodiscard]] const datalog::BlackBoxLog* log() const { return log_.get(); }
    // The graph window; null until it is first opened.
    [[nodiscard]] BlackBoxGraph* graph() const { return graph_; }

    // Name filters of the export's save dialog, in this order.
    [[nodiscard]] static QStringList csvFilters();
    static constexpr int kCsvLatestRun = 0;
    static constexpr int kCsvAllRuns = 1;

  private:
    void updateButtons();

    Prompter& prompter_;
    std::map<int, QWidget*> controls_;
    std::unique_ptr<datalog::BlackBoxLog> log_;
    BlackBoxGraph* graph_ = nullptr;
    std::function<void()> resetHandler_;
    BlackBoxReadHandler readHandler_;
    std::function<void()> runsHandler_;
};

// Writes an exported CSV text to `path` whole or not at all; a box titled `title` says why it
// could not be written.
bool saveCsvFile(QWidget* parent, Prompter& prompter, const QString& title, const QString& path,
                 const std::string& csv);

}  // namespace torvik
