// KSettingsWriter: one worker thread and a queue of whole-file jobs.
#include "config/KSettingsWriter.h"

// Callers queue jobs through Submit, which starts the worker on first use; Run takes them one by
// one and leaves an outcome for TakeOutcomes. One mutex guards queue, outcomes, watcher and flags.
// Destruction sets stopping and joins, and Run returns only once the queue is empty, so waiting
// jobs still get written.
KSettingsWriter::~KSettingsWriter() {
    if (!thread.joinable()) return;
    {
        const std::lock_guard<std::mutex> hold(lock);
        stopping = true;
    }
    wake.notify_all();
    thread.join();
}

void KSettingsWriter::Submit(std::string location, std::string text, KFileAudience audience) {
    {
        const std::lock_guard<std::mutex> hold(lock);
        bool replaced = false;
        // A job being written has already left the queue, so newer text for its location waits as
        // a new job.
        for (Job& waiting : jobs) {
            if (waiting.location == location) {
                waiting.text = std::move(text);
                replaced = true;
                break;
            }
        }
        if (!replaced) jobs.push_back({std::move(location), std::move(text), audience});
        if (!thread.joinable()) thread = std::thread(&KSettingsWriter::Run, this);
    }
    wake.notify_one();
}

void KSettingsWriter::Wait() {
    std::unique_lock<std::mutex> hold(lock);
    // An empty queue is not enough: Run pops a job before writing it, and busy covers that time.
    idle.wait(hold, [this] { return jobs.empty() && !busy; });
}

std::vector<KSaveOutcome> KSettingsWriter::TakeOutcomes() {
    const std::lock_guard<std::mutex> hold(lock);
    std::vector<KSaveOutcome> taken;
    taken.swap(outcomes);
    return taken;
}

void KSettingsWriter::Run() {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
        wake.wait(hold, [this] { return stopping || !jobs.empty(); });
        if (jobs.empty()) return;  // stopping, with nothing left to write
        Job job = std::move(jobs.front());
        jobs.pop_front();
        busy = true;
        // Unlocked during the write, so Submit and TakeOutcomes need not wait for the disk.
        hold.unlock();
        KSaveOutcome outcome = WriteSettingsText(job.location, job.text, true, job.audience);
        hold.lock();
        busy = false;
        outcomes.push_back(std::move(outcome));
        if (watcher) watcher();
        if (jobs.empty()) idle.notify_all();
    }
}

void KSettingsWriter::SetWatcher(std::function<void()> newWatcher) {
    const std::lock_guard<std::mutex> hold(lock);
    watcher = std::move(newWatcher);
}
