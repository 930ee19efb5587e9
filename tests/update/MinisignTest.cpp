/*
 * Checks the parsing of public keys and the verdicts of VerifyMinisign. The key test compares a
 * key file with the same key given as one line and runs without outside tools. The other tests
 * sign data with the minisign program, alter the data or a line of the signature, and check which
 * SignatureCheck comes back; they are skipped where the program is not installed. ReplaceLine and
 * ToCrLf make the alterations, and TestKey supplies the public key that the unaltered signatures
 * are checked with.
 */
#include "update/Minisign.h"

#include "UpdateTestKeys.h"

#include <gtest/gtest.h>

#include <functional>

namespace xyf {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Uses EXPECT because a fatal ASSERT cannot stand in a function that returns a value. After a
// failed parse the caller gets a default key, and the test goes on to fail without reading an
// empty optional.
MinisignPublicKey TestKey() {
    const auto key = ParseMinisignPublicKey(ReadFile(test::TestPublicKeyFile()));
    EXPECT_TRUE(key);
    return key.value_or(MinisignPublicKey{});
}

std::string ReplaceLine(const std::string& text, int index, const std::function<std::string(std::string)>& edit) {
    std::string out;
    std::size_t start = 0;
    for (int i = 0; start < text.size(); ++i) {
        std::size_t lf = text.find('\n', start);
        if (lf == std::string::npos) lf = text.size();
        std::string line = text.substr(start, lf - start);
        out += i == index ? edit(line) : line;
        if (lf < text.size()) out += '\n';
        // If the last line had no line feed, lf is the text's size, start lands one past it and
        // the loop ends.
        start = lf + 1;
    }
    return out;
}

// Turns "a\nb\n" into "a\r\nb\r\n". It expects plain line feeds: a text that has CRLF already
// would get a second carriage return.
std::string ToCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The build's key is the test key unless a release key was configured.
TEST(MinisignTest, BuildKeyParsesAndPublicKeyFileMatchesItsLine) {
    const MinisignPublicKey fromFile = TestKey();
    const auto fromLine = ParseMinisignPublicKey("RWQLMQstJsazY9vkY68GkcjvMT522BdMoSImBWEwTdFmnb7clqqve8hr");
    ASSERT_TRUE(fromLine);
    EXPECT_EQ(fromLine->keyId, fromFile.keyId);
    EXPECT_EQ(fromLine->key, fromFile.key);
    EXPECT_FALSE(ParseMinisignPublicKey("RWQLMQstJsazY9vkY68GkcjvMT522BdMoSImBWEwTdFmnb7clqqve8"));  // short
    EXPECT_FALSE(ParseMinisignPublicKey("not base64 at all"));
    EXPECT_NE(UpdatePublicKey().key, MinisignPublicKey{}.key);
}

// Signatures made by Debian's minisign, in its default (hashed) and legacy form, then altered;
// our verdict and minisign's own must agree on every case.
TEST(MinisignTest, VerdictsOnAlteredSignaturesAgreeWithMinisign) {
    if (!test::HaveMinisign()) GTEST_SKIP() << "minisign is not installed";
    TempDir dir;
    // The explicit length of 25 keeps the nul and the text behind it; from the literal alone the
    // string would end after "package bytes".
    const std::string data = std::string("package bytes\0with a nul\n", 25) + std::string(5000, 'x');
    const MinisignPublicKey key = TestKey();

    // A second key pair: a signature by it names another key id.
    const std::string otherPub = dir / "other.pub", otherKey = dir / "other.key";
    // -W makes a key without a password, so that no prompt holds up the test.
    ASSERT_EQ(std::system(("minisign -G -W -p '" + otherPub + "' -s '" + otherKey + "' >/dev/null 2>&1").c_str()), 0);

    struct Case {
        const char* what;
        bool legacy;
        bool otherSigner;
        // Both alterations are applied after signing, to data and a signature that matched until
        // then.
        std::function<std::string(std::string)> alterData;
        std::function<std::string(std::string)> alterSignature;
        SignatureCheck expected;
    };
    const auto same = [](std::string s) { return s; };
    // Two of the malformed cases break the base64 in different ways: '!' is not in its alphabet,
    // and cutting one of the 88 characters of the global signature leaves 87, which is not a
    // multiple of four.
    const Case cases[] = {
        {"valid, hashed", false, false, same, same, SignatureCheck::Valid},
        {"valid, legacy", true, false, same, same, SignatureCheck::Valid},
        {"untrusted comment is not signed", false, false, same,
         [](std::string s) { return ReplaceLine(s, 0, [](std::string) { return "untrusted comment: anything"; }); },
         SignatureCheck::Valid},
        {"CRLF lines", false, false, same, ToCrLf, SignatureCheck::Valid},
        {"CRLF lines, legacy", true, false, same, ToCrLf, SignatureCheck::Valid},
        {"tampered data, hashed", false, false, [](std::string s) { s[3] ^= 1; return s; }, same,
         SignatureCheck::BadSignature},
        {"tampered data, legacy", true, false, [](std::string s) { s.back() ^= 1; return s; }, same,
         SignatureCheck::BadSignature},
        {"data cut short", false, false, [](std::string s) { s.pop_back(); return s; }, same, SignatureCheck::BadSignature},
        {"tampered trusted comment", false, false, same,
         [](std::string s) { return ReplaceLine(s, 2, [](std::string l) { return l + "!"; }); },
         SignatureCheck::BadTrustedComment},
        {"another signer's key id", false, true, same, same, SignatureCheck::WrongKey},
        {"bad base64 in the signature", false, false, same,
         [](std::string s) { return ReplaceLine(s, 1, [](std::string l) { l[5] = '!'; return l; }); },
         SignatureCheck::Malformed},
        {"bad base64 in the global signature", false, false, same,
         [](std::string s) { return ReplaceLine(s, 3, [](std::string l) { return l.substr(1); }); },
         SignatureCheck::Malformed},
        {"trusted comment line missing", false, false, same,
         [](std::string s) { return ReplaceLine(s, 2, [](std::string) { return "comment: x"; }); },
         SignatureCheck::Malformed},
        {"empty signature file", false, false, same, [](std::string) { return std::string(); }, SignatureCheck::Malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = dir / "data";
        // Each case starts again from the untouched data, because the case before left its altered
        // files under the same names.
        WriteFile(file, data);
        ASSERT_TRUE(test::MinisignSign(file, c.legacy, c.otherSigner ? otherKey : test::TestSecretKeyFile()));
        const std::string altered = c.alterData(data);
        const std::string signature = c.alterSignature(ReadFile(file + ".minisig"));
        // The altered pair goes back to disk so that minisign judges the same bytes that
        // VerifyMinisign gets from memory.
        WriteFile(file, altered);
        WriteFile(file + ".minisig", signature);

        const SignatureCheck got = VerifyMinisign(altered, signature, key);
        // Compared by name, so a failure prints words instead of enum numbers.
        EXPECT_STREQ(SignatureCheckName(got), SignatureCheckName(c.expected));
        // minisign is asked only for a yes or no here, so the two are compared on Valid against
        // everything else; the particular reason is checked by the line above.
        EXPECT_EQ(test::MinisignVerifies(file, file + ".minisig"), got == SignatureCheck::Valid);
    }
}

// An algorithm we do not know is refused before any key is tried; a key id byte changed in
// the signature line names another key.
TEST(MinisignTest, AlgorithmAndKeyIdFieldsAreChecked) {
    if (!test::HaveMinisign()) GTEST_SKIP() << "minisign is not installed";
    TempDir dir;
    WriteFile(dir / "d", "abc");
    ASSERT_TRUE(test::MinisignSign(dir / "d"));
    const std::string signature = ReadFile(dir / "d.minisig");
    // "RUQ" encodes "ED" + the first key id bits; "RWQ" is "Ed", "RXQ" an unknown "Ed"-like pair.
    const auto withFirstChars = [&](const std::string& chars) {
        return ReplaceLine(signature, 1, [&](std::string l) { return chars + l.substr(chars.size()); });
    };
    // The replacements below count on this start: the hashed form, and a key id whose first two
    // bits are zero.
    ASSERT_EQ(signature.substr(signature.find('\n') + 1, 3), "RUQ");
    // 'X' is 23 where 'U' is 20, which turns the second byte from 'D' into 't' and leaves the 'E'
    // before it alone.
    EXPECT_EQ(VerifyMinisign("abc", withFirstChars("RXQ"), TestKey()), SignatureCheck::UnknownAlgorithm);
    // 'Q' is 010000 and 'R' is 010001. The first four bits still complete the 'D', so the
    // algorithm stays the same; the last two begin the key id, which now starts with 01 instead of
    // 00.
    EXPECT_EQ(VerifyMinisign("abc", withFirstChars("RUR"), TestKey()), SignatureCheck::WrongKey);
    // The unchanged signature passes, so the two refusals above come from the replaced characters.
    EXPECT_EQ(VerifyMinisign("abc", signature, TestKey()), SignatureCheck::Valid);
}

}  // namespace
}  // namespace xyf
