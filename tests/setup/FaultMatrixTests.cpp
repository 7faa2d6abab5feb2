// Every fault the simulated router can inject, once and for ever, against
// each step that talks to the router: each run ends, without a hang, on the
// success page or on the error page with its code, the error recorded for
// the metrics and archived once, and the router reset only when the run
// changed it, a write whose outcome is unknown counting as a change.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codes/SetupError.h"
#include "tests/setup/FaultMatrixFixture.h"

namespace fault_matrix_test {
namespace {

using namespace SetupError;

constexpr bool kOnce = false;
constexpr bool kForEver = true;
constexpr int32_t kOk = S_OK;
constexpr int32_t kUnexpected = S_E_OMRARESULT_UNEXPECTED;
constexpr int32_t kInvalidInput = S_E_OMRARESULT_INVALIDINPUT;
constexpr int32_t kNotReady = S_E_OMRARESULT_NOTREADY;

// The cells, from the dispatcher's rules (a missing or generic result and a
// lost connection are tried twice, "_ErrorNotReady" and a failing GetDevices
// up to 30 times, any other named result once) and each step's own handling.
// Only the wireless step asks for the device list; the steps without a write
// meet the apply-then-drop fault on their read, where it is a lost answer.
const Cell kCells[] = {
    // Connect: the discovery is checked three times a join; a router never
    // found behind the factory network is excluded, and with none left the
    // user is asked three times.
    {Step::Connect, Fault::Named, kOnce, kOk, Reset::None},
    {Step::Connect, Fault::Named, kForEver, S_E_NO_FACTORY_RESET_SSIDS_FOUND, Reset::None},
    {Step::Connect, Fault::NotReady, kOnce, kOk, Reset::None},
    {Step::Connect, Fault::NotReady, kForEver, S_E_NO_FACTORY_RESET_SSIDS_FOUND, Reset::None},
    {Step::Connect, Fault::Drop, kOnce, kOk, Reset::None},
    {Step::Connect, Fault::Drop, kForEver, S_E_NO_FACTORY_RESET_SSIDS_FOUND, Reset::None},
    {Step::Connect, Fault::Http401, kOnce, kOk, Reset::None},
    {Step::Connect, Fault::Http401, kForEver, S_E_NO_FACTORY_RESET_SSIDS_FOUND, Reset::None},
    {Step::Connect, Fault::Http500, kOnce, kOk, Reset::None},
    {Step::Connect, Fault::Http500, kForEver, S_E_NO_FACTORY_RESET_SSIDS_FOUND, Reset::None},
    {Step::Connect, Fault::Malformed, kOnce, kOk, Reset::None},
    {Step::Connect, Fault::Malformed, kForEver, S_E_NO_FACTORY_RESET_SSIDS_FOUND, Reset::None},
    {Step::Connect, Fault::ExtraMember, kOnce, kOk, Reset::None},
    {Step::Connect, Fault::ExtraMember, kForEver, S_E_NO_FACTORY_RESET_SSIDS_FOUND, Reset::None},
    {Step::Connect, Fault::MissingMember, kOnce, kOk, Reset::None},
    {Step::Connect, Fault::MissingMember, kForEver, S_E_NO_FACTORY_RESET_SSIDS_FOUND, Reset::None},
    {Step::Connect, Fault::ApplyThenDrop, kOnce, kOk, Reset::None},
    {Step::Connect, Fault::ApplyThenDrop, kForEver, S_E_NO_FACTORY_RESET_SSIDS_FOUND, Reset::None},
    {Step::Connect, Fault::Restart, kOnce, kOk, Reset::None},
    {Step::Connect, Fault::Restart, kForEver, S_E_ADAPTER_NO_IP_TIMEOUT, Reset::None},
    // Validate: a failing radio read ends the step with its code.
    {Step::Validate, Fault::Named, kOnce, kInvalidInput, Reset::None},
    {Step::Validate, Fault::Named, kForEver, kInvalidInput, Reset::None},
    {Step::Validate, Fault::NotReady, kOnce, kOk, Reset::None},
    {Step::Validate, Fault::NotReady, kForEver, kNotReady, Reset::None},
    {Step::Validate, Fault::Drop, kOnce, kOk, Reset::None},
    {Step::Validate, Fault::Drop, kForEver, kUnexpected, Reset::None},
    {Step::Validate, Fault::Http401, kOnce, kOk, Reset::None},
    {Step::Validate, Fault::Http401, kForEver, kUnexpected, Reset::None},
    {Step::Validate, Fault::Http500, kOnce, kOk, Reset::None},
    {Step::Validate, Fault::Http500, kForEver, kUnexpected, Reset::None},
    {Step::Validate, Fault::Malformed, kOnce, kOk, Reset::None},
    {Step::Validate, Fault::Malformed, kForEver, kUnexpected, Reset::None},
    {Step::Validate, Fault::ExtraMember, kOnce, kOk, Reset::None},
    {Step::Validate, Fault::ExtraMember, kForEver, kUnexpected, Reset::None},
    {Step::Validate, Fault::MissingMember, kOnce, kOk, Reset::None},
    {Step::Validate, Fault::MissingMember, kForEver, kUnexpected, Reset::None},
    {Step::Validate, Fault::ApplyThenDrop, kOnce, kOk, Reset::None},
    {Step::Validate, Fault::ApplyThenDrop, kForEver, kUnexpected, Reset::None},
    {Step::Validate, Fault::Restart, kOnce, kUnexpected, Reset::None},
    {Step::Validate, Fault::Restart, kForEver, kUnexpected, Reset::None},
    // Internet: the cable check waits for the router and checks again on any
    // failure, three passes; the Internet is there, so nothing is written.
    {Step::Wan, Fault::Named, kOnce, kOk, Reset::None},
    {Step::Wan, Fault::Named, kForEver, kInvalidInput, Reset::None},
    {Step::Wan, Fault::NotReady, kOnce, kOk, Reset::None},
    {Step::Wan, Fault::NotReady, kForEver, kNotReady, Reset::None},
    {Step::Wan, Fault::Drop, kOnce, kOk, Reset::None},
    {Step::Wan, Fault::Drop, kForEver, kUnexpected, Reset::None},
    {Step::Wan, Fault::Http401, kOnce, kOk, Reset::None},
    {Step::Wan, Fault::Http401, kForEver, kUnexpected, Reset::None},
    {Step::Wan, Fault::Http500, kOnce, kOk, Reset::None},
    {Step::Wan, Fault::Http500, kForEver, kUnexpected, Reset::None},
    {Step::Wan, Fault::Malformed, kOnce, kOk, Reset::None},
    {Step::Wan, Fault::Malformed, kForEver, kUnexpected, Reset::None},
    {Step::Wan, Fault::ExtraMember, kOnce, kOk, Reset::None},
    {Step::Wan, Fault::ExtraMember, kForEver, kUnexpected, Reset::None},
    {Step::Wan, Fault::MissingMember, kOnce, kOk, Reset::None},
    {Step::Wan, Fault::MissingMember, kForEver, kUnexpected, Reset::None},
    {Step::Wan, Fault::ApplyThenDrop, kOnce, kOk, Reset::None},
    {Step::Wan, Fault::ApplyThenDrop, kForEver, kUnexpected, Reset::None},
    {Step::Wan, Fault::Restart, kOnce, kOk, Reset::None},
    {Step::Wan, Fault::Restart, kForEver, kUnexpected, Reset::None},
    // Wireless: the guest write is the run's first; a refusal leaves the
    // router as it was, a lost answer may not. A restart at the write counts
    // as a change too, but the reset sent after it (twice, 3 s apart) meets
    // a router that is still down.
    {Step::Lan, Fault::Named, kOnce, kInvalidInput, Reset::None},
    {Step::Lan, Fault::Named, kForEver, kInvalidInput, Reset::None},
    {Step::Lan, Fault::NotReady, kOnce, kOk, Reset::None},
    {Step::Lan, Fault::NotReady, kForEver, kNotReady, Reset::None},
    {Step::Lan, Fault::Drop, kOnce, kOk, Reset::None},
    {Step::Lan, Fault::Drop, kForEver, kUnexpected, Reset::Done},
    {Step::Lan, Fault::Http401, kOnce, kOk, Reset::None},
    {Step::Lan, Fault::Http401, kForEver, kUnexpected, Reset::Done},
    {Step::Lan, Fault::Http500, kOnce, kOk, Reset::None},
    {Step::Lan, Fault::Http500, kForEver, kUnexpected, Reset::Done},
    {Step::Lan, Fault::Malformed, kOnce, kOk, Reset::None},
    {Step::Lan, Fault::Malformed, kForEver, kUnexpected, Reset::Done},
    {Step::Lan, Fault::ExtraMember, kOnce, kOk, Reset::None},
    {Step::Lan, Fault::ExtraMember, kForEver, kUnexpected, Reset::Done},
    {Step::Lan, Fault::MissingMember, kOnce, kOk, Reset::None},
    {Step::Lan, Fault::MissingMember, kForEver, kUnexpected, Reset::Done},
    {Step::Lan, Fault::ApplyThenDrop, kOnce, kOk, Reset::None},
    {Step::Lan, Fault::ApplyThenDrop, kForEver, kUnexpected, Reset::Done},
    {Step::Lan, Fault::DevicesError, kOnce, kOk, Reset::None},
    {Step::Lan, Fault::DevicesError, kForEver, S_E_OMRARESULT_ABORTEDACTION, Reset::Done},
    {Step::Lan, Fault::Restart, kOnce, kUnexpected, Reset::Refused},
    {Step::Lan, Fault::Restart, kForEver, kUnexpected, Reset::Refused},
    // Finalize, without the Internet: the remote-management write is its one.
    {Step::Finalize, Fault::Named, kOnce, kInvalidInput, Reset::None},
    {Step::Finalize, Fault::Named, kForEver, kInvalidInput, Reset::None},
    {Step::Finalize, Fault::NotReady, kOnce, kOk, Reset::None},
    {Step::Finalize, Fault::NotReady, kForEver, kNotReady, Reset::None},
    {Step::Finalize, Fault::Drop, kOnce, kOk, Reset::None},
    {Step::Finalize, Fault::Drop, kForEver, kUnexpected, Reset::Done},
    {Step::Finalize, Fault::Http401, kOnce, kOk, Reset::None},
    {Step::Finalize, Fault::Http401, kForEver, kUnexpected, Reset::Done},
    {Step::Finalize, Fault::Http500, kOnce, kOk, Reset::None},
    {Step::Finalize, Fault::Http500, kForEver, kUnexpected, Reset::Done},
    {Step::Finalize, Fault::Malformed, kOnce, kOk, Reset::None},
    {Step::Finalize, Fault::Malformed, kForEver, kUnexpected, Reset::Done},
    {Step::Finalize, Fault::ExtraMember, kOnce, kOk, Reset::None},
    {Step::Finalize, Fault::ExtraMember, kForEver, kUnexpected, Reset::Done},
    {Step::Finalize, Fault::MissingMember, kOnce, kOk, Reset::None},
    {Step::Finalize, Fault::MissingMember, kForEver, kUnexpected, Reset::Done},
    {Step::Finalize, Fault::ApplyThenDrop, kOnce, kOk, Reset::None},
    {Step::Finalize, Fault::ApplyThenDrop, kForEver, kUnexpected, Reset::Done},
    {Step::Finalize, Fault::Restart, kOnce, kUnexpected, Reset::Refused},
    {Step::Finalize, Fault::Restart, kForEver, kUnexpected, Reset::Refused},
};

std::string Name(int32_t code) { return code == S_OK ? "S_OK" : test::Utf8(GetSetupErrorName(code)); }

TEST_P(FaultMatrixTest, EndsOnThePageAndWithTheCodeOfItsCell) {
  const Cell& cell = GetParam();
  Start(cell.step);
  ASSERT_FALSE(HasFatalFailure());
  const std::string method = TargetMethod(cell.step, cell.fault);
  Core().InjectFault(method, RouterFaultOf(cell.fault), cell.forever ? -1 : 1);
  Run();
  ASSERT_FALSE(HasFatalFailure());

  const std::vector<std::string> methods = Methods();
  EXPECT_GE(Count(methods, method), 1) << "the fault was never met";
  const std::vector<std::string> calls = services->Calls();
  if (cell.code == S_OK) {
    EXPECT_EQ(setup->CurrentPageName(), "SuccessPage");
    EXPECT_EQ(Shown("ErrorPage"), 0);
    EXPECT_EQ(Count(calls, "SendErrorLogs"), 1);
    for (const std::string& call : calls) EXPECT_FALSE(call.starts_with("RecordSetupError")) << call;
  } else {
    EXPECT_EQ(setup->CurrentPageName(), "ErrorPage");
    EXPECT_EQ(Name(setup->GetErrorCode()), Name(cell.code));
    const std::string name = Name(cell.code);
    EXPECT_EQ(Count(calls, "RecordSetupError " + name), 1);
    EXPECT_EQ(Count(calls, "ZipErrorLogs " + name), 1);
    EXPECT_EQ(Count(calls, "SendErrorLogs"), 0);
  }
  // A router never found behind the factory network: it is excluded, and
  // the user is asked three times whether the router is set up already.
  EXPECT_EQ(Shown("NoHotspotSsidsFoundPage"), cell.code == S_E_NO_FACTORY_RESET_SSIDS_FOUND ? 3 : 0);
  // A revert runs after every failure; only a changed router is reset.
  EXPECT_EQ(Count(calls, "RevertRouter changed"), cell.reset == Reset::None ? 0 : 1);
  EXPECT_EQ(Count(methods, "FactoryReset"), cell.reset == Reset::Done ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cells, FaultMatrixTest, ::testing::ValuesIn(kCells), CellName);

}  // namespace
}  // namespace fault_matrix_test
