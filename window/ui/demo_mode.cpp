// Demo mode: the three demo models' settings shown without a device, from the "BIN" items.
#include <QAction>
#include <QFile>
#include <QMenu>

#include <limits>

#include "demo/demo_tables.h"
#include "window/ui/torvik_panel_dlg.h"

namespace torvik {

using namespace panel_id;

namespace {

// Any value not listed in the switch, including ZentraGT itself, reaches the return after it and
// maps to kMenuZentraGt.
int menuIdOf(demo::DemoModel model) {
    switch (model) {
        case demo::DemoModel::ZentraMini:
            return kMenuZentraMini;
        case demo::DemoModel::ZentraXL:
            return kMenuZentraXl;
        case demo::DemoModel::ZentraGT:
            break;
    }
    return kMenuZentraGt;
}

// Reads the resource ":/bin/<id>". The read fails for a missing or empty file, or for one over
// 65535 bytes, because length is a uint16_t; a 70000-byte file returns false. The block is written
// only after every check has passed.
bool loadItem(int id, DataBlock& block) {
    QFile file(QStringLiteral(":/bin/%1").arg(id));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<uint16_t>::max())
        return false;
    block.data.assign(bytes.begin(), bytes.end());
    block.length = static_cast<uint16_t>(bytes.size());
    return true;
}

}  // namespace

// Each model's action stores its menu id as data and under the same key in menuItems_, and
// captures the model code by value for OnDemoMode.
void CTorvikPanelDlg::buildDemoMenu(QMenu& menu) {
    for (const demo::DemoModel model : demo::kDemoModels) {
        const demo::DemoModelInfo& info = demo::demoModelInfo(model);
        const uint8_t code = info.modelCode;
        QAction* action =
            menu.addAction(QString::fromLatin1(info.name.data(), qsizetype(info.name.size())), this,
                           [this, code] { OnDemoMode(code); });
        action->setData(menuIdOf(model));
        menuItems_[menuIdOf(model)] = action;
    }
}

void CTorvikPanelDlg::setDemoMenuEnabled(bool enabled) {
    for (const demo::DemoModel model : demo::kDemoModels)
        setMenuEnabled(menuIdOf(model), enabled);
}

// Both tables must load. If the attribute table fails, the parameter block is never read, and one
// status log line is written with no demo started.
void CTorvikPanelDlg::OnDemoMode(uint8_t modelCode) {
    DataBlock params;
    DataBlock attribTable;
    const demo::DemoModelInfo& info = demo::demoModelInfo(demo::demoModelForCode(modelCode));
    if (!loadItem(info.attribTableId, attribTable) || !loadItem(info.paramBlockId, params)) {
        appendStatusLog(u"Demo tables missing.");
        return;
    }
    session_->startDemo(std::u16string(info.name.begin(), info.name.end()), std::move(params.data),
                        std::move(attribTable.data));
}

}  // namespace torvik
