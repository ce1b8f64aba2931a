// KSettingsWriter: writes settings files on a thread of its own, so that a save never holds
// the user interface while the disk syncs. It is handed bytes, never the store: a job is a
// location and the whole text for it. Jobs run one at a time in the order given, and a job
// still waiting is replaced by a newer one for the same location (the newer text supersedes
// it). Destruction finishes the job in hand and every waiting one, then ends the thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "config/SettingsWrite.h"

class KSettingsWriter {
public:
    KSettingsWriter() = default;
    KSettingsWriter(const KSettingsWriter&) = delete;
    KSettingsWriter& operator=(const KSettingsWriter&) = delete;
    ~KSettingsWriter();

    // Queues text to be written to location (WriteSettingsText, for audience); starts the thread
    // on first use.
    void Submit(std::string location, std::string text,
                KFileAudience audience = KFileAudience::User);
    // Blocks until no job is waiting or running.
    void Wait();
    // The outcomes of the jobs finished since the last call, oldest first.
    std::vector<KSaveOutcome> TakeOutcomes();
    // watcher is called on the writer's thread after each job, with the writer's lock held: it
    // must not call back into the writer. Once SetWatcher returns, the earlier one is not
    // running and is not called again.
    void SetWatcher(std::function<void()> watcher);

private:
    struct Job {
        std::string location, text;
        KFileAudience audience;
    };
    void Run();

    std::mutex lock;
    std::condition_variable wake;  // a job came, or the writer is to stop
    std::condition_variable idle;  // the queue ran empty
    std::deque<Job> jobs;
    std::vector<KSaveOutcome> outcomes;
    std::function<void()> watcher;
    bool busy = false;  // a job is being written
    bool stopping = false;
    std::thread thread;
};
