#include "shell/accounts/SavePromptQueue.h"

#include <utility>

namespace xyf {

SavePromptQueue::SavePromptQueue(Handle handle, RunSoon runSoon)
    : handle_(std::move(handle)), runSoon_(std::move(runSoon)) {}

SavePromptQueue::~SavePromptQueue() { *alive_ = false; }

void SavePromptQueue::Arrive(CapturedAccount record) {
    if (busy_) {
        waiting_.push_back(std::move(record));
        return;
    }
    HandleNow(record);
}

void SavePromptQueue::HandleNow(const CapturedAccount& record) {
    busy_ = true;
    // Whatever the handling does (it may throw), the next record gets its turn.
    struct Done {
        SavePromptQueue& queue;
        ~Done() { queue.Next(); }
    } done{*this};
    handle_(record);
}

void SavePromptQueue::Next() {
    if (waiting_.empty()) {
        busy_ = false;
        return;
    }
    // Still busy until the step runs: a record that comes before it goes behind the waiting ones.
    runSoon_([this, alive = alive_] {
        if (!*alive) return;
        CapturedAccount record = std::move(waiting_.front());
        waiting_.pop_front();
        HandleNow(record);
    });
}

}  // namespace xyf
