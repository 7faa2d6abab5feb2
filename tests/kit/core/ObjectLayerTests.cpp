// The object layer: struct ownership and views, value types, device URLs and
// a device's requests against a loopback server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "kit/core/Alloc.h"
#include "kit/core/ObjectLayer.h"
#include "sim/http/HttpServer.h"
#include "tests/kit/core/HttpTestModule.h"
#include "tests/kit/core/HttpTestSupport.h"
#include "tests/kit/core/KitTestSupport.h"

using namespace http_test;

namespace {

// ---- Vask::Struct ----

Vask::Struct Filled(int element = E_Ping) {
  Vask::Struct s(element);
  VASK_XML_Set_String(s.GetNode(), E_name, "n");
  VASK_XML_Set_Struct(s.GetNode(), E_output);
  VASK_XML_Set_Int(VASK_XML_Get_Struct(s.GetNode(), E_output), E_count, 4);
  return s;
}

const char* Name(const Vask::Struct& s) { return VASK_XML_GetEx_String(s.GetNode(), E_name, nullptr); }

TEST(Struct, ConstructorsSetElementAndOwnership) {
  Vask::Struct unnamed;
  EXPECT_TRUE(unnamed.IsOwning());
  EXPECT_EQ(unnamed.GetNode()->element, -1);
  Vask::Struct named(E_Ping);
  EXPECT_EQ(named.GetNode()->element, E_Ping);
  Vask::Struct view(static_cast<VASK_XML_Struct*>(nullptr));
  EXPECT_FALSE(view.IsOwning());
  EXPECT_EQ(view.GetNode(), nullptr);
  view.Clear();  // nothing to do on a view of null
}

TEST(Struct, CopyConstructionMakesAViewNotASecondOwner) {
  Vask::Struct owner = Filled();
  {
    Vask::Struct copy(owner);
    EXPECT_FALSE(copy.IsOwning());
    EXPECT_EQ(copy.GetNode(), owner.GetNode());
  }
  EXPECT_STREQ(Name(owner), "n");  // the view's end freed nothing
}

TEST(Struct, MoveRelinksMembersIntoTheNewObject) {
  Vask::Struct source = Filled();
  Vask::Struct moved(std::move(source));
  EXPECT_TRUE(moved.IsOwning());
  EXPECT_STREQ(Name(moved), "n");
  EXPECT_EQ(moved.GetNode()->element, E_Ping);
  EXPECT_EQ(source.GetNode()->value.list.head, nullptr);  // NOLINT: the moved-from object is an empty owner

  // A vector growing moves its elements; each must keep its own tree.
  std::vector<Vask::Struct> many;
  for (int i = 0; i < 20; ++i) {
    many.push_back(Filled());
    VASK_XML_Set_Int(many.back().GetNode(), E_count, i);
  }
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(VASK_XML_GetEx_Int(many[i].GetNode(), E_count, -1), i);
    EXPECT_STREQ(Name(many[i]), "n");
  }

  Vask::Struct target = Filled();
  target = std::move(moved);
  EXPECT_STREQ(Name(target), "n");
  EXPECT_TRUE(target.IsOwning());
}

TEST(Struct, AssignmentMakesAViewAndSurvivesSelfAssignment) {
  Vask::Struct owner = Filled();
  Vask::Struct& alias = owner;
  owner = alias;
  EXPECT_TRUE(owner.IsOwning());
  EXPECT_STREQ(Name(owner), "n");

  Vask::Struct other = Filled();
  other = owner;  // frees other's own tree (the leak checker sees it), views owner
  EXPECT_FALSE(other.IsOwning());
  EXPECT_EQ(other.GetNode(), owner.GetNode());
  // Assigning a view of oneself back changes nothing.
  owner = other;
  EXPECT_TRUE(owner.IsOwning());
  EXPECT_STREQ(Name(owner), "n");
  owner = std::move(other);
  EXPECT_TRUE(owner.IsOwning());
  EXPECT_STREQ(Name(owner), "n");
}

VASK_XML_Struct* OutputOf(const Vask::Struct& s) { return VASK_XML_Get_Struct(s.GetNode(), E_output); }

// A struct assigned a view of a node inside its own tree: the node (and every
// other view into the tree) must stay alive, as when a response is assigned its
// own "output". Each way of assigning, a level deeper, and what follows.
TEST(Struct, AssignedAViewIntoItsOwnTreeKeepsTheTree) {
  {
    Vask::Struct response = Filled();
    response = Vask::Struct(OutputOf(response));  // a temporary view: move assignment
    EXPECT_TRUE(response.IsOwning());
    EXPECT_EQ(response.GetNode()->element, E_output);
    EXPECT_EQ(VASK_XML_GetEx_Int(response.GetNode(), E_count, 0), 4);
  }
  {
    Vask::Struct response = Filled();
    Vask::Struct output(OutputOf(response));
    response = output;  // a named view: copy assignment; the view stays usable
    EXPECT_EQ(response.GetNode(), output.GetNode());
    EXPECT_EQ(VASK_XML_GetEx_Int(output.GetNode(), E_count, 0), 4);
    VASK_XML_Set_Int(response.GetNode(), E_count, 5);
    EXPECT_EQ(VASK_XML_GetEx_Int(output.GetNode(), E_count, 0), 5);
  }
  {
    // Two levels down, then one more assignment within the kept tree.
    Vask::Struct response = Filled();
    VASK_XML_Struct* inner = VASK_XML_Set_Struct(OutputOf(response), E_output);
    VASK_XML_Set_String(inner, E_label, "deep");
    Vask::Struct& base = response;
    base = Vask::Struct(inner);
    EXPECT_STREQ(VASK_XML_GetEx_String(response.GetNode(), E_label, nullptr), "deep");
    response = Vask::Struct(inner);  // the node in use already
    EXPECT_STREQ(VASK_XML_GetEx_String(response.GetNode(), E_label, nullptr), "deep");

    // Moving it on keeps the node in use; the source is an empty owner again.
    Vask::Struct moved(std::move(response));
    EXPECT_TRUE(moved.IsOwning());
    EXPECT_EQ(moved.GetNode(), inner);
    EXPECT_STREQ(VASK_XML_GetEx_String(moved.GetNode(), E_label, nullptr), "deep");
    EXPECT_EQ(response.GetNode()->value.list.head, nullptr);  // NOLINT: the moved-from object

    // Clear empties the node in use only; Reset frees the whole kept tree.
    moved.Clear();
    EXPECT_EQ(moved.GetNode(), inner);
    EXPECT_EQ(moved.GetNode()->value.list.head, nullptr);
    moved.Reset();
    EXPECT_TRUE(moved.IsOwning());
    EXPECT_EQ(moved.GetNode()->element, -1);
    EXPECT_EQ(moved.GetNode()->value.list.head, nullptr);
  }
  {
    // Assigned a view of another tree afterwards: the kept tree goes, the view is taken.
    Vask::Struct other = Filled(E_PingResponse);
    Vask::Struct response = Filled();
    response = Vask::Struct(OutputOf(response));
    response = other;
    EXPECT_FALSE(response.IsOwning());
    EXPECT_EQ(response.GetNode(), other.GetNode());
    // And a copy out of the kept tree survives it.
    Vask::Struct kept = Filled();
    kept = Vask::Struct(OutputOf(kept));
    Vask::Struct copy;
    ASSERT_TRUE(copy.Copy(kept));
    kept.Reset();
    EXPECT_EQ(VASK_XML_GetEx_Int(copy.GetNode(), E_count, 0), 4);
  }
}

TEST(Struct, ResetOfAViewLeavesTheViewedTree) {
  Vask::Struct owner = Filled();
  Vask::Struct view(VASK_XML_Get_Struct(owner.GetNode(), E_output));
  view.Reset();
  EXPECT_TRUE(view.IsOwning());
  EXPECT_EQ(view.GetNode()->element, -1);
  EXPECT_EQ(VASK_XML_GetEx_Int(VASK_XML_Get_Struct(owner.GetNode(), E_output), E_count, 0), 4);
  owner.Reset();
  EXPECT_EQ(owner.GetNode()->value.list.head, nullptr);
  EXPECT_EQ(owner.GetNode()->element, E_Ping);
}

TEST(Struct, CopyIsDeepAndIndependent) {
  Vask::Struct copy;
  {
    Vask::Struct source = Filled(E_PingResponse);
    ASSERT_TRUE(copy.Copy(source));
  }
  EXPECT_EQ(copy.GetNode()->element, E_PingResponse);
  EXPECT_STREQ(Name(copy), "n");
  EXPECT_EQ(VASK_XML_GetEx_Int(VASK_XML_Get_Struct(copy.GetNode(), E_output), E_count, 0), 4);

  EXPECT_TRUE(copy.Copy(static_cast<const VASK_XML_Struct*>(nullptr)));
  EXPECT_EQ(copy.GetNode()->value.list.head, nullptr);

  // A view's copy owns its tree.
  Vask::Struct owner = Filled();
  Vask::Struct view(VASK_XML_Get_Struct(owner.GetNode(), E_output));
  ASSERT_TRUE(view.Copy(view.GetNode()));
  EXPECT_TRUE(view.IsOwning());
  EXPECT_EQ(view.GetNode()->element, E_output);
  EXPECT_EQ(VASK_XML_GetEx_Int(view.GetNode(), E_count, 0), 4);

  // Copying a part of one's own tree over oneself.
  ASSERT_TRUE(owner.Copy(VASK_XML_Get_Struct(owner.GetNode(), E_output)));
  EXPECT_EQ(owner.GetNode()->element, E_output);
  EXPECT_EQ(VASK_XML_GetEx_Int(owner.GetNode(), E_count, 0), 4);
}

TEST(Struct, FailedCopyLeavesAnEmptyStruct) {
  Vask::Struct source = Filled();
  Vask::Struct copy = Filled();
  VASK_Test_FailAllocationsAfter(1);
  bool copied = copy.Copy(source);
  VASK_Test_FailAllocationsAfter(-1);
  EXPECT_FALSE(copied);
  EXPECT_EQ(copy.GetNode()->value.list.head, nullptr);
  EXPECT_STREQ(Name(source), "n");
}

TEST(Struct, SerializeWritesTheNode) {
  Vask::Struct s(E_Ping);
  VASK_XML_Set_String(s.GetNode(), E_name, "a");
  std::string text = "unchanged";
  ASSERT_TRUE(s.Serialize(kModule.methods[M_Ping].inputSchema, text, VASK_XML_SERIALIZE_JSON, 0));
  EXPECT_EQ(text, "{\n\"name\": \"a\"\n}");
  ASSERT_TRUE(s.Serialize(kModule.methods[M_Ping].inputSchema, text, VASK_XML_SERIALIZE_COMPACT, 0));
  EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"utf-8\"?><Ping xmlns=\"urn:loop:test/\"><name>a</name></Ping>");
  VASK_Test_FailAllocationsAfter(0);
  bool written = s.Serialize(kModule.methods[M_Ping].inputSchema, text, VASK_XML_SERIALIZE_JSON, 0);
  VASK_Test_FailAllocationsAfter(-1);
  EXPECT_FALSE(written);
  EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"utf-8\"?><Ping xmlns=\"urn:loop:test/\"><name>a</name></Ping>");
}

// ---- value types ----

TEST(Values, IPAddressText) {
  char buffer[16];
  EXPECT_STREQ(Vask::IPAddress(192, 168, 1, 1).ToString(buffer, sizeof buffer), "192.168.1.1");
  EXPECT_STREQ(Vask::IPAddress(255, 255, 255, 255).ToString(buffer, 16), "255.255.255.255");
  EXPECT_EQ(Vask::IPAddress(255, 255, 255, 255).ToString(buffer, 15), nullptr);
  EXPECT_STREQ(Vask::IPAddress(10, 0, 0, 1).ToString(buffer, 9), "10.0.0.1");
  EXPECT_EQ(Vask::IPAddress(10, 0, 0, 1).ToString(buffer, 8), nullptr);
  EXPECT_STREQ(Vask::IPAddress().ToString(buffer, 1), "");
  EXPECT_EQ(Vask::IPAddress().ToString(buffer, 0), nullptr);
}

TEST(Values, FromCoreValues) {
  VASK_XML_IPAddress ip = {{10, 1, 2, 3}};
  Vask::IPAddress a(&ip);
  EXPECT_FALSE(a.blank);
  EXPECT_EQ(a.octets[3], 3);
  EXPECT_TRUE(Vask::IPAddress(static_cast<const VASK_XML_IPAddress*>(nullptr)).blank);
  VASK_XML_MACAddress mac = {{0, 0x1b, 0x2c, 0x3d, 0x4e, 0xff}};
  EXPECT_EQ(Vask::MACAddress(&mac).ToValue().bytes[5], 0xff);
  EXPECT_TRUE(Vask::MACAddress(static_cast<const VASK_XML_MACAddress*>(nullptr)).blank);
  VASK_XML_UUID id = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
  EXPECT_EQ(Vask::UUID(&id).bytes[15], 16);
  EXPECT_TRUE(Vask::UUID(static_cast<const VASK_XML_UUID*>(nullptr)).IsZero());
}

// ---- Vask::Device ----

std::string UrlOf(const Vask::Device& device) {
  char* url = device.GetUrl();
  std::string text = url ? url : "(null)";
  std::free(url);
  return text;
}

TEST(Device, BaseUrl) {
  Vask::Device device;
  EXPECT_EQ(UrlOf(device), "http://:0");
  device.SetPort(80);
  EXPECT_EQ(UrlOf(device), "http://:80");  // no host: the scheme, a colon and the port
  ASSERT_TRUE(device.SetHost(Vask::IPAddress(192, 168, 1, 1)));
  device.SetSecure(true);
  EXPECT_EQ(UrlOf(device), "https://192.168.1.1:80");
  device.SetPort(65535);
  ASSERT_TRUE(device.SetHost(Vask::IPAddress(255, 255, 255, 255)));
  EXPECT_EQ(UrlOf(device), "https://255.255.255.255:65535");

  ASSERT_TRUE(device.SetUrl("http://update.test/check?x=1"));
  EXPECT_EQ(UrlOf(device), "http://update.test/check?x=1");  // whatever host, port and https say
  device.SetPort(8080);
  EXPECT_EQ(UrlOf(device), "https://255.255.255.255:8080");
  ASSERT_TRUE(device.SetUrl("http://x/"));
  device.SetSecure(false);
  EXPECT_EQ(UrlOf(device), "http://255.255.255.255:8080");
  ASSERT_TRUE(device.SetUrl("http://x/"));
  ASSERT_TRUE(device.SetHost(Vask::IPAddress()));
  ASSERT_NE(device.GetHost(), nullptr);  // a blank address gives empty text, not null
  EXPECT_STREQ(device.GetHost(), "");
  EXPECT_EQ(UrlOf(device), "http://:8080");
}

TEST(Device, StringSetters) {
  char* field = nullptr;
  ASSERT_TRUE(Vask::Device::CopyString(&field, "first"));
  ASSERT_TRUE(Vask::Device::CopyString(&field, "a longer second text"));
  EXPECT_STREQ(field, "a longer second text");
  VASK_Test_FailAllocationsAfter(0);
  EXPECT_FALSE(Vask::Device::CopyString(&field, "third"));
  VASK_Test_FailAllocationsAfter(-1);
  EXPECT_EQ(field, nullptr);
  ASSERT_TRUE(Vask::Device::CopyString(&field, "x"));
  ASSERT_TRUE(Vask::Device::CopyString(&field, nullptr));
  EXPECT_EQ(field, nullptr);

  // A setter fed its own text (or a tail of it) must not read freed memory.
  ASSERT_TRUE(Vask::Device::CopyString(&field, "short"));
  ASSERT_TRUE(Vask::Device::CopyString(&field, field));
  EXPECT_STREQ(field, "short");
  ASSERT_TRUE(Vask::Device::CopyString(&field, field + 2));
  EXPECT_STREQ(field, "ort");
  ASSERT_TRUE(Vask::Device::CopyString(&field, nullptr));

  Vask::Device device;
  device.SetTlsFlags(VASK_CLIENT_TLS_NO_HOST_CHECK);
  ASSERT_TRUE(device.SetCaFile("/ca.pem"));
  ASSERT_TRUE(device.SetCrlFile("/list.crl"));
  ASSERT_TRUE(device.SetClientCertificateFile("/c.pem"));
  ASSERT_TRUE(device.SetClientKeyFile("/k.pem"));
  ASSERT_TRUE(device.SetKeyPassword("key secret"));
  ASSERT_TRUE(device.SetKeyPassword("another key secret"));
  ASSERT_TRUE(device.SetPassword("pw"));
  ASSERT_TRUE(device.SetUserName("admin"));
  EXPECT_EQ(device.GetOptions().flags, VASK_CLIENT_TLS_NO_HOST_CHECK);
  EXPECT_STREQ(device.GetOptions().caFile, "/ca.pem");
  EXPECT_STREQ(device.GetOptions().crlFile, "/list.crl");
  EXPECT_STREQ(device.GetOptions().keyPassword, "another key secret");
  ASSERT_TRUE(device.SetCrlFile(nullptr));
  EXPECT_EQ(device.GetOptions().crlFile, nullptr);
}

// A secret setter fed the text it holds keeps it; every secret it replaces,
// and every one the device holds at its end, is wiped before its memory goes back.
TEST(Device, SecretSetters) {
  kit_test::SecretWatch watch({"pw-one", "pw-two", "key-one", "key-two"});
  {
    Vask::Device device;
    ASSERT_TRUE(device.SetKeyPassword("key-one"));
    ASSERT_TRUE(device.SetKeyPassword(device.GetOptions().keyPassword));
    EXPECT_STREQ(device.GetOptions().keyPassword, "key-one");
    ASSERT_TRUE(device.SetKeyPassword(device.GetOptions().keyPassword + 4));
    EXPECT_STREQ(device.GetOptions().keyPassword, "one");
    ASSERT_TRUE(device.SetKeyPassword("key-two"));
    ASSERT_TRUE(device.SetPassword("pw-one"));
    ASSERT_TRUE(device.SetPassword("pw-two"));
    // Out of memory: the old secret still goes, wiped; the field is null.
    VASK_Test_FailAllocationsAfter(0);
    EXPECT_FALSE(device.SetPassword("pw-one"));
    VASK_Test_FailAllocationsAfter(-1);
    ASSERT_TRUE(device.SetPassword("pw-two"));
  }
  EXPECT_GE(watch.blocks, 6);
  EXPECT_EQ(watch.leaks, 0);
}

class DeviceRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Start());
    server.SetHandler([](const sim::HttpRequest&) {
      return sim::HttpResponse::Body(200, "{\"result\":\"OK\",\"output\":{\"count\":9}}");
    });
    device.SetHost(Vask::IPAddress(127, 0, 0, 1));
    device.SetPort(server.Port());
    device.SetUserName("admin");
    device.SetPassword("pw");
    VASK_XML_Set_String(request.GetNode(), E_name, "r");
  }

  HttpLogCapture log;
  sim::HttpServer server;
  Vask::Device device;
  Vask::Struct request{E_Ping};
  Vask::Struct response{E_PingResponse};
};

TEST_F(DeviceRequests, OneRequestObjectServesEveryRequest) {
  Vask::ITarget* target = &device;
  EXPECT_EQ(device.GetRequestObject(), nullptr);
  ASSERT_EQ(target->Request(5, &kModule, M_Ping, request.GetNode(), response.GetNode()), 0);
  VASK_CLIENT_Request* kept = device.GetRequestObject();
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(target->Request(5, &kModule, M_Ping, request.GetNode(), response.GetNode()), 0);
  EXPECT_EQ(device.GetRequestObject(), kept);
  EXPECT_EQ(VASK_XML_GetEx_Int(VASK_XML_Get_Struct(response.GetNode(), E_output), E_count, 0), 9);

  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].connection, requests[1].connection);
  EXPECT_EQ(requests[0].Header("Host"), "127.0.0.1:" + std::to_string(server.Port()));
  EXPECT_EQ(requests[0].Header("X-OMRA-Authorization"), "Basic YWRtaW46cHc=");

  // Each request sees the credentials as they are then.
  device.SetPassword(nullptr);
  ASSERT_EQ(target->Request(5, &kModule, M_Ping, request.GetNode(), response.GetNode()), 0);
  EXPECT_EQ(server.Requests().at(2).Header("X-OMRA-Authorization"), "Basic YWRtaW46");
}

TEST_F(DeviceRequests, UrlOverrideIsTheWholeBase) {
  sim::HttpServer service("127.0.0.2");
  ASSERT_TRUE(service.Start());
  service.SetHandler([](const sim::HttpRequest&) {
    return sim::HttpResponse::Body(200, "{\"result\":\"OK\",\"output\":{\"count\":1}}");
  });
  ASSERT_TRUE(device.SetUrl(service.Url("/base/").c_str()));
  ASSERT_EQ(device.Request(5, &kModule, M_Ping, request.GetNode(), response.GetNode()), 0);
  ASSERT_EQ(service.RequestCount(), 1u);
  EXPECT_EQ(service.Requests()[0].target, "/base/OMRA/");
  // Setting the port drops the override: back to host and port.
  device.SetPort(server.Port());
  ASSERT_EQ(device.Request(5, &kModule, M_Ping, request.GetNode(), response.GetNode()), 0);
  EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(DeviceRequests, FailuresComeBackAsTheLayersCodes) {
  device.SetPort(ClosedPort());
  EXPECT_EQ(device.Request(1, &kModule, M_Ping, request.GetNode(), response.GetNode()), 7);
  device.SetPort(server.Port());
  device.SetTlsFlags(VASK_CLIENT_TLS_CHECK_HOST | VASK_CLIENT_TLS_NO_HOST_CHECK);
  EXPECT_EQ(device.Request(1, &kModule, M_Ping, request.GetNode(), response.GetNode()), 9);
  device.SetTlsFlags(0);
  // No memory for the URL: 8 and nothing sent.
  VASK_Test_FailAllocationsAfter(0);
  int result = device.Request(1, &kModule, M_Ping, request.GetNode(), response.GetNode());
  VASK_Test_FailAllocationsAfter(-1);
  EXPECT_EQ(result, 8);
  EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(DeviceRequests, RequestObjectCreationIsRetried) {
  // The URL may be built, the request object not.
  VASK_Test_FailAllocationsAfter(1);
  int result = device.Request(5, &kModule, M_Ping, request.GetNode(), response.GetNode());
  VASK_Test_FailAllocationsAfter(-1);
  EXPECT_EQ(result, 9);
  EXPECT_EQ(device.GetRequestObject(), nullptr);
  EXPECT_EQ(device.Request(5, &kModule, M_Ping, request.GetNode(), response.GetNode()), 0);
  EXPECT_NE(device.GetRequestObject(), nullptr);
}

}  // namespace
