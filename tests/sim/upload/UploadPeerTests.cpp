/*
 * Posts signed multipart uploads to a running UploadPeer and checks both the HTTP answer and what
 * the peer recorded. The fixture starts the peer and gives it an access id, a key and an answer
 * status before the test body runs. Send signs with the same helpers that the first test compares
 * with known vectors, so a fault in a helper shows there first.
 */
#include "sim/upload/UploadPeer.h"

#include <gtest/gtest.h>

#include <string>

#include "sim/update/UpdatePackage.h"
#include "tests/support/RawHttp.h"

namespace {

using namespace sim::upload;

const char* kAccessId = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
const char* kKey = "AAECAwQFBgcICQoLDA0ODw==";  // 16 bytes 00..0F

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // The unsigned type keeps c >> 4 between 0 and 15; as a signed char, a byte such as 0xef would
  // give a negative index.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

TEST(UploadHelpersTest, PublishedVectorsAndTheStrictEncoding) {
  EXPECT_EQ(Hex(HmacSha1("Jefe", "what do ya want for nothing?")), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
  EXPECT_EQ(Base64("abc"), "YWJj");
  EXPECT_EQ(Base64("ab"), "YWI=");
  EXPECT_EQ(Unbase64("YWI="), "ab");
  EXPECT_EQ(Unbase64(kKey).size(), 16u);
  // Strict means that '-' and '.' are escaped too, although ordinary URL encoding leaves both as
  // they are.
  EXPECT_EQ(PercentEncodeStrict("a b-c.9"), "a%20b%2Dc%2E9");
  EXPECT_EQ(PercentDecode("a%20b%2Dc"), "a b-c");
}

class UploadPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer.Start());
    peer.Set({kAccessId, kKey, 200, ""});
  }

  // An upload as the application sends it, signed with key.
  test::RawHttpAnswer Send(const std::string& key, const std::string& part, const std::string& serial = "SN 123-A") {
    const std::string base = std::string(kAccessId) + "&TCLOG&4711&" + Base64("12345") + "&" + PercentEncodeStrict(serial);
    const std::string signature = Base64(HmacSha1(Unbase64(key), base));
    // The serial ends up encoded twice: SN 123-A is signed as SN%20123%2DA, and encoding the whole
    // header turns that into SN%2520123%252DA.
    const std::string auth =
        "CreateUploadAuth basestring=\"" + base + "\" signature=\"" + signature + "\" version=\"1.0\"";
    const std::string body = "--XyZ\r\nContent-Disposition: form-data; name=\"E.zip\"; filename=\"E.zip\"\r\n"
                             "Content-Type: application/octet-stream\r\n\r\n" +
                             part + "\r\n--XyZ--\r\n";
    return test::RawRequest("127.0.0.1", peer.Port(), "POST",
                            std::string(UploadPeer::kPath) + "?&errorcode=E.zip&model=KV430&sn=" +
                                PercentEncodeStrict(serial) + "&lcid=1033",
                            {{"X-Upload-Service-Type", "TCLOG"},
                             {"X-Upload-Service-AccessId", kAccessId},
                             {"Authorization", PercentEncodeStrict(auth)},
                             {"Content-Type", "multipart/form-data; boundary=XyZ"}},
                            body);
  }

  UploadPeer peer;
  const std::string zip = sim::update::MakeZip({{"Setup.log", "log", 0644, false}});
};

TEST_F(UploadPeerTest, SignedArchiveIsTakenAndEverythingElseRefused) {
  EXPECT_EQ(Send(kKey, zip).status, 200);
  EXPECT_EQ(Send("AAAAAAAAAAAAAAAAAAAAAA==", zip).status, 401);  // another key
  EXPECT_EQ(Send(kKey, "not a zip").status, 400);
  peer.Set({kAccessId, kKey, 500, ""});
  EXPECT_EQ(Send(kKey, zip).status, 500);

  // Refused uploads are recorded as well, in the order sent: index 1 is the one with the wrong
  // key, index 2 the part that is no archive.
  const std::vector<Upload> uploads = peer.Uploads();
  ASSERT_EQ(uploads.size(), 4u);
  EXPECT_TRUE(uploads[0].signatureValid);
  EXPECT_EQ(uploads[0].zipEntries, std::vector<std::string>{"Setup.log"});
  EXPECT_EQ(uploads[0].query.at("sn"), "SN 123-A");
  // The query starts with ?&, and the empty piece before the first & must not become a key.
  EXPECT_EQ(uploads[0].queryKeys, (std::vector<std::string>{"errorcode", "model", "sn", "lcid"}));
  EXPECT_EQ(uploads[0].fileName, "E.zip");
  EXPECT_FALSE(uploads[1].signatureValid);
  EXPECT_TRUE(uploads[2].zipEntries.empty());
}

}  // namespace
