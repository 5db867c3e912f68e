/*
 * Builds the modeless DataLog Summary dialog from a template laid out in dialog units, so its
 * controls scale with the dialog font. It holds a plain-text summary label and five buttons, each
 * kept in controls_ under its id. ShowBlackBoxSummary fills the label, rebuilds log_ from the
 * blocks, refreshes a visible graph and passes the blocks on. Graph and Export CSV read log_,
 * while Reset Data and Runs only call handlers the owner installs. updateButtons sets the buttons'
 * enabled state again after each change to log_ or to the runs handler.
 */
#include "datalog/ui/datalog_dialog.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <array>

#include "datalog/model/blackbox_summary.h"
#include "datalog/ui/blackbox_graph.h"
#include "platform/qt/dialog_units.h"
#include "platform/qt/prompter.h"
#include "platform/qt/user_file.h"

namespace torvik {

using namespace datalog_id;

namespace {

constexpr int kTemplateFontPoints = 11;
// Template 162 is 166 x 91 dialog units; the dialog grows by a row for Graph, Export CSV and
// Runs.
constexpr int kTemplateWidth = 166;
// The added row starts at 91 and is 14 high, ending at 105; 110 leaves below it the same 5 units
// the template leaves under its row at 72 (72 + 14 = 86, and 91 - 86 = 5).
constexpr int kGrownHeight = 110;

struct ButtonTemplate {
    int id;
    const char* text;
    int x, y, width, height;  // dialog units
};

// The translation context matches the dialog's tr context, so tr(t.text) in the constructor finds
// each translation.
constexpr std::array<ButtonTemplate, 5> kButtons = {{
    {kResetData, QT_TRANSLATE_NOOP("torvik::CDataLogDialog", "Reset Data"), 62, 72, 50, 14},
    {kClose, QT_TRANSLATE_NOOP("torvik::CDataLogDialog", "Close"), 119, 72, 40, 14},
    {kGraph, QT_TRANSLATE_NOOP("torvik::CDataLogDialog", "Graph..."), 7, 91, 45, 14},
    {kExportCsv, QT_TRANSLATE_NOOP("torvik::CDataLogDialog", "Export CSV..."), 56, 91, 59, 14},
    {kRuns, QT_TRANSLATE_NOOP("torvik::CDataLogDialog", "Runs..."), 119, 91, 40, 14},
}};
constexpr std::array<int, 4> kSummaryRect = {7, 0, 152, 69};

}  // namespace

// A filter's index is the value OnExportCsv compares with kCsvLatestRun and kCsvAllRuns.
QStringList CDataLogDialog::csvFilters() {
    return {tr("CSV, latest run (*.csv)"), tr("CSV, all runs (*.csv)")};
}

CDataLogDialog::CDataLogDialog(Prompter& prompter, QWidget* parent)
    : QDialog(parent), prompter_(prompter) {
    setWindowTitle(tr("DataLog Summary"));
    setFont(dialogFont(kTemplateFontPoints));
    setModal(false);
    // Built after setFont so that dialog units are measured with the dialog's own font.
    const DialogUnits units(font());

    auto* summary = new QLabel(this);
    summary->setTextFormat(Qt::PlainText);
    summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    summary->setGeometry(
        units.rect(kSummaryRect[0], kSummaryRect[1], kSummaryRect[2], kSummaryRect[3]));
    controls_[kSummaryText] = summary;

    for (const ButtonTemplate& t : kButtons) {
        auto* button = new QPushButton(tr(t.text), this);
        button->setGeometry(units.rect(t.x, t.y, t.width, t.height));
        // Enter presses Reset Data whichever button has the focus.
        button->setAutoDefault(false);
        controls_[t.id] = button;
    }
    auto* reset = static_cast<QPushButton*>(controls_.at(kResetData));
    reset->setDefault(true);
    connect(reset, &QPushButton::clicked, this, [this] { OnResetData(); });
    connect(static_cast<QPushButton*>(controls_.at(kClose)), &QPushButton::clicked, this,
            &QDialog::reject);
    connect(static_cast<QPushButton*>(controls_.at(kGraph)), &QPushButton::clicked, this,
            [this] { OnGraph(); });
    connect(static_cast<QPushButton*>(controls_.at(kExportCsv)), &QPushButton::clicked, this,
            [this] { OnExportCsv(); });
    connect(static_cast<QPushButton*>(controls_.at(kRuns)), &QPushButton::clicked, this,
            [this] { OnRuns(); });

    // Fixed to the grown template size, converted the same way as every control.
    setFixedSize(units.rect(0, 0, kTemplateWidth, kGrownHeight).size());
    // log_ is still null here, so Graph and Export CSV start disabled.
    updateButtons();
}

CDataLogDialog::~CDataLogDialog() = default;

// Returns null for an unknown id; the other members use controls_.at, which throws instead.
QWidget* CDataLogDialog::control(int id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

QString CDataLogDialog::summaryText() const {
    return static_cast<QLabel*>(controls_.at(kSummaryText))->text();
}

// The old log_ is replaced. A visible graph is redrawn from the new log at once, while a hidden
// one is redrawn only when OnGraph opens it again. The read handler runs last, once summary, log
// and buttons already reflect the new blocks.
void CDataLogDialog::ShowBlackBoxSummary(std::span<const uint8_t> head,
                                         std::span<const uint8_t> data, uint16_t length) {
    static_cast<QLabel*>(controls_.at(kSummaryText))
        ->setText(QString::fromStdU16String(datalog::ShowBlackBoxSummary(head, data, length)));
    log_ = std::make_unique<datalog::BlackBoxLog>(head, data, length);
    if (graph_ && graph_->isVisible())
        graph_->setLog(*log_);
    updateButtons();
    if (readHandler_)
        readHandler_(head, data, length);
}

void CDataLogDialog::setRunsHandler(std::function<void()> handler) {
    runsHandler_ = std::move(handler);
    updateButtons();
}

void CDataLogDialog::OnRuns() {
    if (runsHandler_)
        runsHandler_();
}

void CDataLogDialog::OnResetData() {
    if (resetHandler_)
        resetHandler_();
}

// The graph window is created once, as a child of the dialog, and redrawn from log_ on each call.
void CDataLogDialog::OnGraph() {
    if (!log_)
        return;
    if (!graph_)
        graph_ = new BlackBoxGraph(this);
    graph_->setLog(*log_);
    graph_->show();
    graph_->raise();
}

void CDataLogDialog::OnExportCsv() {
    if (!log_)
        return;
    // The prompter may change the chosen filter, which picks latest or all runs; an empty path
    // means nothing was chosen.
    int filter = kCsvLatestRun;
    const QString path =
        prompter_.saveFile(this, tr("Export DataLog"), QString(), csvFilters(), filter);
    if (path.isEmpty())
        return;
    const std::string csv = datalog::BlackBoxCsv(
        *log_, filter == kCsvAllRuns ? datalog::CsvRuns::All : datalog::CsvRuns::Latest);
    (void)saveCsvFile(this, prompter_, windowTitle(), path, csv);
}

bool saveCsvFile(QWidget* parent, Prompter& prompter, const QString& title, const QString& path,
                 const std::string& csv) {
    // The error text names only the file, not its full path.
    return saveChosenFile(parent, prompter, title, path, csv,
                          CDataLogDialog::tr("Cannot write %1").arg(QFileInfo(path).fileName()));
}

void CDataLogDialog::updateButtons() {
    // Graph needs a latest run; Export CSV needs only some run in runs().
    controls_.at(kGraph)->setEnabled(log_ && log_->latestRun());
    controls_.at(kExportCsv)->setEnabled(log_ && !log_->runs().empty());
    controls_.at(kRuns)->setEnabled(static_cast<bool>(runsHandler_));
}

}  // namespace torvik
