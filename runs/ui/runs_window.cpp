/*
 * Builds and runs the Runs window: a model chooser, a list of kept runs, and tabs for the graph,
 * figures and settings of the chosen runs. Data flows from reload, which lists the library into
 * all_, through fillModelChoice and fillList, which filters all_ into entries_ and rows, to
 * onChoiceChanged, which loads one or two chosen runs into runA_ and runB_ and calls showRuns. The
 * filling_ flag is raised while the code itself changes the chooser or the selection, so the
 * signal handlers do not rerun fillList or onChoiceChanged midway; fillList and chooseRuns call
 * onChoiceChanged themselves at the end.
 */
#include "runs/ui/runs_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "datalog/model/blackbox_runs.h"
#include "datalog/ui/blackbox_graph.h"
#include "datalog/ui/datalog_dialog.h"
#include "datalog/ui/time_charts.h"
#include "platform/qt/prompter.h"
#include "platform/utf8_text.h"
#include "runs/ui/runs_ui_text.h"

namespace torvik {

using runs_ui::fitColumns;
using runs_ui::outside;
using runs_ui::utf8;

namespace {

constexpr int kWidth = 1100;
constexpr int kHeight = 820;
// Initial height of the run list in the splitter; the list may shrink to half of it, 80.
constexpr int kListHeight = 160;

// A flat tree with fixed column order, used for the list, the figures and the settings.
QTreeWidget* makeTree(QWidget* parent, const QStringList& headers) {
    auto* tree = new QTreeWidget(parent);
    tree->setColumnCount(static_cast<int>(headers.size()));
    tree->setHeaderLabels(headers);
    tree->setRootIsDecorated(false);
    tree->setAlternatingRowColors(true);
    tree->header()->setSectionsMovable(false);
    return tree;
}

}  // namespace

// Run A is drawn solid blue and run B dashed orange, both 2 wide, so the two differ by dash as
// well as colour.
QPen RunsWindow::penA() {
    return QPen(QColor(0, 90, 200), 2, Qt::SolidLine);
}

QPen RunsWindow::penB() {
    return QPen(QColor(230, 120, 0), 2, Qt::DashLine);
}

RunsWindow::RunsWindow(std::optional<std::filesystem::path> folder, Prompter& prompter,
                       std::function<void(const QString&)> statusLog, QWidget* parent)
    : QWidget(parent, Qt::Window), prompter_(prompter), statusLog_(std::move(statusLog)) {
    // Without a folder library_ stays empty: the window still opens, lists nothing and its hint
    // says why.
    if (folder)
        library_.emplace(std::move(*folder));
    setWindowTitle(tr("Runs"));
    auto* layout = new QVBoxLayout(this);

    auto* bar = new QHBoxLayout;
    auto* modelLabel = new QLabel(tr("Runs &of:"), this);
    bar->addWidget(modelLabel);
    modelChoice_ = new QComboBox(this);
    modelLabel->setBuddy(modelChoice_);
    modelChoice_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    bar->addWidget(modelChoice_);
    bar->addStretch(1);
    export_ = new QPushButton(tr("&Export CSV..."), this);
    delete_ = new QPushButton(tr("&Delete..."), this);
    bar->addWidget(export_);
    bar->addWidget(delete_);
    layout->addLayout(bar);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    // fillList fills these nine columns through the k…Column indices.
    list_ = makeTree(splitter, {tr("Read"), tr("ESC"), tr("Run"), tr("Duration"),
                                tr("Min. voltage"), tr("Max. RPM"), tr("Max. ESC temp."),
                                tr("Max. motor temp."), tr("Max. MOSFET temp.")});
    list_->setAccessibleName(tr("Kept runs"));
    // Extended selection lets Ctrl+click choose two runs to compare.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setMinimumHeight(kListHeight / 2);
    splitter->addWidget(list_);

    auto* lower = new QWidget(splitter);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    hint_ = new QLabel(lower);
    hint_->setTextFormat(Qt::PlainText);
    hint_->setWordWrap(true);
    lowerLayout->addWidget(hint_);
    tabs_ = new QTabWidget(lower);

    auto* graphPage = new QWidget(tabs_);
    auto* graphLayout = new QVBoxLayout(graphPage);
    legend_ = new QLabel(graphPage);
    legend_->setTextFormat(Qt::PlainText);
    legend_->setWordWrap(true);
    graphLayout->addWidget(legend_);
    graph_ = new TimeChartsView(graphPage);
    graphLayout->addWidget(graph_, 1);
    tabs_->addTab(graphPage, tr("&Graph"));

    figures_ = makeTree(tabs_, {});
    figures_->setSelectionMode(QAbstractItemView::NoSelection);
    figures_->setAccessibleName(tr("Figures"));
    tabs_->addTab(figures_, tr("&Figures"));

    auto* settingsPage = new QWidget(tabs_);
    auto* settingsLayout = new QVBoxLayout(settingsPage);
    settingsNote_ = new QLabel(settingsPage);
    settingsNote_->setTextFormat(Qt::PlainText);
    settingsNote_->setWordWrap(true);
    settingsLayout->addWidget(settingsNote_);
    settingsTree_ = makeTree(settingsPage, {tr("Setting"), tr("Run A"), tr("Run B")});
    settingsTree_->setAccessibleName(tr("Settings that differed"));
    settingsTree_->setRootIsDecorated(true);
    settingsTree_->setSelectionMode(QAbstractItemView::NoSelection);
    settingsLayout->addWidget(settingsTree_, 1);
    tabs_->addTab(settingsPage, tr("&Settings"));
    lowerLayout->addWidget(tabs_, 1);
    splitter->addWidget(lower);
    splitter->setStretchFactor(1, 1);
    // The lower part takes extra height; at first the list gets 160 of the 820 pixels and the tabs
    // 660.
    splitter->setSizes({kListHeight, kHeight - kListHeight});
    layout->addWidget(splitter, 1);

    // Signals raised while filling_ is set come from the window's own updates and are ignored; the
    // filling code calls the follow-up itself.
    connect(modelChoice_, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            fillList();
    });
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!filling_)
            onChoiceChanged();
    });
    connect(export_, &QPushButton::clicked, this, [this] { OnExportCsv(); });
    connect(delete_, &QPushButton::clicked, this, [this] { OnDelete(); });
    resize(kWidth, kHeight);
    // Lists the library at once, before any preferred model is given.
    refresh();
}

RunsWindow::~RunsWindow() = default;

void RunsWindow::note(const QString& line) {
    if (statusLog_)
        statusLog_(line);
}

void RunsWindow::setPreferredModel(std::optional<uint8_t> modelCode, const QString& modelName) {
    preferredModel_ = modelCode;
    preferredName_ = modelName;
    reload();
    fillModelChoice();
    // findData gives -1 for an unlisted code, and std::max turns that into All models at index 0.
    const int index = modelCode ? modelChoice_->findData(int(*modelCode)) : 0;
    // Set under filling_, so the index handler does not fill the list before the explicit fillList
    // below.
    filling_ = true;
    modelChoice_->setCurrentIndex(std::max(0, index));
    filling_ = false;
    fillList();
}

std::optional<uint8_t> RunsWindow::shownModel() const {
    const QVariant code = modelChoice_->currentData();
    // All models carries -1, which maps to none; every other entry carries its model code, 0 to
    // 255.
    if (!code.isValid() || code.toInt() < 0)
        return std::nullopt;
    return static_cast<uint8_t>(code.toInt());
}

void RunsWindow::fillModelChoice() {
    filling_ = true;
    // The entry shown stays (-1: all models); the first time the preferred model is shown.
    const int shown = modelChoice_->count() > 0 ? modelChoice_->currentData().toInt()
                                                : (preferredModel_ ? int(*preferredModel_) : -1);
    // The preferred code is used on the first fill only; afterwards a choice of All models (-1)
    // survives a refresh.
    modelChoice_->clear();
    modelChoice_->addItem(tr("All models"), -1);
    // Every model the library holds runs of, and the connected one.
    std::map<uint8_t, QString> models;
    for (const runs::RunEntry& e : all_)
        models.emplace(e.info.esc.modelCode, outside(e.info.esc.modelName));
    if (preferredModel_)
        models[*preferredModel_] = preferredName_;
    for (const auto& [code, name] : models)
        modelChoice_->addItem(
            QStringLiteral("%1 (0x%2)")
                .arg(name.isEmpty() ? tr("Model") : name,
                     QString::number(code, 16).rightJustified(2, QLatin1Char('0')).toUpper()),
            int(code));
    // Puts back the entry shown before the clear, or All models when its code is gone.
    modelChoice_->setCurrentIndex(std::max(0, modelChoice_->findData(shown)));
    filling_ = false;
}

void RunsWindow::refresh() {
    reload();
    fillModelChoice();
    fillList();
}

void RunsWindow::reload() {
    // Emptied first, so with no library the list shows nothing.
    all_.clear();
    if (!library_)
        return;
    runs::RunListing listing = library_->list();
    // Cleared when the listing succeeds, so a folder that becomes usable loses its hint.
    folderError_ = outside(listing.error);
    // reported_ lets each refused folder or skipped path reach the status log once for the
    // window's lifetime, not on every refresh.
    if (!listing.error.empty() && reported_.insert(library_->folder()).second)
        note(QStringLiteral("Run library: not used: ") + folderError_);
    for (const runs::SkippedFile& s : listing.skipped) {
        if (!reported_.insert(s.path).second)
            continue;
        note(QStringLiteral("Run library: skipped ") + outside(s.path.string()) +
             QStringLiteral(": ") + outside(s.reason));
    }
    all_ = std::move(listing.runs);
}

void RunsWindow::fillList() {
    // The selection is taken before the clear and restored by id below, so choices survive a
    // refresh or a model change while the runs still exist.
    const std::vector<std::string> chosen = chosenIds();
    filling_ = true;
    list_->clear();
    entries_.clear();
    const std::optional<uint8_t> model = shownModel();
    for (const runs::RunEntry& e : all_)
        if (!model || e.info.esc.modelCode == *model)
            entries_.push_back(e);
    for (const runs::RunEntry& e : entries_) {
        QStringList texts(kColumnCount);
        texts[kReadColumn] = utf8(runs::readAtText(e.info.readAtMs));
        texts[kEscColumn] = utf8(runs::escText(e.info.esc));
        texts[kRunColumn] = tr("%1 of %2").arg(e.info.runNumber).arg(e.info.runCount);
        // Only six summary keys have columns; other rows are passed over, and a missing key leaves
        // its cell empty.
        for (const runs::FigureRow& row : runs::summaryRows(e.info)) {
            const QString text = utf8(runs::figureText(row, row.a));
            if (row.key == "duration")
                texts[kDurationColumn] = text;
            else if (row.key == "minVoltage")
                texts[kVoltageColumn] = text;
            else if (row.key == "maxSpeed")
                texts[kRpmColumn] = text;
            else if (row.key == "maxEscTemp")
                texts[kEscTempColumn] = text;
            else if (row.key == "maxMotorTemp")
                texts[kMotorTempColumn] = text;
            else if (row.key == "maxMosfetTemp")
                texts[kMosfetTempColumn] = text;
        }
        auto* item = new QTreeWidgetItem(list_, texts);
        // The id is kept in the Read column's user data; chosenIds and chooseRuns read it back
        // from there.
        item->setData(kReadColumn, Qt::UserRole, utf8(e.id));
        if (std::find(chosen.begin(), chosen.end(), e.id) != chosen.end())
            item->setSelected(true);
    }
    fitColumns(list_, QStringLiteral("M"));
    filling_ = false;
    // Selection signals were ignored while filling, so the hint and views are updated once here.
    onChoiceChanged();
}

// Selects the listed rows whose ids are in `ids`; unlisted ids are ignored, and one update
// follows.
void RunsWindow::chooseRuns(const std::vector<std::string>& ids) {
    filling_ = true;
    list_->clearSelection();
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list_->topLevelItem(i);
        const std::string id = item->data(kReadColumn, Qt::UserRole).toString().toStdString();
        if (std::find(ids.begin(), ids.end(), id) != ids.end())
            item->setSelected(true);
    }
    filling_ = false;
    onChoiceChanged();
}

std::vector<std::string> RunsWindow::chosenIds() const {
    // In list order: newest first.
    std::vector<std::string> ids;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list_->topLevelItem(i);
        if (item->isSelected())
            ids.push_back(item->data(kReadColumn, Qt::UserRole).toString().toStdString());
    }
    return ids;
}

std::optional<runs::StoredRun> RunsWindow::load(const std::string& id) {
    // Callers reach this only with a library; a failure goes to the status log with the file's
    // error and gives none.
    runs::LoadedRun loaded = library_->load(id);
    if (!loaded.run) {
        note(QStringLiteral("Run library: ") + outside(loaded.error));
        return std::nullopt;
    }
    return std::move(loaded.run);
}

void RunsWindow::onChoiceChanged() {
    const std::vector<std::string> ids = chosenIds();
    // Earlier runs are dropped first, so a failed load leaves nothing from the previous choice.
    runA_.reset();
    runB_.reset();
    idA_.clear();
    idB_.clear();
    QString hint;
    // Hints are tried in order: no folder, folder refused, nothing of this model, nothing at all,
    // no choice, too many; only one or two chosen runs are loaded.
    if (!library_) {
        hint =
            tr("There is no data folder for runs (XDG_DATA_HOME and HOME are "
               "unset or not absolute).");
    } else if (!folderError_.isEmpty()) {
        hint = tr("The run library's folder is not used: %1").arg(folderError_);
    } else if (entries_.empty() && !all_.empty()) {
        hint = tr("No runs of this model are kept; \"All models\" lists the %1 kept "
                  "runs of other models.")
                   .arg(all_.size());
    } else if (entries_.empty()) {
        hint = tr("No runs kept yet: every BlackBox read in the DataLog dialog keeps "
                  "its runs here, in %1.")
                   .arg(outside(library_->folder().string()));
    } else if (ids.empty()) {
        hint = tr("Choose a run to draw it, or two runs (Ctrl+click) to compare them.");
    } else if (ids.size() > 2) {
        hint = tr("Choose one run, or two to compare.");
    } else if (ids.size() == 1) {
        runA_ = load(ids[0]);
        idA_ = ids[0];
        if (!runA_)
            hint = tr("The chosen run cannot be read (see the status log).");
    } else {
        // The list is newest first: the second chosen is the older run, A.
        runA_ = load(ids[1]);
        runB_ = load(ids[0]);
        idA_ = ids[1];
        idB_ = ids[0];
        // If either fails both are dropped, so the views never compare a run with nothing.
        if (!runA_ || !runB_) {
            runA_.reset();
            runB_.reset();
            hint = tr("A chosen run cannot be read (see the status log).");
        }
    }
    hint_->setText(hint);
    hint_->setVisible(!hint.isEmpty());
    // Export needs exactly one loaded run; delete takes one or two ids even when they failed to
    // load, which lets a damaged run still be deleted.
    export_->setEnabled(ids.size() == 1 && runA_.has_value());
    delete_->setEnabled(!ids.empty() && ids.size() <= 2);
    showRuns();
}

void RunsWindow::showRuns() {
    showGraph();
    showFigures();
    showSettings();
}

void RunsWindow::OnExportCsv() {
    // The button's condition again: one run loaded and no second.
    if (!runA_ || runB_)
        return;
    int filter = 0;
    const QString path =
        prompter_.saveFile(this, tr("Export Run"), QStringLiteral("run-%1.csv").arg(utf8(idA_)),
                           {tr("CSV (*.csv)")}, filter);
    if (path.isEmpty())
        return;
    (void)saveCsvFile(this, prompter_, windowTitle(), path, runs::runCsv(*runA_));
}

void RunsWindow::OnDelete() {
    const std::vector<std::string> ids = chosenIds();
    // The chosen ids are read afresh, so the button's conditions are checked again.
    if (!library_ || ids.empty() || ids.size() > 2)
        return;
    const QString question =
        ids.size() == 1
            ? tr("Delete the chosen run from the run library? The files are removed.")
            : tr("Delete the two chosen runs from the run library? The files are removed.");
    if (prompter_.ask(this, windowTitle(), question, Prompter::Buttons::YesNo,
                      Prompter::Icon::Question) != Prompter::Answer::Yes)
        return;
    QStringList errors;
    // Each id is removed on its own; a failure does not stop the other, and every failure is shown
    // together in one box.
    for (const std::string& id : ids)
        if (const std::string error = library_->remove(id); !error.empty())
            errors << outside(error);
    if (!errors.isEmpty())
        (void)prompter_.ask(this, windowTitle(), errors.join(QLatin1Char('\n')),
                            Prompter::Buttons::Ok, Prompter::Icon::Error);
    // The folder is reread even after failures, so the list shows what is left.
    refresh();
}

}  // namespace torvik
