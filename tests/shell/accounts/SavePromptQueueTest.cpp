/*
 * Checks that captured accounts are handled one at a time, in order of arrival. An idle queue runs
 * the handler inside Arrive; a record that comes during handling waits, and a step posted to Loop
 * takes it up on a later Turn. The tests call Arrive again from inside the handler, then turn the
 * loop by hand to watch the order.
 */
#include "shell/accounts/SavePromptQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace xyf {
namespace {

CapturedAccount Record(const std::string& user) {
    CapturedAccount r;
    r.location = "演示游戏\\" + user + "\\";
    r.user = user;
    r.password = "pw-" + user;
    r.title = "title " + user;
    return r;
}

// The main loop as far as the queue sees it: steps run when the test says.
struct Loop {
    std::vector<std::function<void()>> steps;
    SavePromptQueue::RunSoon RunSoon() {
        return [this](std::function<void()> step) { steps.push_back(std::move(step)); };
    }
    // Runs what is due now; false when nothing was.
    bool Turn() {
        if (steps.empty()) return false;
        // The list is taken out first because a step may post another while it runs, which would
        // otherwise grow the vector under the iteration. The new step waits for the next Turn.
        auto due = std::move(steps);
        steps.clear();
        for (auto& s : due) s();
        return true;
    }
};

TEST(SavePromptQueue, ARecordArrivingWhileAPromptIsOpenWaitsItsTurn) {
    Loop loop;
    std::vector<std::string> shown;  // prompts as they open and close
    std::unique_ptr<SavePromptQueue> queue;
    // Emptied by the exchange before it is called, so only the prompt for a adds b and c. Left
    // set, later prompts would add two more each and the Turn loop below would never end.
    std::function<void()> insidePrompt;
    queue = std::make_unique<SavePromptQueue>(
        [&](const CapturedAccount& r) {
            shown.push_back("open " + r.user);
            // Records that come while this prompt waits in its nested loop.
            if (insidePrompt) std::exchange(insidePrompt, nullptr)();
            shown.push_back("close " + r.user);
        },
        loop.RunSoon());

    insidePrompt = [&] {
        queue->Arrive(Record("b"));
        queue->Arrive(Record("c"));
        EXPECT_EQ(queue->Waiting(), 2u);
    };
    queue->Arrive(Record("a"));
    EXPECT_EQ(shown, (std::vector<std::string>{"open a", "close a"})) << "one prompt at a time";
    // Busy covers the gap between prompts too: none is open now, but b and c still wait.
    EXPECT_TRUE(queue->Busy());

    // A record arriving between two prompts goes behind those that wait.
    queue->Arrive(Record("d"));
    while (loop.Turn()) {
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"open a", "close a", "open b", "close b", "open c", "close c",
                                               "open d", "close d"}));
    EXPECT_FALSE(queue->Busy());
    EXPECT_EQ(queue->Waiting(), 0u);

    // Idle again: the next record is handled at once.
    shown.clear();
    queue->Arrive(Record("e"));
    EXPECT_EQ(shown, (std::vector<std::string>{"open e", "close e"}));
    EXPECT_FALSE(loop.Turn());
}

TEST(SavePromptQueue, RecordsArriveWhole) {
    Loop loop;
    std::vector<CapturedAccount> handled;
    SavePromptQueue* self = nullptr;
    CapturedAccount second = Record("b");
    second.kind = kCaptureKindManual;
    SavePromptQueue queue(
        [&](const CapturedAccount& r) {
            // Empty only during the first call, since the push comes after this line; pushing
            // first would mean b never arrives.
            if (handled.empty()) self->Arrive(second);
            handled.push_back(r);
        },
        loop.RunSoon());
    self = &queue;
    queue.Arrive(Record("a"));
    loop.Turn();
    ASSERT_EQ(handled.size(), 2u);
    EXPECT_EQ(handled[0], Record("a"));
    EXPECT_EQ(handled[1], second);
}

TEST(SavePromptQueue, AFailedHandlingDoesNotStopTheQueue) {
    Loop loop;
    std::vector<std::string> handled;
    SavePromptQueue* self = nullptr;
    SavePromptQueue queue(
        [&](const CapturedAccount& r) {
            handled.push_back(r.user);
            if (r.user == "a") {
                // b is already waiting when the throw comes, so its step must be posted even
                // though the exception leaves Arrive.
                self->Arrive(Record("b"));
                throw std::runtime_error("profile not written");
            }
        },
        loop.RunSoon());
    self = &queue;
    EXPECT_THROW(queue.Arrive(Record("a")), std::runtime_error);
    EXPECT_TRUE(loop.Turn());
    EXPECT_EQ(handled, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(queue.Busy());
}

TEST(SavePromptQueue, AStepLeftAfterTheQueueWentDoesNothing) {
    Loop loop;
    int handled = 0;
    {
        // The inner scope destroys the queue while b waits; the step stays in Loop, which lives
        // on.
        SavePromptQueue* self = nullptr;
        SavePromptQueue queue(
            [&](const CapturedAccount&) {
                if (++handled == 1) self->Arrive(Record("b"));
            },
            loop.RunSoon());
        self = &queue;
        queue.Arrive(Record("a"));
    }
    // True shows the step was still there and ran; the count of 1 shows it did not reach the
    // handler.
    EXPECT_TRUE(loop.Turn());
    EXPECT_EQ(handled, 1);
}

}  // namespace
}  // namespace xyf
