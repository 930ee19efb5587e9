/*
 * Decides from the times it is given which hosts to question and which count as hung; it sends
 * nothing itself. The caller repeats LookAt, questions the hosts in `ask` and reports back through
 * Answered or Unanswered. Each host has at most one question out.
 */
#include "shell/tabs/HangMonitor.h"

namespace xyf {

void HangMonitor::Watch(Key host, Clock::time_point now) {
    if (hosts_.count(host)) return;
    Host& h = hosts_[host];
    h.lastAnswer = h.lastAsked = now;
}

void HangMonitor::Forget(Key host) { hosts_.erase(host); }

HangMonitor::Look HangMonitor::LookAt(Clock::time_point now) {
    Look look;
    for (auto& [key, h] : hosts_) {
        if (h.asking) {
            // The limit runs from the last answer, not from the question. By default, a host that
            // answered at 0 s and was asked at 2 s turns hung at the first look from 5 s on.
            if (!h.hung && now - h.lastAnswer >= timing_.hungAfter) {
                h.hung = true;
                look.nowHung.push_back(key);
            }
        } else if (now - h.lastAsked >= timing_.interval) {
            h.asking = true;
            h.lastAsked = now;
            look.ask.push_back(key);
        }
    }
    return look;
}

bool HangMonitor::Answered(Key host, Clock::time_point now) {
    auto it = hosts_.find(host);
    if (it == hosts_.end()) return false;
    Host& h = it->second;
    const bool wasHung = h.hung;
    h.lastAnswer = now;
    h.asking = false;
    h.hung = false;
    return wasHung;
}

void HangMonitor::Unanswered(Key host) {
    auto it = hosts_.find(host);
    // lastAnswer stays as it is, so dropping a question wins the host no extra time.
    if (it != hosts_.end()) it->second.asking = false;
}

void HangMonitor::Wait(Key host, Clock::time_point now) {
    auto it = hosts_.find(host);
    if (it == hosts_.end()) return;
    // A question still out stays out, so continued silence lists the host in nowHung again.
    it->second.hung = false;
    it->second.lastAnswer = now;
}

bool HangMonitor::Hung(Key host) const {
    auto it = hosts_.find(host);
    return it != hosts_.end() && it->second.hung;
}

}  // namespace xyf
