/*
 * Checks a local HTTP peer that plays an update service, together with the helpers that build,
 * checksum and sign its packages. Archives and signatures are read back directly with minizip and
 * libcrypto, so the helpers are not judged by their own code. The peer tests start a peer, hand it
 * settings, send raw requests to its port and then compare the answers, and the peer's own record
 * of checks and downloads, with those settings. The peer must be started before its port is used.
 */
#include "sim/update/UpdatePeer.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <map>
#include <string>

#include "sim/update/UpdatePackage.h"
#include "tests/support/RawHttp.h"

namespace {

using namespace sim::update;

// attributes holds the archive's external attributes unchanged; for entries with Unix modes, the
// mode is in the upper 16 bits.
struct ZipEntry {
  std::string content;
  unsigned long attributes = 0;
};

// Goes through a temporary file because unzOpen takes a path. A file that cannot be written or is
// no archive gives an empty map, which the callers' count checks then report.
std::map<std::string, ZipEntry> ReadZip(const std::string& bytes) {
  char path[] = "/tmp/update-peer-test-XXXXXX";
  // mkstemp writes the final name over the X characters, so path must be a writable array and not
  // a pointer to a literal.
  const int fd = mkstemp(path);
  std::map<std::string, ZipEntry> entries;
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return entries;
  close(fd);
  unzFile unz = unzOpen(path);
  // If the archive did not open, the loop starts with the end status and its body never runs on a
  // null handle.
  for (int status = unz ? unzGoToFirstFile(unz) : UNZ_END_OF_LIST_OF_FILE; status == UNZ_OK;
       status = unzGoToNextFile(unz)) {
    // minizip adds no terminator when a name fills the buffer. The zeroed array and the size
    // reduced by one make sure there is one.
    char name[512] = {};
    unz_file_info info{};
    unzGetCurrentFileInfo(unz, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
    unzOpenCurrentFile(unz);
    ZipEntry entry;
    entry.attributes = info.external_fa;
    char buffer[4096];
    // Stops at the end of the entry (0) and on an error (negative). Appending exactly got bytes
    // keeps zero bytes in the content.
    for (int got; (got = unzReadCurrentFile(unz, buffer, sizeof buffer)) > 0;) entry.content.append(buffer, got);
    unzCloseCurrentFile(unz);
    entries[name] = entry;
  }
  if (unz) unzClose(unz);
  unlink(path);
  return entries;
}

// The key type in the PEM chooses the algorithm, so the same code serves RSA and ECDSA. An
// unreadable key counts as a failed verification.
bool Verifies(const std::string& publicPem, const std::string& bytes, const std::string& signature) {
  // The BIO reads from the string's own memory, so it is freed while publicPem still exists; the
  // key parsed from it lives on by itself.
  BIO* bio = BIO_new_mem_buf(publicPem.data(), static_cast<int>(publicPem.size()));
  EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  // The key is tested first, so a null one never reaches libcrypto's calls. The comparison with 1
  // matters because a failure may also be negative, which would count as true.
  const bool ok = key && EVP_DigestVerifyInit(context, nullptr, EVP_sha256(), nullptr, key) == 1 &&
                  EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                                   reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == 1;
  EVP_MD_CTX_free(context);
  EVP_PKEY_free(key);
  return ok;
}

// SerialNumber is empty on purpose: the peer must record it as a member with an empty value and
// not leave it out.
const char* kRequest =
    "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
    "<GetSoftwareByTypeRequest xmlns=\"http://tovel.example/schemas\"><SerialNumber></SerialNumber>"
    "<InstalledSoftwareType>Z9-KV430</InstalledSoftwareType><OSName>OSX_10_8</OSName>"
    "<LanguageCode>de</LanguageCode><CountryCode>AT</CountryCode></GetSoftwareByTypeRequest></s:Body></s:Envelope>";

TEST(UpdatePackageTest, BundleZipHoldsTheRelaunchLayoutWithUnixModes) {
  const std::string zip = MakeZip(BundleEntries());
  ASSERT_FALSE(zip.empty());
  const std::map<std::string, ZipEntry> entries = ReadZip(zip);
  ASSERT_EQ(entries.count("TovelConnectSetup.app/Contents/MacOS/Setup"), 1u);
  // 0100755 is a regular file (0100000) with mode 0755, or 0x81ED. Stored as 0x81ED0000, it comes
  // back through the shift by 16; without the execute bits the program could not be started after
  // unpacking.
  EXPECT_EQ(entries.at("TovelConnectSetup.app/Contents/MacOS/Setup").attributes >> 16, 0100755u);
  EXPECT_EQ(entries.count("TovelConnectSetup.app/Contents/Resources/Daemon/TovelConnectDaemon"), 1u);
  // A symlink entry carries its type, as a refused package must.
  const std::map<std::string, ZipEntry> link = ReadZip(MakeZip({{"evil", "/etc/passwd", 0777, true}}));
  ASSERT_EQ(link.count("evil"), 1u);
  // 0120000 marks a symbolic link and 0777 is its mode. The entry's content is the path the link
  // points to.
  EXPECT_EQ(link.at("evil").attributes >> 16, 0120777u);
  EXPECT_EQ(link.at("evil").content, "/etc/passwd");
  // zlib's value for a published vector.
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
}

TEST(UpdatePackageTest, SignaturesOfBothKeyKindsVerifyWithLibcrypto) {
  for (bool ecdsa : {false, true}) {
    SCOPED_TRACE(ecdsa ? "ecdsa" : "rsa");
    const SigningKey key = MakeSigningKey(ecdsa);
    ASSERT_NE(key.publicPem.find("-----BEGIN PUBLIC KEY-----"), std::string::npos);
    const std::string signature = SignSha256("package bytes", key.privatePem);
    EXPECT_TRUE(Verifies(key.publicPem, "package bytes", signature));
    // One changed letter must break the signature; without this, a check that accepts everything
    // would pass too.
    EXPECT_FALSE(Verifies(key.publicPem, "package bytez", signature));
  }
}

TEST(UpdatePeerTest, CheckIsRecordedAndAnsweredWithTheLinkAndTheCrc) {
  UpdatePeer peer;
  ASSERT_TRUE(peer.Start());
  PeerSettings settings;
  settings.package = "zip bytes";
  settings.signature = "sig";
  peer.Set(settings);

  // The SOAPAction value is sent with its double quotes, and the peer must record it with them.
  const test::RawHttpAnswer answer = test::RawRequest(
      "127.0.0.1", peer.Port(), "POST", UpdatePeer::kEndpointPath,
      {{"SOAPAction", "\"http://tovel.example/schemas/GetSoftwareByTypeRequest\""}, {"Content-Type", "text/xml"}},
      kRequest);
  ASSERT_EQ(answer.status, 200);
  EXPECT_NE(answer.body.find("<DownloadURI>" + peer.PackageUrl() + "</DownloadURI>"), std::string::npos);
  // The checksum is the CRC-32 written as a decimal number, not in hexadecimal.
  EXPECT_NE(answer.body.find("<Checksum>" + std::to_string(Crc32("zip bytes")) + "</Checksum>"), std::string::npos);
  EXPECT_NE(answer.body.find("xmlns=\"http://tovel.example/schemas\""), std::string::npos);

  const std::vector<CheckRequest> checks = peer.Checks();
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_TRUE(checks[0].parsed);
  EXPECT_EQ(checks[0].members.at("InstalledSoftwareType"), "Z9-KV430");
  EXPECT_EQ(checks[0].members.at("OSName"), "OSX_10_8");
  EXPECT_EQ(checks[0].members.at("CountryCode"), "AT");
  EXPECT_EQ(checks[0].members.at("SerialNumber"), "");
  EXPECT_EQ(checks[0].soapAction, "\"http://tovel.example/schemas/GetSoftwareByTypeRequest\"");
}

// The cases below fill these members by position, so a new or moved member changes the meaning of
// every row.
struct ServeCase {
  const char* name;
  CheckAnswer answer;
  SignatureFile signatureFile;
  int packageStatus;
  int checkStatus;
  const char* checkBodyHas;
  int signatureStatus;
  size_t signatureLength;
};

// The case by its name, in test listings.
void PrintTo(const ServeCase& c, std::ostream* os) { *os << c.name; }

class UpdatePeerServeTest : public ::testing::TestWithParam<ServeCase> {};

TEST_P(UpdatePeerServeTest, AnswersFollowTheSettings) {
  const ServeCase& c = GetParam();
  UpdatePeer peer;
  ASSERT_TRUE(peer.Start());
  PeerSettings settings;
  settings.answer = c.answer;
  settings.package = "PK-package";
  settings.signature = std::string(256, 's');
  settings.signatureFile = c.signatureFile;
  settings.packageStatus = c.packageStatus;
  peer.Set(settings);

  // Sent to the redirect path and without a SOAPAction header; the peer answers the check there as
  // well.
  const test::RawHttpAnswer check =
      test::RawRequest("127.0.0.1", peer.Port(), "POST", UpdatePeer::kRedirectPath, {}, kRequest);
  EXPECT_EQ(check.status, c.checkStatus);
  EXPECT_NE(check.body.find(c.checkBodyHas), std::string::npos);
  const test::RawHttpAnswer package =
      test::RawRequest("127.0.0.1", peer.Port(), "GET", settings.packagePath, {}, "");
  EXPECT_EQ(package.status, c.packageStatus);
  if (c.packageStatus == 200) {
    EXPECT_EQ(package.body, "PK-package");
  }
  const test::RawHttpAnswer signature =
      test::RawRequest("127.0.0.1", peer.Port(), "GET", settings.packagePath + ".sig", {}, "");
  EXPECT_EQ(signature.status, c.signatureStatus);
  // Only the length is compared, so Good and Bad signatures look alike here, at 256 bytes each.
  if (c.signatureStatus == 200) {
    EXPECT_EQ(signature.body.size(), c.signatureLength);
  }
  // Package and signature both count as downloads, even when answered with 404; the check does
  // not.
  EXPECT_EQ(peer.Downloads().size(), 2u);
}

// Each row pairs a kind of answer with a kind of signature file. The oversized signature is the
// 256 bytes set above plus 4096 more. The lambda names each test after its row, so the names must
// be unique and contain only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Peer, UpdatePeerServeTest,
    ::testing::Values(
        ServeCase{"NoUpdate", CheckAnswer::NoUpdate, SignatureFile::Good, 200, 200, "<GetSoftwareByTypeResponse xmlns=\"http://tovel.example/schemas\"/>", 200, 256},
        ServeCase{"Fault", CheckAnswer::Fault, SignatureFile::Missing, 404, 500, "<faultcode>", 404, 0},
        ServeCase{"InvalidXml", CheckAnswer::InvalidXml, SignatureFile::Bad, 200, 200, "<unclosed>", 200, 256},
        ServeCase{"Oversized", CheckAnswer::Oversized, SignatureFile::Oversized, 200, 200, "x-->", 200, 256 + 4096}),
    [](const ::testing::TestParamInfo<ServeCase>& info) { return std::string(info.param.name); });

}  // namespace
