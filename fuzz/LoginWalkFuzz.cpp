// What the web process may answer, and what a page may hold: the control's reply readers over
// arbitrary serialized variants, and the capture and fill walks over arbitrary field lists.
#include "host/ExtensionMessages.h"
#include "host/LoginWalk.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class Document : public xyf::LoginDocument {
public:
    std::vector<xyf::LoginInput> inputs;
    std::string origin;
    bool IsHtml() override { return true; }
    std::string Origin() override { return origin; }
    std::size_t InputCount() override { return inputs.size(); }
    xyf::LoginInput Input(std::size_t i) override { return inputs.at(i); }
    void SetValue(std::size_t i, const std::string& value) override { inputs.at(i).value = value; }
    void Focus(std::size_t i) override { (void)inputs.at(i); }
    void SubmitForm(std::size_t i) override { (void)inputs.at(i); }
};

void Replies(const std::uint8_t* data, std::size_t size) {
    const char* types[] = {"(bsss)", "(bbb)", "(ssss)", "(as)", "v"};
    GBytes* bytes = g_bytes_new(data + 1, size - 1);
    GVariant* v = g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE(types[data[0] % 5]), bytes, FALSE));
    if (auto login = xyf::ReadCaptureReply(v)) {
        if (login->user.empty() || login->password.empty() || login->user.size() > xyf::kMaxFieldBytes) std::abort();
    }
    if (auto sites = xyf::ReadLoginSitesReply(v)) {
        if (sites->size() > xyf::kMaxLoginSites) std::abort();
    }
    if (auto fill = xyf::ReadFillReply(v)) {
        if (fill->userWritten && !fill->userUsed) std::abort();
    }
    xyf::FillAccount account;
    xyf::ReadFillRequest(v, account);
    g_variant_unref(v);
    g_bytes_unref(bytes);
}

void Walks(const std::uint8_t* data, std::size_t size) {
    // Each byte is a field: its type, whether it is in a form, whether it is filled.
    const char* kinds[] = {"text", "password", "email", "hidden"};
    Document document;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = data[i];
        document.inputs.push_back({kinds[b & 3], (b & 4) ? "v" + std::to_string(i) : "", (b & 16) ? "yzm" : "",
                                   (b & 8) != 0});
    }
    if (auto found = xyf::CaptureLoginForm(document)) {
        if (found->user.empty() || found->password.empty()) std::abort();
    }
    xyf::FillAccount account{"user", "pass", size % 2 ? "yzm" : ""};
    const bool written = xyf::FillLoginForm(document, account);
    if (written && (!account.user.empty() || !account.password.empty())) std::abort();
    // A page of another site than the account's gets nothing.
    document.origin = "http://page.cn";
    xyf::FillAccount elsewhere{"user", "pass", "", "http://other.cn"};
    if (xyf::FillLoginPage({&document}, elsewhere) || elsewhere.password != "pass") std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Replies(data, size);
    Walks(data, size);
    return 0;
}
