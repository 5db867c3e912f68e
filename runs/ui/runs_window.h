#pragma once

#include <QPen>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "runs/model/run_compare.h"
#include "runs/model/run_library.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace torvik {

class Prompter;
class TimeChartsView;

// "Runs": the runs kept from BlackBox reads, newest first with their figures, for one model or
// all. One chosen run is drawn and its figures listed; two chosen runs are overlaid in the
// graph (time from each run's start, one colour and one line style per run), their figures
// shown side by side with the differences, and the settings rows that differed between them
// listed. A chosen run is exported as CSV or deleted. Needs no ESC.
class RunsWindow final : public QWidget {
    Q_OBJECT
  public:
    // `folder` is the run library's (none: no data folder); damaged files go to `statusLog`.
    RunsWindow(std::optional<std::filesystem::path> folder, Prompter& prompter,
               std::function<void(const QString&)> statusLog, QWidget* parent = nullptr);
    ~RunsWindow() override;

    // The model shown first: the connected ESC's or the demo model's (none: all models).
    void setPreferredModel(std::optional<uint8_t> modelCode, const QString& modelName);
    // Reads the library again, keeping the chosen runs where they still exist.
    void refresh();
    // Chooses runs by id (for the list's own selection use the mouse).
    void chooseRuns(const std::vector<std::string>& ids);
    [[nodiscard]] std::vector<std::string> chosenIds() const;
    // The runs drawn and compared: A the older, B the newer (none when not chosen).
    [[nodiscard]] const std::optional<runs::StoredRun>& runA() const { return runA_; }
    [[nodiscard]] const std::optional<runs::StoredRun>& runB() const { return runB_; }

    void OnExportCsv();
    void OnDelete();

    [[nodiscard]] QComboBox* modelChoice() const { return modelChoice_; }
    [[nodiscard]] QTreeWidget* runList() const { return list_; }
    [[nodiscard]] QLabel* hintLabel() const { return hint_; }
    [[nodiscard]] QTabWidget* tabs() const { return tabs_; }
    [[nodiscard]] QLabel* legendLabel() const { return legend_; }
    [[nodiscard]] TimeChartsView* graph() const { return graph_; }
    [[nodiscard]] QTreeWidget* figuresTable() const { return figures_; }
    [[nodiscard]] QLabel* settingsNote() const { return settingsNote_; }
    [[nodiscard]] QTreeWidget* settingsTree() const { return settingsTree_; }
    [[nodiscard]] QPushButton* exportButton() const { return export_; }
    [[nodiscard]] QPushButton* deleteButton() const { return delete_; }

    // The pens that tell the runs apart, in colour and in grey: A solid, B dashed.
    [[nodiscard]] static QPen penA();
    [[nodiscard]] static QPen penB();

    // Columns of the run list.
    enum Column {
        kReadColumn,
        kEscColumn,
        kRunColumn,
        kDurationColumn,
        kVoltageColumn,
        kRpmColumn,
        kEscTempColumn,
        kMotorTempColumn,
        kMosfetTempColumn,
        kColumnCount
    };

  private:
    void reload();
    void fillModelChoice();
    void fillList();
    void onChoiceChanged();
    void showRuns();
    void showGraph();
    void showFigures();
    void showSettings();
    [[nodiscard]] std::optional<uint8_t> shownModel() const;
    [[nodiscard]] std::optional<runs::StoredRun> load(const std::string& id);
    void note(const QString& line);

    std::optional<runs::RunLibrary> library_;
    Prompter& prompter_;
    std::function<void(const QString&)> statusLog_;
    std::optional<uint8_t> preferredModel_;
    QString preferredName_;
    std::vector<runs::RunEntry> all_;      // every run of the library, newest first
    std::vector<runs::RunEntry> entries_;  // those listed
    // Damaged files (and a folder not used) already named in the status log, so that a refresh
    // does not repeat them.
    std::set<std::filesystem::path> reported_;
    QString folderError_;  // why the library's folder is not used; empty when it is
    std::optional<runs::StoredRun> runA_;
    std::optional<runs::StoredRun> runB_;
    std::string idA_;
    std::string idB_;

    QComboBox* modelChoice_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QLabel* hint_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QLabel* legend_ = nullptr;
    TimeChartsView* graph_ = nullptr;
    QTreeWidget* figures_ = nullptr;
    QLabel* settingsNote_ = nullptr;
    QTreeWidget* settingsTree_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* delete_ = nullptr;
    bool filling_ = false;
};

}  // namespace torvik
