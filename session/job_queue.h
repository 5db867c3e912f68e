#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "session/link_jobs.h"

namespace torvik {

// The link event code the queue posts to itself (through the link's event channel): it comes
// back after every event posted before it. lParam is the queue's token.
inline constexpr uint32_t kJobSettleEvent = 0x1000;

// One link job at a time: a job asked for while another runs waits its turn, in order, and
// never takes over the running one. The link's events go to the running job.
class JobQueue final : private JobControl {
  public:
    // What the queue needs from its owner.
    class Host {
      public:
        virtual ~Host() = default;
        // Posts kJobSettleEvent with `token` behind the events posted so far.
        virtual void postSettle(intptr_t token) = 0;
        // Runs `then` after `ms` milliseconds on the owner's thread.
        virtual void runAfter(uint32_t ms, std::function<void()> then) = 0;
        // A job started, ended or was queued.
        virtual void jobsChanged() = 0;
        // The connection jobs run on now.
        [[nodiscard]] virtual unsigned connection() const = 0;
    };

    JobQueue(TorvikLinkCore& link, Host& host) : link_(link), host_(host) {}
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;
    ~JobQueue() override;

    // Runs the job now, or after the running and waiting ones (first among them with `first`,
    // for the follow-up of the job that just ended).
    void submit(std::unique_ptr<LinkJob> job, bool first = false);
    [[nodiscard]] LinkJob* running() const { return running_.get(); }
    [[nodiscard]] const std::deque<std::unique_ptr<LinkJob>>& waiting() const { return waiting_; }
    [[nodiscard]] bool idle() const { return !running_ && waiting_.empty(); }

    // A link event for the running job; false when none runs.
    bool onLinkEvent(uint32_t code, intptr_t argument);
    // Ends the running job and every waiting one with `end` (the link was lost); each one's
    // onEnd runs, in order.
    void endAll(JobEnd end, const std::string& reason);
    // The control the running job was started with, for owners that answer a job later.
    [[nodiscard]] JobControl& control() { return *this; }

  private:
    // JobControl
    TorvikLinkCore& link() override { return link_; }
    void finish(JobEnd end, std::string reason) override;
    void afterPosted(std::function<void()> then) override;
    void after(uint32_t ms, std::function<void()> then) override;
    [[nodiscard]] unsigned connection() const override { return host_.connection(); }

    void startNext();

    TorvikLinkCore& link_;
    Host& host_;
    std::unique_ptr<LinkJob> running_;
    std::deque<std::unique_ptr<LinkJob>> waiting_;
    // The job that ended last: it may still be on the stack (it ended itself).
    std::unique_ptr<LinkJob> retired_;
    // Counts started jobs: a settle or a timer of a job that ended does nothing.
    uint64_t serial_ = 0;
    std::vector<std::pair<intptr_t, std::function<void()>>> settles_;
    intptr_t nextToken_ = 0;
    bool starting_ = false;
};

}  // namespace torvik
