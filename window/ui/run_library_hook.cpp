// The run library beside the DataLog dialog: what the window knows of its connection, handed
// over when a BlackBox is read or the Runs window opens.
#include <QAction>
#include <QMenuBar>

#include "datalog/ui/datalog_dialog.h"
#include "demo/demo_tables.h"
#include "runs/model/run_library.h"
#include "runs/ui/runs_controller.h"
#include "window/ui/torvik_panel_dlg.h"

namespace torvik {

using namespace panel_id;

void CTorvikPanelDlg::attachRunLibrary() {
    const auto connection = [this] {
        RunsConnection c;
        if (session_->demoMode()) {
            // The pages show the demo model's table.
            for (const demo::DemoModel model : demo::kDemoModels)
                if (session_->pagesSettings().attribTable == demo::demoAttribTable(model)) {
                    c.demoModel = demo::demoModelInfo(model).modelCode;
                    c.modelName = std::string(demo::demoModelInfo(model).name);
                }
            return c;
        }
        if (!session_->deviceReady())
            return c;
        c.identity = session_->identity();
        c.modelName = QString::fromStdU16String(session_->modelName()).toStdString();
        // The blocks the pages were built from in this connection: what the ESC holds.
        if (const std::optional<SettingsBlocks> shown = settingsFiles_->pagesBlocks())
            c.settings = runs::RunSettings{shown->readCode, shown->params, shown->attribTable};
        return c;
    };
    runsController_ = new RunsController(
        *dataLogDlg_, prompter_, connection,
        [this](const QString& line) { appendStatusLog(line.toStdU16String()); }, this,
        runs::RunLibrary::defaultFolder());

    // "Runs" beside "DataLog": the kept runs need no ESC.
    auto* runs = new QAction(tr("&Runs"), this);
    runs->setData(kMenuRuns);
    connect(runs, &QAction::triggered, this, [this] { runsController_->openRunsWindow(); });
    const QList<QAction*> actions = menuBar_->actions();
    const qsizetype dataLog = actions.indexOf(menuItems_.at(kMenuDataLog));
    menuBar_->insertAction(dataLog + 1 < actions.size() ? actions[dataLog + 1] : nullptr, runs);
    menuItems_[kMenuRuns] = runs;
}

}  // namespace torvik
