#pragma once
// The line protocol between the end-to-end shell fixture and its host processes: one line per
// message, words separated by blanks, texts escaped so that they stay one word.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace xyf::fixture {

inline std::string Escape(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case ' ': out += "\\s"; break;
        case '\t': out += "\\t"; break;
        default: out += static_cast<char>(c);
        }
    }
    return out.empty() ? "\\0" : out;  // an empty text is still a word
}

inline std::string Unescape(const std::string& word) {
    std::string out;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '\\' || i + 1 == word.size()) {
            out += word[i];
            continue;
        }
        switch (word[++i]) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 's': out += ' '; break;
        case 't': out += '\t'; break;
        case '0': break;
        default: out += word[i];
        }
    }
    return out;
}

inline std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Lines over a connected socket; blocking writes, reads by whoever polls the descriptor.
class Link {
public:
    explicit Link(int fd) : fd_(fd) {}
    int Fd() const { return fd_; }

    bool Send(const std::string& line) {
        std::string data = line + "\n";
        std::size_t done = 0;
        while (done < data.size()) {
            ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Reads what is there (blocking when wait is set); false at end of stream.
    bool Fill(bool wait) {
        if (!wait) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) return true;
        }
        char buffer[4096];
        ssize_t n;
        do n = ::read(fd_, buffer, sizeof buffer);
        while (n < 0 && errno == EINTR);
        if (n <= 0) return false;
        pending_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    std::optional<std::string> NextLine() {
        const std::size_t end = pending_.find('\n');
        if (end == std::string::npos) return std::nullopt;
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return line;
    }

private:
    int fd_;
    std::string pending_;
};

}  // namespace xyf::fixture
