// The settings-file flow's link steps on the panel's session: reads into blocks of their own and
// the usual write of the parameter block, bound to the connection the flow started on.
#include "session/esc_session.h"
#include "session/settings_flow.h"

namespace torvik {

class EscSession::FlowLink final : public SettingsLink {
  public:
    explicit FlowLink(EscSession& session) : session_(session), connection_(session.serial_) {}

    void readSettings(const ReadSettingsPlan& plan, ReadThen then) override {
        EscSession& s = session_;
        if (connection_ != s.serial_ || !s.admitted(Request::ReadSettings)) {
            later(s, [then = std::move(then), end = refusal()] { then({}, end); });
            return;
        }
        auto job = std::make_unique<ReadSettingsJob>(plan);
        job->onEnd = [&s, connection = connection_, then = std::move(then)](
                         LinkJob& ended, JobEnd end, const std::string&) {
            later(s, [&s, connection, then, blocks = static_cast<ReadSettingsJob&>(ended).blocks(),
                      end] { then(blocks, connection == s.serial_ ? end : JobEnd::LinkLost); });
        };
        s.submit(std::move(job));
    }

    void writeSettings(std::vector<uint8_t> block, uint8_t writeCode, WriteThen then) override {
        EscSession& s = session_;
        if (connection_ != s.serial_ || !s.admitted(Request::SaveSettings)) {
            later(s, [then = std::move(then), end = refusal()] { then(end); });
            return;
        }
        // The pages then show what the ESC holds, read with the code that matches the write.
        s.connection_.extendedParams = writeCode == CmdWriteParamsExt;
        s.connection_.setupActive = true;
        auto job = std::make_unique<WriteSettingsJob>(std::move(block), writeCode);
        job->onEnd = [&s, connection = connection_, then = std::move(then)](LinkJob&, JobEnd end,
                                                                            const std::string&) {
            s.settingsWritten(end, false);
            later(s, [&s, connection, then, end] {
                then(connection == s.serial_ ? end : JobEnd::LinkLost);
            });
        };
        s.submit(std::move(job));
    }

  private:
    // Why a step does not start: its connection ended, or the session refused it (logged).
    [[nodiscard]] JobEnd refusal() const {
        return connection_ == session_.serial_ ? JobEnd::Cancelled : JobEnd::LinkLost;
    }
    // After the link event in progress: the flow's owner may open a dialog.
    static void later(EscSession& s, std::function<void()> then) {
        s.view_.runLater(0, std::move(then));
    }

    EscSession& session_;
    const unsigned connection_;
};

std::shared_ptr<SettingsLink> EscSession::settingsLink() {
    return std::make_shared<FlowLink>(*this);
}

}  // namespace torvik
