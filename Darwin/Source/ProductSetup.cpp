/*
 * Builds the application object over the shared router operations and copies their cached state
 * into the plain texts of the error sheet. The facts are gathered anew whenever the source is
 * called, so they show the state of that moment.
 */
#include "Darwin/Source/ProductSetup.h"

#include "setup/EngineSteps.h"

ErrorDetailsRouterFacts RouterFactsOf(const RouterOperations& router) {
  ErrorDetailsRouterFacts facts;
  if (router.deviceInfoValid) {
    facts.firmwareVersion = router.firmwareVersion;
    facts.modelDescription = router.description;
    facts.serialNumber = router.serialNumber;
  }
  if (!router.adapter.IsNull()) {
    const Ryx::Networking::Ip4Settings settings = router.adapter.GetIp4Settings();
    if (!settings.IsNull()) {
      facts.computerIpAddress = settings.GetAddress().ToString();
      facts.lanIpAddress = settings.GetRouter().ToString();
    }
  }
  // A default address leaves the text empty; the connection type below is copied without a
  // condition.
  if (router.wanIpAddress != Ryx::Networking::Ip4Address()) facts.wanIpAddress = router.wanIpAddress.ToString();
  facts.wanType = router.wanConnectionType;
  return facts;
}

std::unique_ptr<MacSetup> MakeProductSetup() {
  RouterOperations* router = &RouterOperations::Instance();
  auto setup = std::make_unique<MacSetup>(std::make_shared<EngineSteps>(router), std::make_shared<EngineServices>(router));
  setup->SetRouterFactsSource([router] { return RouterFactsOf(*router); });
  return setup;
}
