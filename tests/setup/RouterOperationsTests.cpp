// The router operations object: the factory network name rule, the factory
// password as a setting, Reset and the release of the device.
#include <gtest/gtest.h>

#include <fstream>

#include "codes/SetupError.h"
#include "tests/setup/RouterOperationsFixture.h"

namespace router_ops_test {
namespace {

using sim::router::RouterFault;

// The name is "Tovel" plus the last five units of the serial number. "13B10C27AB3C" has twelve, so
// the first seven are dropped and "7AB3C" stays. A serial of five or fewer is used whole, and an
// empty one leaves the bare prefix.
TEST(RouterOperationsRules, DefaultSsidIsTovelAndTheSerialsLastFiveUnits) {
  const struct {
    const char* serial;
    const char* ssid;
  } cases[] = {
      {"ABCDEFGH", "TovelDEFGH"},
      {"XYZ", "TovelXYZ"},
      {"", "Tovel"},
      {"VWXYZ", "TovelVWXYZ"},
      {"13B10C27AB3C", "Tovel7AB3C"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RouterOperations::DefaultSsidFromSerialNumber(c.serial), Ryx::String(c.ssid)) << c.serial;
}

TEST(RouterOperationsRules, TheFactoryPasswordIsTheBundledSetting) {
  // The password is shared by the whole process, so it is emptied first; otherwise a value left by
  // an earlier test could satisfy the check below.
  RouterOperations::SetFactoryAdminPassword(Ryx::String());
  EXPECT_TRUE(RouterOperations::LoadFactoryAdminPassword(TCS_DEFAULTS_PLIST));
  EXPECT_EQ(RouterOperations::GetFactoryAdminPassword(), Ryx::String("pelto"));

  test::TempRoots roots;
  const std::string without = roots.Root() + "/defaults.plist";
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // it is loaded.
  std::ofstream(without) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                             "<dict><key>SomethingElse</key><string>x</string></dict>\n</plist>\n";
  // A readable plist without the setting makes the load fail, and the password loaded before stays
  // in force instead of being emptied.
  EXPECT_FALSE(RouterOperations::LoadFactoryAdminPassword(without.c_str()));
  EXPECT_EQ(RouterOperations::GetFactoryAdminPassword(), Ryx::String("pelto"));
}

// With the shared password empty, constructing the object has to find it in defaults.plist among
// the published application's resources. The file must be in place and the application published
// before the object is made.
TEST(RouterOperationsRules, WithoutTheSettingInstalledTheApplicationsBundledDefaultsGiveIt) {
  test::TempRoots roots;
  test::TestApplication app(roots.Root() + "/dist");
  ASSERT_TRUE(app.MakeBundle());
  std::ifstream bundled(TCS_DEFAULTS_PLIST, std::ios::binary);
  std::ofstream(app.ResourcesPath() + "/defaults.plist", std::ios::binary) << bundled.rdbuf();
  ApplicationBase::ScopedInstance published(&app);
  RouterOperations::SetFactoryAdminPassword(Ryx::String());
  RouterOperations ops;
  EXPECT_EQ(ops.adminPassword, Ryx::String("pelto"));
  EXPECT_EQ(RouterOperations::GetFactoryAdminPassword(), Ryx::String("pelto"));
}

TEST(RouterOperationsRules, OneObjectForTheProcess) {
  EXPECT_EQ(&RouterOperations::Instance(), &RouterOperations::Instance());
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class RouterOperationsObjectTest : public RouterOperationsTest {};

TEST_F(RouterOperationsObjectTest, TheLoopsServicesHandTheThreadAndTheExitToTheObject) {
  BeginDiscovered();
  RouterPartOfServices services(ops.get());
  ClockThread other(clock);
  services.SetThreadInterface(&other);
  EXPECT_EQ(ops->threadInterface, &other);
  EXPECT_EQ(services.GetRouterModelNumber(), Ryx::String("KV430"));
  services.ReleaseDevice();
  EXPECT_EQ(ops->device, nullptr);
  // Services made without an object work on the process-wide one, while those above were given the
  // fixture's.
  EXPECT_EQ(&RouterPartOfServices().Router(), &RouterOperations::Instance());
}

// Only Begin runs here, with no discovery, so these are the values construction itself leaves.
TEST_F(RouterOperationsObjectTest, ANewObjectIsResetWithTheAdminUserOnPort80) {
  Begin();
  ASSERT_NE(ops->device, nullptr);
  EXPECT_STREQ(ops->device->GetUserName(), "admin");
  EXPECT_EQ(ops->device->GetPort(), 80);
  EXPECT_FALSE(ops->device->IsSecure());
  EXPECT_EQ(ops->adminPassword, Ryx::String("pelto"));
  EXPECT_EQ(ops->wanConnectionType, 2);
  EXPECT_TRUE(ops->routerAddress.IsEmpty());
  EXPECT_FALSE(ops->deviceInfoValid);
}

TEST_F(RouterOperationsObjectTest, ResetForgetsTheConnectionAndGoesBackToTheFactoryPassword) {
  // The router takes its configuration when Begin starts it, so both values must be set before
  // that.
  config.adminPassword = "own-secret";
  config.serialNumber = "ABCDEFGH";
  Begin();
  ASSERT_EQ(ops->Discover(Address(), "own-secret"), 0);
  ASSERT_TRUE(ops->adminPasswordWorks);
  EXPECT_EQ(ops->defaultSsid, Ryx::String("TovelDEFGH"));
  // Fields are given values that differ from what Reset leaves, such as 0 against 2 for the
  // connection type, so the checks after it cannot pass by accident.
  ops->routerChanged = true;
  ops->forceDiscovery = true;
  ops->radioInfoCached = true;
  ops->sideEffects = 0x08;
  ops->lastResult = SetupError::S_E_OMRARESULT_NOTREADY;
  ops->wanConnectionType = 0;
  ops->wanIpAddress = Ryx::Networking::Ip4Address(127, 254, 0, 20);
  ops->routerSsid = "HomeNet";
  ops->routerWirelessKey = "secret-key";

  ops->Reset();
  EXPECT_EQ(ops->lastResult, 0);
  EXPECT_EQ(ops->sideEffects, 0u);
  EXPECT_TRUE(ops->adapter.GetId().IsEmpty());
  EXPECT_TRUE(ops->routerAddress.IsEmpty());
  EXPECT_TRUE(ops->routerSsid.IsEmpty());
  EXPECT_TRUE(ops->routerWirelessKey.IsEmpty());
  EXPECT_EQ(ops->adminPassword, Ryx::String("pelto"));
  EXPECT_FALSE(ops->forceDiscovery);
  EXPECT_FALSE(ops->deviceInfoValid);
  EXPECT_FALSE(ops->supportsLocalUi);
  EXPECT_TRUE(ops->modelNumber.IsEmpty());
  EXPECT_TRUE(ops->description.IsEmpty());
  EXPECT_TRUE(ops->firmwareVersion.IsEmpty());
  EXPECT_TRUE(ops->serialNumber.IsEmpty());
  EXPECT_TRUE(ops->defaultSsid.IsEmpty());
  EXPECT_EQ(ops->wanConnectionType, 2);
  EXPECT_TRUE(ops->wanIpAddress.IsEmpty());
  EXPECT_EQ(ops->threadInterface, nullptr);
  EXPECT_FALSE(ops->adminPasswordWorks);
  EXPECT_FALSE(ops->adminPasswordIsDefault);
  EXPECT_FALSE(ops->routerChanged);
  EXPECT_FALSE(ops->radioInfoCached);
  EXPECT_STREQ(ops->device->GetUserName(), "admin");
  // Reset dropped the thread, so it is put back before the object talks to the router again.
  ops->threadInterface = &thread;

  // The host stays; the credentials sent are admin and the factory password.
  Core().ClearRequests();
  // Starts as true so that the false below must come from the call. The return value tells that
  // the check was carried out, the argument whether the password was accepted.
  bool works = true;
  EXPECT_TRUE(ops->CheckAdminPassword(works));
  EXPECT_FALSE(works);
  // The router still holds "own-secret", so "pelto" was refused above; changing it on the router's
  // side lets the same stored credentials pass.
  ASSERT_EQ(Admin("core", "SetAdminPassword", {{"adminPassword", "pelto"}}).Result(), "OK");
  EXPECT_TRUE(ops->CheckAdminPassword(works));
  EXPECT_TRUE(works);
  const std::vector<sim::router::RequestRecord> requests = Core().Requests();
  // The three are the refused check, the password change made by the test, and the accepted check,
  // hence the indexes 0 and 2.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_TRUE(requests[0].credentialsPresent);
  EXPECT_FALSE(requests[0].credentialsValid);
  EXPECT_TRUE(requests[2].credentialsValid);

  // Any address after Reset is a full discovery, even the same one.
  Core().ClearRequests();
  ops->Reset();
  ops->threadInterface = &thread;
  EXPECT_EQ(ops->Discover(Address(), "pelto"), 0);
  EXPECT_EQ(Methods(), (std::vector<std::string>{"GetDeviceInfo", "CheckAdminPassword", "IsAdminPasswordDefault"}));
}

TEST_F(RouterOperationsObjectTest, ReleasedDeviceSendsNothing) {
  BeginDiscovered();
  ops->ReleaseDevice();
  EXPECT_EQ(ops->device, nullptr);
  // A second release must be harmless with the device already gone.
  ops->ReleaseDevice();
  Vask::Tovel_omra_core::GetDeviceInfoResponseStruct response;
  EXPECT_FALSE(ops->SendOmraRequest(VASK_Tovel_omra_Method_GetDeviceInfo, nullptr, response.GetNode()));
  EXPECT_TRUE(SetupError::Failed(ops->lastResult));
  ops->Reset();
  // Requests were last cleared by BeginDiscovered, so this covers both releases, the failed send
  // and the Reset.
  EXPECT_TRUE(Core().Requests().empty());
}

}  // namespace
}  // namespace router_ops_test
