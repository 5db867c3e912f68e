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

namespace torvik {

namespace {

constexpr int kWidth = 1100;
constexpr int kHeight = 820;
constexpr int kListHeight = 160;

QString utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A name, text or message from a run file or the file system, kept to its one line.
QString outside(const std::string& text) {
    return utf8(oneLineText(text));
}

QString capitalised(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// "run 2 of 3"
QString placeText(const runs::RunInfo& info) {
    return RunsWindow::tr("run %1 of %2").arg(info.runNumber).arg(info.runCount);
}

// "2026-01-05 14:03:11, Zentra GT (0x5A) V2.1, run 2 of 3"
QString describe(const runs::RunInfo& info) {
    return RunsWindow::tr("%1, %2, %3")
        .arg(utf8(runs::readAtText(info.readAtMs)), utf8(runs::escText(info.esc)), placeText(info));
}

// A figure's label in the panel's language: the fixed figures by their key, a channel's
// minimum, mean and maximum by its type; any other as the run library names it.
QString figureLabel(const runs::FigureRow& row) {
    static const std::pair<const char*, const char*> kFixed[] = {
        {"duration", QT_TRANSLATE_NOOP("torvik::RunsWindow", "Duration")},
        {"minVoltage", QT_TRANSLATE_NOOP("torvik::RunsWindow", "Min. battery voltage")},
        {"maxSpeed", QT_TRANSLATE_NOOP("torvik::RunsWindow", "Max. motor RPM")},
        {"voltageAtMaxSpeed", QT_TRANSLATE_NOOP("torvik::RunsWindow", "Voltage at max. RPM")},
        {"maxEscTemp", QT_TRANSLATE_NOOP("torvik::RunsWindow", "Max. ESC temperature")},
        {"maxMotorTemp", QT_TRANSLATE_NOOP("torvik::RunsWindow", "Max. motor temperature")},
        {"maxMosfetTemp", QT_TRANSLATE_NOOP("torvik::RunsWindow", "Max. MOSFET temperature")},
    };
    for (const auto& [key, label] : kFixed)
        if (row.key == key && row.label == label)
            return RunsWindow::tr(label);
    // "<type>.<occurrence>:min", ":mean", ":max"
    static const std::pair<const char*, const char*> kStats[] = {
        {":min", QT_TRANSLATE_NOOP("torvik::RunsWindow", "%1 (min.)")},
        {":mean", QT_TRANSLATE_NOOP("torvik::RunsWindow", "%1 (mean)")},
        {":max", QT_TRANSLATE_NOOP("torvik::RunsWindow", "%1 (max.)")},
    };
    unsigned type = 0;
    int occurrence = 0;
    char what[8] = {};
    if (std::sscanf(row.key.c_str(), "%u.%d%7s", &type, &occurrence, what) == 3 && type <= 255)
        for (const auto& [suffix, label] : kStats)
            if (std::strcmp(what, suffix) == 0)
                return RunsWindow::tr(label).arg(
                    channelDisplayName(static_cast<uint8_t>(type), occurrence));
    return utf8(row.label);
}

// A channel of a run: its type and its place among the channels of that type.
struct ChannelKey {
    uint8_t type = 0;
    int occurrence = 1;
    bool operator==(const ChannelKey&) const = default;
};

struct RunChannel {
    ChannelKey key;
    datalog::ChannelPresentation presentation;
    QList<QPointF> points;
};

// Every channel of a run over time from the run's start, in head order.
std::vector<RunChannel> channelsOf(const runs::StoredRun& run) {
    std::vector<RunChannel> out;
    const datalog::BlackBoxLog log(run.info.head, run.records, uint16_t(run.records.size()));
    const datalog::BlackBoxRun* records = log.latestRun();
    if (!records)
        return out;
    std::map<uint8_t, int> seen;
    for (const datalog::Channel& c : log.layout().channels) {
        const int occurrence = ++seen[c.type];
        if (c.width == 0)
            continue;
        RunChannel channel{{c.type, occurrence}, datalog::PresentChannel(c.type), {}};
        channel.points.reserve(static_cast<qsizetype>(records->records.size()));
        for (size_t i = 0; i < records->records.size(); ++i)
            channel.points.append(QPointF(
                log.recordTime(i), datalog::ChannelValue(c, log.record(records->records[i]))));
        out.push_back(std::move(channel));
    }
    return out;
}

// Why two runs' settings are not compared, as the run library says it, in the panel's language.
QString notComparedText(const runs::StoredRun& a, const runs::StoredRun& b,
                        const runs::SettingsDifference& d) {
    if (!a.settings && !b.settings)
        return RunsWindow::tr("Neither run was stored with the ESC's settings.");
    if (!a.settings)
        return RunsWindow::tr("Run A was stored without the ESC's settings.");
    if (!b.settings)
        return RunsWindow::tr("Run B was stored without the ESC's settings.");
    if (a.info.esc.modelCode != b.info.esc.modelCode)
        return RunsWindow::tr(
                   "The runs are of different models (%1, %2); their settings are not "
                   "compared.")
            .arg(utf8(runs::escText(a.info.esc)), utf8(runs::escText(b.info.esc)));
    return utf8(d.note);
}

QTreeWidget* makeTree(QWidget* parent, const QStringList& headers) {
    auto* tree = new QTreeWidget(parent);
    tree->setColumnCount(static_cast<int>(headers.size()));
    tree->setHeaderLabels(headers);
    tree->setRootIsDecorated(false);
    tree->setAlternatingRowColors(true);
    tree->header()->setSectionsMovable(false);
    return tree;
}

void fitColumns(QTreeWidget* tree, const QString& gapText = QStringLiteral("MM")) {
    const int gap = tree->fontMetrics().horizontalAdvance(gapText);
    for (int c = 0; c < tree->columnCount(); ++c) {
        tree->resizeColumnToContents(c);
        tree->setColumnWidth(c, tree->columnWidth(c) + gap);
    }
}

}  // namespace

QPen RunsWindow::penA() {
    return QPen(QColor(0, 90, 200), 2, Qt::SolidLine);
}

QPen RunsWindow::penB() {
    return QPen(QColor(230, 120, 0), 2, Qt::DashLine);
}

RunsWindow::RunsWindow(std::optional<std::filesystem::path> folder, Prompter& prompter,
                       std::function<void(const QString&)> statusLog, QWidget* parent)
    : QWidget(parent, Qt::Window), prompter_(prompter), statusLog_(std::move(statusLog)) {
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
    list_ = makeTree(splitter, {tr("Read"), tr("ESC"), tr("Run"), tr("Duration"),
                                tr("Min. voltage"), tr("Max. RPM"), tr("Max. ESC temp."),
                                tr("Max. motor temp."), tr("Max. MOSFET temp.")});
    list_->setAccessibleName(tr("Kept runs"));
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
    splitter->setSizes({kListHeight, kHeight - kListHeight});
    layout->addWidget(splitter, 1);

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
    const int index = modelCode ? modelChoice_->findData(int(*modelCode)) : 0;
    filling_ = true;
    modelChoice_->setCurrentIndex(std::max(0, index));
    filling_ = false;
    fillList();
}

std::optional<uint8_t> RunsWindow::shownModel() const {
    const QVariant code = modelChoice_->currentData();
    if (!code.isValid() || code.toInt() < 0)
        return std::nullopt;
    return static_cast<uint8_t>(code.toInt());
}

void RunsWindow::fillModelChoice() {
    filling_ = true;
    // The entry shown stays (-1: all models); the first time the preferred model is shown.
    const int shown = modelChoice_->count() > 0 ? modelChoice_->currentData().toInt()
                                                : (preferredModel_ ? int(*preferredModel_) : -1);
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
    modelChoice_->setCurrentIndex(std::max(0, modelChoice_->findData(shown)));
    filling_ = false;
}

void RunsWindow::refresh() {
    reload();
    fillModelChoice();
    fillList();
}

void RunsWindow::reload() {
    all_.clear();
    if (!library_)
        return;
    runs::RunListing listing = library_->list();
    folderError_ = outside(listing.error);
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
        item->setData(kReadColumn, Qt::UserRole, utf8(e.id));
        if (std::find(chosen.begin(), chosen.end(), e.id) != chosen.end())
            item->setSelected(true);
    }
    fitColumns(list_, QStringLiteral("M"));
    filling_ = false;
    onChoiceChanged();
}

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
    runs::LoadedRun loaded = library_->load(id);
    if (!loaded.run) {
        note(QStringLiteral("Run library: ") + outside(loaded.error));
        return std::nullopt;
    }
    return std::move(loaded.run);
}

void RunsWindow::onChoiceChanged() {
    const std::vector<std::string> ids = chosenIds();
    runA_.reset();
    runB_.reset();
    idA_.clear();
    idB_.clear();
    QString hint;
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
        if (!runA_ || !runB_) {
            runA_.reset();
            runB_.reset();
            hint = tr("A chosen run cannot be read (see the status log).");
        }
    }
    hint_->setText(hint);
    hint_->setVisible(!hint.isEmpty());
    export_->setEnabled(ids.size() == 1 && runA_.has_value());
    delete_->setEnabled(!ids.empty() && ids.size() <= 2);
    showRuns();
}

void RunsWindow::showRuns() {
    showGraph();
    showFigures();
    showSettings();
}

void RunsWindow::showGraph() {
    if (!runA_) {
        graph_->clear();
        legend_->clear();
        return;
    }
    struct Shown {
        const runs::StoredRun* run;
        QString name;
        QPen pen;
        std::vector<RunChannel> channels;
    };
    std::vector<Shown> shown;
    const bool two = runB_.has_value();
    shown.push_back({&*runA_, two ? tr("Run A") : tr("Run"), penA(), channelsOf(*runA_)});
    if (two)
        shown.push_back({&*runB_, tr("Run B"), penB(), channelsOf(*runB_)});

    // One chart per channel of either run, in the head order of A, then B's own.
    std::vector<std::pair<ChannelKey, datalog::ChannelPresentation>> keys;
    for (const Shown& s : shown)
        for (const RunChannel& c : s.channels)
            if (std::none_of(keys.begin(), keys.end(),
                             [&](const auto& k) { return k.first == c.key; }))
                keys.emplace_back(c.key, c.presentation);
    // Volts, rpm and temperatures first, as the DataLog graph orders its charts; raw values last.
    const auto rank = [](const datalog::ChannelPresentation& p) {
        return p.unit == "V" ? 0 : p.unit == "rpm" ? 1 : p.unit == "\u00B0C" ? 2 : 3;
    };
    std::stable_sort(keys.begin(), keys.end(),
                     [&](const auto& x, const auto& y) { return rank(x.second) < rank(y.second); });
    bool records = false;
    for (const Shown& s : shown)
        records = records || s.run->info.layout().sampleRate == 0;

    std::vector<TimeChartSpec> specs;
    for (const auto& [key, presentation] : keys) {
        TimeChartSpec chart;
        chart.title = capitalised(channelDisplayName(key.type, key.occurrence));
        chart.valueTitle =
            presentation.unit.empty() ? tr("raw value") : QString::fromStdString(presentation.unit);
        chart.valueDecimals = presentation.decimals;
        chart.legend = false;  // the legend above the charts names the lines
        for (const Shown& s : shown) {
            for (const RunChannel& c : s.channels) {
                if (!(c.key == key))
                    continue;
                chart.series.push_back({s.name, QString::fromStdString(presentation.unit),
                                        presentation.decimals, c.points, s.pen});
            }
        }
        specs.push_back(std::move(chart));
    }
    graph_->setCharts(std::move(specs),
                      records ? tr("record") : tr("time from the run's start [s]"), records);
    QString legend = (two ? tr("Run A, solid blue line: %1") : tr("Solid blue line: %1"))
                         .arg(describe(runA_->info));
    if (two)
        legend +=
            QLatin1Char('\n') + tr("Run B, dashed orange line: %1").arg(describe(runB_->info));
    legend_->setText(legend);
}

void RunsWindow::showFigures() {
    figures_->clear();
    if (!runA_) {
        figures_->setHeaderLabels({tr("Figure")});
        return;
    }
    const bool two = runB_.has_value();
    figures_->setColumnCount(two ? 4 : 2);
    figures_->setHeaderLabels(two ? QStringList{tr("Figure"), tr("Run A"), tr("Run B"), tr("B - A")}
                                  : QStringList{tr("Figure"), tr("Run")});
    const auto profileOf = [](const runs::StoredRun& run) {
        const std::string name = runs::activeProfileName(run);
        return name.empty() ? tr("(settings not stored)") : outside(name);
    };
    const auto addTexts = [&](const QString& label, const QString& a, const QString& b) {
        new QTreeWidgetItem(figures_, two ? QStringList{label, a, b} : QStringList{label, a});
    };
    addTexts(tr("Read"), utf8(runs::readAtText(runA_->info.readAtMs)),
             two ? utf8(runs::readAtText(runB_->info.readAtMs)) : QString());
    addTexts(tr("ESC"), utf8(runs::escText(runA_->info.esc)),
             two ? utf8(runs::escText(runB_->info.esc)) : QString());
    addTexts(tr("Place in its log"), placeText(runA_->info),
             two ? placeText(runB_->info) : QString());
    addTexts(tr("Profile run on"), profileOf(*runA_), two ? profileOf(*runB_) : QString());
    for (const runs::FigureRow& row : runs::figureRows(*runA_, two ? &*runB_ : nullptr)) {
        QStringList texts = {figureLabel(row), utf8(runs::figureText(row, row.a))};
        if (two)
            texts << utf8(runs::figureText(row, row.b)) << utf8(runs::differenceText(row));
        new QTreeWidgetItem(figures_, texts);
    }
    fitColumns(figures_);
}

void RunsWindow::showSettings() {
    settingsTree_->clear();
    if (!runA_) {
        settingsNote_->clear();
        settingsTree_->hide();
        return;
    }
    if (!runB_) {
        const std::string name = runs::activeProfileName(*runA_);
        settingsNote_->setText(name.empty()
                                   ? tr("The run was kept without the ESC's settings.")
                                   : tr("The run ran on profile %1. Choose a second run to see "
                                        "which settings differed.")
                                         .arg(outside(name)));
        settingsTree_->hide();
        return;
    }
    const runs::SettingsDifference d = runs::compareSettings(*runA_, *runB_);
    QString text;
    if (!d.profileA.empty() || !d.profileB.empty())
        text = tr("Run A ran on profile %1, run B on profile %2.")
                   .arg(outside(d.profileA), outside(d.profileB));
    if (d.state != runs::SettingsDifference::State::Compared) {
        const QString why = notComparedText(*runA_, *runB_, d);
        settingsNote_->setText(text.isEmpty() ? why : text + QLatin1Char(' ') + why);
        settingsTree_->hide();
        return;
    }
    if (d.withoutRowTexts) {
        text += QLatin1Char(' ') + tr("The runs carry no attribute table: rows cannot be named.");
    } else if (d.byProfile.profiles.empty() && !d.ranOn) {
        text += QLatin1Char(' ') + tr("Their settings were the same.");
    }
    if (d.byProfile.otherBytesDiffer)
        text +=
            QLatin1Char(' ') + tr("Other bytes of the blocks differ as well (profile names, the "
                                  "active profile or reserved bytes).");
    settingsNote_->setText(text);

    QFont bold = settingsTree_->font();
    bold.setBold(true);
    const auto addGroup = [&](const QString& title, const std::vector<settings::RowChange>& rows) {
        auto* head = new QTreeWidgetItem(settingsTree_, {title});
        head->setFirstColumnSpanned(true);
        head->setFont(0, bold);
        if (rows.empty())
            new QTreeWidgetItem(head, {tr("(no row differs)")});
        for (const settings::RowChange& row : rows)
            new QTreeWidgetItem(head,
                                {outside(row.label), outside(row.oldText), outside(row.newText)});
    };
    if (d.ranOn)
        addGroup(tr("Between the profiles run on (%1 and %2)")
                     .arg(outside(d.profileA), outside(d.profileB)),
                 d.ranOn->rows);
    for (const settings::ProfileChanges& p : d.byProfile.profiles)
        addGroup(tr("Profile %1").arg(outside(p.name)), p.rows);
    settingsTree_->expandAll();
    fitColumns(settingsTree_);
    settingsTree_->setVisible(settingsTree_->topLevelItemCount() > 0);
}

void RunsWindow::OnExportCsv() {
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
    for (const std::string& id : ids)
        if (const std::string error = library_->remove(id); !error.empty())
            errors << outside(error);
    if (!errors.isEmpty())
        (void)prompter_.ask(this, windowTitle(), errors.join(QLatin1Char('\n')),
                            Prompter::Buttons::Ok, Prompter::Icon::Error);
    refresh();
}

}  // namespace torvik
