#pragma once

#include <QDialog>

class QLabel;

namespace torvik {

// The About box: name and version, and links to the maker's support channels, which open with
// the desktop's handler for their scheme.
class CAboutDlg final : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kBugLink = 1029;
    static constexpr int kInquiryLink = 1030;
    static constexpr int kServiceLink = 1031;

    explicit CAboutDlg(QWidget* parent = nullptr);

    // The link control with this id (1029, 1030 or 1031); null for any other id.
    [[nodiscard]] QLabel* linkControl(int id) const;
    // Opens a clicked link's target; a target nobody can open gives no message of its own.
    static void openLink(const QString& target);

  private:
    QLabel* bugLink_ = nullptr;
    QLabel* inquiryLink_ = nullptr;
    QLabel* serviceLink_ = nullptr;
};

}  // namespace torvik
