#pragma once
#include "protocol/Payloads.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

namespace xyf {

// One save prompt at a time. The prompt waits in a nested main loop, so a login captured in
// another tab meanwhile arrives inside it; that record waits its turn and is handled once the
// open one is answered, in the order they came. Each waiting record is handled from the main
// loop, not inside the answered one's handling, so the tab host that sent the answered record
// is not held while the next prompt is open. Records are queued whole, as they arrived.
class SavePromptQueue {
public:
    using Handle = std::function<void(const CapturedAccount& record)>;
    // Runs a step from the main loop, after what runs now has returned.
    using RunSoon = std::function<void(std::function<void()> step)>;

    SavePromptQueue(Handle handle, RunSoon runSoon);
    ~SavePromptQueue();
    SavePromptQueue(const SavePromptQueue&) = delete;
    SavePromptQueue& operator=(const SavePromptQueue&) = delete;

    // Handles the record now when nothing is being handled, else queues it.
    void Arrive(CapturedAccount record);
    // A record is being handled (its prompt may be open), or waits for its turn.
    bool Busy() const { return busy_; }
    std::size_t Waiting() const { return waiting_.size(); }

private:
    void HandleNow(const CapturedAccount& record);
    void Next();

    Handle handle_;
    RunSoon runSoon_;
    std::deque<CapturedAccount> waiting_;
    bool busy_ = false;
    // Shared with the step handed to the main loop, which must not run once the queue is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace xyf
