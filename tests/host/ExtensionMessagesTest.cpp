/*
 * Round-trips the GVariant messages used for capturing a login, filling one and naming the login
 * sites of a page, then feeds the readers bad input. The Make functions build a message, and the
 * Read functions check its shape and contents before handing anything over. A rejected message
 * gives no value, or false in the case of the fill request.
 */
#include "host/ExtensionMessages.h"

#include <gtest/gtest.h>

#include <string>

namespace xyf {
namespace {

// Takes ownership of a floating or full reference.
struct Variant {
    // g_variant_ref_sink turns the floating reference of a new variant into an owned one, which
    // the destructor then releases. Null is let through so that an absent reply can take the same
    // path as the others.
    explicit Variant(GVariant* v) : v(v ? g_variant_ref_sink(v) : nullptr) {}
    ~Variant() { if (v) g_variant_unref(v); }
    GVariant* v;
};

TEST(ExtensionMessages, CaptureReplyRoundTripsAndFoundNothingReadsAsNone) {
    Variant found(MakeCaptureReply(CapturedLogin{"张三 x", "p,w\"1", "http://g.cn:81"}));
    EXPECT_EQ((CapturedLogin{"张三 x", "p,w\"1", "http://g.cn:81"}), ReadCaptureReply(found.v));
    Variant noSite(MakeCaptureReply(CapturedLogin{"u", "p", ""}));
    EXPECT_EQ((CapturedLogin{"u", "p", ""}), ReadCaptureReply(noSite.v));
    // Finding nothing is a valid message, yet it reads the same as a malformed one: the caller
    // gets no login either way.
    Variant none(MakeCaptureReply(std::nullopt));
    EXPECT_EQ(std::nullopt, ReadCaptureReply(none.v));
}

TEST(ExtensionMessages, MalformedCaptureRepliesAreNotBelieved) {
    const std::string tooLong(kMaxFieldBytes + 1, 'a');
    const char badUtf8[] = "\xff\xfe";
    // sizeof counts the closing NUL, which a serialised GVariant string must end with, so the
    // invalid UTF-8 is the only thing wrong with that field. GLib does not take a copy of the
    // array, so badUtf8 has to outlive the variant.
    GVariant* badFields[] = {
        g_variant_new_boolean(TRUE),
        g_variant_new_from_data(G_VARIANT_TYPE_STRING, badUtf8, sizeof badUtf8, TRUE, nullptr, nullptr),
        g_variant_new_string("pw"),
        g_variant_new_string(""),
    };
    GVariant* replies[] = {
        nullptr,
        g_variant_new("(ss)", "a", "b"),
        g_variant_new("(bss)", TRUE, "a", "b"),
        g_variant_new("(bsss)", TRUE, "", "pw", ""),
        g_variant_new("(bsss)", TRUE, "user", "", ""),
        g_variant_new("(bsss)", TRUE, tooLong.c_str(), "pw", ""),
        g_variant_new("(bsss)", TRUE, "user", "pw", "http://g.cn/path"),  // no site as it is written
        g_variant_new("(bsss)", TRUE, "user", "pw", "about:blank"),
        // A string that did not come through g_variant_new: its bytes are not checked on the way.
        g_variant_new_tuple(badFields, 4),
    };
    int i = 0;
    for (GVariant* reply : replies) {
        Variant owned(reply);
        EXPECT_EQ(std::nullopt, ReadCaptureReply(owned.v)) << "reply " << i++;
    }
}

TEST(ExtensionMessages, FillRequestAndReply) {
    Variant request(MakeFillRequest(FillAccount{"alice", "secret", "yzm", "http://g.cn"}));
    FillAccount read;
    ASSERT_TRUE(ReadFillRequest(request.v, read));
    EXPECT_EQ("alice", read.user);
    EXPECT_EQ("secret", read.password);
    EXPECT_EQ("yzm", read.checkField);
    EXPECT_EQ("http://g.cn", read.origin);
    Variant wrong(g_variant_new("(sss)", "a", "b", "c"));
    EXPECT_FALSE(ReadFillRequest(wrong.v, read));
    EXPECT_EQ("alice", read.user) << "a rejected request leaves the account as it was";

    Variant reply(MakeFillReply(FillResult{true, true, true}));
    EXPECT_EQ((FillResult{true, true, true}), ReadFillReply(reply.v));
    Variant partial(MakeFillReply(FillResult{false, true, false}));
    EXPECT_EQ((FillResult{false, true, false}), ReadFillReply(partial.v));
    // The first flag cannot be true while the third is false, so the reader refuses this
    // combination even though its shape is right.
    Variant impossible(MakeFillReply(FillResult{true, true, false}));
    EXPECT_EQ(std::nullopt, ReadFillReply(impossible.v));
    Variant shape(g_variant_new("(bb)", TRUE, TRUE));
    EXPECT_EQ(std::nullopt, ReadFillReply(shape.v));
}

TEST(ExtensionMessages, LoginSitesReplyNamesSitesOnly) {
    const std::vector<std::string> sites = {"http://127.0.0.1:8000", "https://login.g.cn"};
    Variant reply(MakeLoginSitesReply(sites));
    EXPECT_EQ(sites, ReadLoginSitesReply(reply.v));
    // An empty list is a valid answer and reads as an empty vector, unlike the malformed replies
    // below, which read as no value.
    Variant none(MakeLoginSitesReply({}));
    EXPECT_EQ(std::vector<std::string>{}, ReadLoginSitesReply(none.v));

    const char* notASite[] = {"", "http://g.cn/", "javascript:x"};
    for (const char* text : notASite) {
        // One bad entry voids the whole reply, including the good site before it. A trailing slash
        // is enough, because a site is written without any path.
        Variant bad(MakeLoginSitesReply({"http://g.cn", text}));
        EXPECT_EQ(std::nullopt, ReadLoginSitesReply(bad.v)) << text;
    }
    Variant tooMany(MakeLoginSitesReply(std::vector<std::string>(kMaxLoginSites + 1, "http://g.cn")));
    EXPECT_EQ(std::nullopt, ReadLoginSitesReply(tooMany.v));
    Variant shape(g_variant_new("(s)", "http://g.cn"));
    EXPECT_EQ(std::nullopt, ReadLoginSitesReply(shape.v));
    EXPECT_EQ(std::nullopt, ReadLoginSitesReply(nullptr));
}

}  // namespace
}  // namespace xyf
