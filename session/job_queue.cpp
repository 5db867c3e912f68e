/*
 * Runs link jobs one at a time: submit() queues a job and starts it when nothing runs, startNext()
 * moves waiting jobs into running_ and starts them, and finish(), reached through JobControl,
 * retires the running job and starts the next. Link events go to the running job, except
 * kJobSettleEvent, which runs the afterPosted() callback with the matching token. A serial
 * counter, raised at each start and in endAll(), lets timers and settles of ended jobs do nothing.
 */
#include "session/job_queue.h"

namespace torvik {

JobQueue::~JobQueue() {
    // The owner's follow-ups are not run when the owner itself goes.
    if (running_)
        running_->onEnd = nullptr;
    for (auto& job : waiting_)
        job->onEnd = nullptr;
}

void JobQueue::submit(std::unique_ptr<LinkJob> job, bool first) {
    if (first)
        waiting_.push_front(std::move(job));
    else
        waiting_.push_back(std::move(job));
    if (!running_ && !starting_)
        startNext();
    else
        host_.jobsChanged();
}

void JobQueue::startNext() {
    // A job that ends while it starts (a refused write) makes room for the next at once.
    starting_ = true;
    // A loop rather than a single start: a job that finishes inside start() empties running_ while
    // starting_ is set, so finish() leaves the next start to this loop instead of recursing.
    while (!running_ && !waiting_.empty()) {
        running_ = std::move(waiting_.front());
        waiting_.pop_front();
        ++serial_;
        settles_.clear();
        host_.jobsChanged();
        running_->start(*this);
    }
    starting_ = false;
    host_.jobsChanged();
}

bool JobQueue::onLinkEvent(uint32_t code, intptr_t argument) {
    // The retired job is destroyed only here, at the next event, because a job that finished
    // itself may still have been running its own code when finish() moved it aside.
    retired_.reset();
    if (code == kJobSettleEvent) {
        for (auto it = settles_.begin(); it != settles_.end(); ++it) {
            if (it->first == argument) {
                const std::function<void()> then = std::move(it->second);
                settles_.erase(it);
                then();
                return true;
            }
        }
        return false;
    }
    if (!running_)
        return false;
    running_->onLinkEvent(*this, code, argument);
    return true;
}

void JobQueue::finish(JobEnd end, std::string reason) {
    if (!running_)
        return;
    std::unique_ptr<LinkJob> job = std::move(running_);
    settles_.clear();
    if (job->onEnd)
        job->onEnd(*job, end, reason);
    retired_ = std::move(job);
    if (!starting_)
        startNext();
}

void JobQueue::afterPosted(std::function<void()> then) {
    const intptr_t token = ++nextToken_;
    settles_.emplace_back(token, std::move(then));
    host_.postSettle(token);
}

void JobQueue::after(uint32_t ms, std::function<void()> then) {
    const uint64_t serial = serial_;
    // The serial taken now differs from serial_ once the job ends or endAll() runs, so a late
    // timer is dropped.
    host_.runAfter(ms, [this, serial, then = std::move(then)] {
        if (running_ && serial_ == serial)
            then();
    });
}

void JobQueue::endAll(JobEnd end, const std::string& reason) {
    std::deque<std::unique_ptr<LinkJob>> ended;
    if (running_)
        ended.push_back(std::move(running_));
    for (auto& job : waiting_)
        ended.push_back(std::move(job));
    waiting_.clear();
    settles_.clear();
    ++serial_;
    for (auto& job : ended) {
        if (job->onEnd)
            job->onEnd(*job, end, reason);
    }
    host_.jobsChanged();
    // Follow-ups submitted by the ends run on the next connection's link.
    if (!running_ && !starting_)
        startNext();
}

}  // namespace torvik
