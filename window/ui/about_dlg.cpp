#include "window/ui/about_dlg.h"

#include <QDesktopServices>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QUrl>

#include <string>
#include <vector>

#include "firmware/model/embedded_catalogue.h"
#include "platform/http/http_client.h"
#include "platform/qt/dialog_units.h"
#include "platform/utf8_text.h"
#include "settings/model/backup_store.h"
#include "torvik/build_config.h"

namespace torvik {

namespace {

constexpr int kTemplateFontPoints = 10;
constexpr int kAppIcon = 128;

// "text <a>visible</a>." with the target and the visible text escaped, so that a configured
// address can never add markup of its own.
QString linkMarkup(const QString& lead, const QString& target, const QString& visible) {
    // Each part is escaped on its own, so a double quote in the target becomes &quot; and cannot
    // close the href attribute early. A lead such as "A & B " comes out as "A &amp; B ".
    return lead.toHtmlEscaped() + QStringLiteral("<a href=\"") + target.toHtmlEscaped() +
           QStringLiteral("\">") + visible.toHtmlEscaped() + QStringLiteral("</a>.");
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("About Torvik Panel"));
    setFont(dialogFont(kTemplateFontPoints));
    const DialogUnits units(font());
    // The whole box is 307 by 116 units; every later rect uses the same units, so all controls
    // stay inside it.
    const QRect full = units.rect(0, 0, 307, 116);
    setFixedSize(full.size());

    auto* icon = new QLabel(this);
    const QRect iconRect = units.rect(7, 7, 20, 20);
    icon->setGeometry(iconRect);
    // The pixmap side is the smaller of the label's width and height, so the icon fits the label
    // without being stretched; kAppIcon picks the file ":/icons/128.svg".
    icon->setPixmap(QIcon(QStringLiteral(":/icons/%1.svg").arg(kAppIcon))
                        .pixmap(std::min(iconRect.width(), iconRect.height())));

    auto* name =
        new QLabel(tr("Torvik Panel, Version %1").arg(QLatin1String(build::kVersionText)), this);
    // Plain text keeps a version string that contains '<' from being read as markup.
    name->setTextFormat(Qt::PlainText);
    name->setGeometry(units.rect(32, 6, 114, 8));
    growToText(*name);
    auto* second = new QLabel(tr("Copyright (C) Torvik Racing"), this);
    second->setTextFormat(Qt::PlainText);
    second->setGeometry(units.rect(32, 15, 114, 8));
    growToText(*second);

    // What a bug report needs besides the version, left of OK.
    auto* build =
        new QLabel(QStringList{embeddedFirmwareIsStandIn()
                                   ? tr("Firmware images: stand-ins (no real firmware)")
                                   : tr("Firmware images: real"),
                               tr("Status log: Status Log window (Ctrl+L), not on disk"), QString()}
                       .join(QLatin1Char('\n')),
                   this);
    build->setObjectName(QStringLiteral("buildInfo"));
    build->setTextFormat(Qt::PlainText);
    build->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    build->setGeometry(units.rect(32, 84, 218, 28));
    // A long backup folder is shortened in the middle; the tool tip has it whole.
    const QString backups =
        tr("Settings backups: %1")
            .arg(QString::fromStdString(settings::BackupStore::defaultFolderText()));
    // The joined list ends with an empty item, so the text already ends in a line feed and the
    // backup line becomes the third line. That line is cut in the middle to the label's pixel
    // width.
    build->setText(build->text() +
                   build->fontMetrics().elidedText(backups, Qt::ElideMiddle, build->width()));
    build->setToolTip(backups);
    growToText(*build);

    // A certificate trusted beyond the system's store changes whom the firmware downloads trust;
    // the box names each one while it is in use (a long path shortened in the middle), the tool
    // tip also where it was set.
    const std::vector<std::string> extraCa = defaultHttpOptions().extraCaFiles;
    if (!extraCa.empty()) {
        auto* ca = new QLabel(this);
        ca->setObjectName(QStringLiteral("extraCaFiles"));
        ca->setTextFormat(Qt::PlainText);
        ca->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        ca->setGeometry(units.rect(32, 24, 270, 15));
        QStringList shown;
        // Each path gets its own line, cut in the middle to the label's width, so one long path
        // cannot push the others out of view.
        for (const std::string& path : extraCa)
            shown << ca->fontMetrics().elidedText(
                tr("Extra trusted certificate: %1").arg(QString::fromStdString(oneLineText(path))),
                Qt::ElideMiddle, ca->width());
        ca->setText(shown.join(QLatin1Char('\n')));
        QStringList notices;
        for (const std::string& notice : extraCaNotices())
            notices << QString::fromStdString(oneLineText(notice));
        ca->setToolTip(notices.join(QLatin1Char('\n')));
    }

    auto* ok = new QPushButton(tr("OK"), this);
    // As the default button, OK is pressed by Enter.
    ok->setDefault(true);
    ok->setGeometry(units.rect(253, 95, 50, 14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // The lambda holds units by reference; this is sound only because it is called inside the
    // constructor, while units still exists.
    const auto makeLink = [this, &units](int id, const QString& markup, int y) {
        auto* label = new QLabel(markup, this);
        label->setObjectName(QStringLiteral("link%1").arg(id));
        label->setTextFormat(Qt::RichText);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // Clicks reach openLink through linkActivated instead of being opened by the label itself.
        label->setOpenExternalLinks(false);
        label->setGeometry(units.rect(32, y, 270, 10));
        growToText(*label);
        connect(label, &QLabel::linkActivated, this, &CAboutDlg::openLink);
        return label;
    };
    const QString email = QString::fromUtf8(build::kSupportEmail);
    // The visible text is the bare address, and the target adds the mailto: scheme. The three
    // links sit at 40, 55 and 70 units, above the build block at 84.
    bugLink_ = makeLink(kBugLink,
                        linkMarkup(tr("To report a bug, please e-mail to "),
                                   QStringLiteral("mailto:") + email, email),
                        40);
    inquiryLink_ = makeLink(
        kInquiryLink,
        linkMarkup(tr("To ask a technical question, please visit "),
                   QString::fromUtf8(build::kInquiryUrl), tr("Torvik Racing Inquiry System")),
        55);
    serviceLink_ =
        makeLink(kServiceLink,
                 linkMarkup(tr("For warranty and non-warranty services, please visit "),
                            QString::fromUtf8(build::kServiceUrl), tr("Torvik Racing RMA System")),
                 70);
}

// Once the constructor has run, all three fields are set, so null comes only from an unknown id.
QLabel* CAboutDlg::linkControl(int id) const {
    switch (id) {
        case kBugLink:
            return bugLink_;
        case kInquiryLink:
            return inquiryLink_;
        case kServiceLink:
            return serviceLink_;
        default:
            return nullptr;
    }
}

// The result of openUrl is thrown away, so a failure is silent.
void CAboutDlg::openLink(const QString& target) {
    (void)QDesktopServices::openUrl(QUrl(target));
}

}  // namespace torvik
