/*
 * Exercises the keychain code against simulated worlds on the release the builder starts out with.
 * A typical test fills the builder's keychains, starts the host in a role, calls Keychain or
 * KeychainOperation, and then checks both the result and what the simulation holds: items, lock
 * state, prompt counts and effective user. The builder is filled before Start, and later changes
 * go through simHost. The trace captured by the fixture shows how refused requests are reported.
 * The last test runs without a world.
 */
#include "platform/system/Keychain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/cf/CFOwned.h"
#include "port/host/Identity.h"
#include "port/sec/SecKeychain.h"
#include "tests/platform/system/KeychainTestSupport.h"

// The operating system of these worlds is 10.8 (release 8).
namespace Ryx {
namespace {

using MacOsX::Authorization::KeychainPassword;
using MacOsX::Authorization::KeychainWirelessPassword;
using sim::KeychainKind;
using sim::Role;
using test::Utf8;

constexpr const char* kDescription = "AirPort network password";
const std::string kCafe = "Caf\xC3\xA9 \xE2\x98\x95";  // "Café ☕"

// Keeps the order of the list, so one comparison with a vector checks members, order and count
// together.
std::vector<std::string> Labels(const Array<KeychainPassword>& items) {
  std::vector<std::string> labels;
  for (const KeychainPassword& item : items) labels.push_back(Utf8(item.GetLabel()));
  return labels;
}

// Sets no version, unlike the fixture for 10.6, so these tests run on the builder's own default.
class KeychainWifiTest : public test::KeychainTest {};

TEST_F(KeychainWifiTest, SavingWritesTheSystemAndTheLoginKeychain) {
  ASSERT_TRUE(Start(Role::Root));
  // The id must leave no mark on this release: the service checked below is built from the SSID
  // alone.
  ASSERT_TRUE(Keychain::SaveWirelessPassword("Home", "unused-id", "pw-Home-1"));
  // The entries both keychains share, in the order they are stored. The loop adds the one that
  // differs, airportd for the system keychain and SystemUIServer for the login keychain, and then
  // this test's own binary.
  const std::vector<std::string> common = {
      "/System/Library/CoreServices/Apple80211Agent.app", "/Applications/System Preferences.app",
      "/System/Library/CoreServices/Menu Extras/AirPort.menu",
      "/System/Library/PrivateFrameworks/Apple80211.framework/Versions/Current/Resources/airport"};
  for (KeychainKind kind : {KeychainKind::System, KeychainKind::Login}) {
    SCOPED_TRACE(kind == KeychainKind::System ? "system" : "login");
    auto items = Items(kind);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].label, "Home");
    EXPECT_EQ(items[0].description, kDescription);
    EXPECT_EQ(items[0].account, "AirPort");
    EXPECT_EQ(items[0].service, "com.apple.network.wlan.ssid.Home");
    EXPECT_EQ(items[0].password, "pw-Home-1");
    EXPECT_EQ(items[0].accessDescription, "Home");
    std::vector<std::string> trusted = common;
    trusted.push_back(kind == KeychainKind::System ? "/usr/libexec/airportd"
                                                   : "/System/Library/CoreServices/SystemUIServer.app");
    trusted.push_back(test::ThisProgram());
    EXPECT_EQ(items[0].trustedApplications, trusted);
  }
}

TEST_F(KeychainWifiTest, TheApplicationItselfCannotSaveAndWritesNothing) {
  ASSERT_TRUE(Start(Role::User));
  EXPECT_FALSE(Keychain::SaveWirelessPassword("Home", "", "pw-Home-1"));
  // The system keychain is not writable for the user; the login keychain is not tried.
  EXPECT_TRUE(Items(KeychainKind::System).empty());
  EXPECT_TRUE(Items(KeychainKind::Login).empty());
  // 501 is the uid of the user tester. A save that fails must leave the process with the identity
  // it had.
  EXPECT_EQ(host::EffectiveUserId(), 501u);
}

TEST_F(KeychainWifiTest, SavingReplacesEveryItemOfTheSsid) {
  // The two Home items have different shapes: the first has the fixed account and the prefixed
  // service, the second the SSID as account and a password id as service. Both have to go, so
  // neither account nor service may decide the match.
  WifiItem(builder.SystemKeychain(), "Home", "AirPort", "com.apple.network.wlan.ssid.Home", "old-1");
  WifiItem(builder.SystemKeychain(), "Home", "Home", "P-old", "old-2");
  WifiItem(builder.SystemKeychain(), "Work", "AirPort", "com.apple.network.wlan.ssid.Work", "work");
  ASSERT_TRUE(Start(Role::Root));
  ASSERT_TRUE(Keychain::SaveWirelessPassword("Home", "", "new"));
  auto items = Items(KeychainKind::System);
  // Three items at the start, less two for Home, plus the new one, makes two. Work keeps its place
  // and the new item is appended, which is why the indexes below are fixed.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].label, "Work");
  EXPECT_EQ(items[1].label, "Home");
  EXPECT_EQ(items[1].password, "new");
  // Root wrote the user's keychain as the user, and is root again.
  EXPECT_EQ(Items(KeychainKind::Login).size(), 1u);
  EXPECT_EQ(host::EffectiveUserId(), 0u);
}

TEST_F(KeychainWifiTest, DeletingRemovesTheSsidFromBothKeychains) {
  WifiItem(builder.SystemKeychain(), "Home", "AirPort", "com.apple.network.wlan.ssid.Home", "1");
  WifiItem(builder.SystemKeychain(), "Work", "AirPort", "com.apple.network.wlan.ssid.Work", "2");
  WifiItem(builder.LoginKeychain(), "Home", "AirPort", "com.apple.network.wlan.ssid.Home", "1");
  ASSERT_TRUE(Start(Role::Root));
  // Deleting an SSID that has no item counts as success and removes nothing.
  EXPECT_TRUE(Keychain::DeleteWirelessPassword("Nowhere"));
  EXPECT_EQ(Items(KeychainKind::System).size(), 2u);
  EXPECT_TRUE(Keychain::DeleteWirelessPassword("Home"));
  auto system = Items(KeychainKind::System);
  ASSERT_EQ(system.size(), 1u);
  EXPECT_EQ(system[0].label, "Work");
  EXPECT_TRUE(Items(KeychainKind::Login).empty());
}

TEST_F(KeychainWifiTest, TheLoginKeychainAnswersFirstAndOnlyRootAsksTheSystemKeychain) {
  WifiItem(builder.SystemKeychain(), "Home", "AirPort", "com.apple.network.wlan.ssid.Home", "from-system");
  WifiItem(builder.SystemKeychain(), "Work", "AirPort", "com.apple.network.wlan.ssid.Work", "work-system");
  WifiItem(builder.LoginKeychain(), "Work", "AirPort", "com.apple.network.wlan.ssid.Work", "work-login");
  // A look at the system keychain would show as a prompt.
  builder.SystemKeychain().locked = true;
  builder.SystemKeychain().unlockAnswer = "allow";
  ASSERT_TRUE(Start(Role::User));
  // The rows run in order within one world, and the prompt count adds up over them. Only the last
  // row gets as far as the locked system keychain: Home is missing from the login keychain and the
  // role is root, so the count goes from 0 to 1.
  struct Case {
    Role role;
    const char* ssid;
    const char* password;
    int64_t systemPrompts;  // so far
  };
  const Case cases[] = {
      {Role::User, "Work", "work-login", 0},
      {Role::User, "Home", "", 0},
      {Role::Root, "Work", "work-login", 0},
      {Role::Root, "Home", "from-system", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ssid << (c.role == Role::Root ? " as root" : " as the user"));
    // The role changes while the world is running, so all rows see the same items and the same
    // prompt counter.
    simHost->SetRole(c.role);
    EXPECT_EQ(Utf8(Keychain::GetWirelessPassword(c.ssid)), c.password);
    EXPECT_EQ(simHost->UnlockPrompts(KeychainKind::System), c.systemPrompts);
  }
  // Unlocked for the request, locked again after it.
  EXPECT_TRUE(simHost->IsKeychainLocked(KeychainKind::System));
}

TEST_F(KeychainWifiTest, SsidsOutsideAsciiAreFoundByTheBytesTheyWereWrittenWith) {
  // As the operating system itself stored it: the label is the SSID's UTF-8.
  WifiItem(builder.LoginKeychain(), kCafe, "AirPort", "com.apple.network.wlan.ssid." + kCafe, "cafe-pw");
  // A near match without the accent and the symbol. A lookup that dropped or replaced the
  // characters outside ASCII could return "other" here.
  WifiItem(builder.LoginKeychain(), "Cafe", "AirPort", "com.apple.network.wlan.ssid.Cafe", "other");
  ASSERT_TRUE(Start(Role::Root));
  const String cafe = String::FromUtf8(kCafe.c_str());
  EXPECT_EQ(Utf8(Keychain::GetWirelessPassword(cafe)), "cafe-pw");

  const String strom = String::FromUtf8("Str\xC3\xB6m-\xE7\xBD\x91");  // "Ström-网"
  ASSERT_TRUE(Keychain::SaveWirelessPassword(strom, "", "strom-pw"));
  EXPECT_EQ(Utf8(Keychain::GetWirelessPassword(strom)), "strom-pw");
  // The label has to survive the way into the keychain and back unchanged, and the search by label
  // must find exactly this one item.
  EXPECT_EQ(Labels(Keychain::User().GetPasswordsWithLabel(strom)), std::vector<std::string>{Utf8(strom)});
  ASSERT_TRUE(Keychain::DeleteWirelessPassword(cafe));
  EXPECT_EQ(Utf8(Keychain::GetWirelessPassword(cafe)), "");
  // Only that SSID went.
  std::vector<std::string> labels;
  // Read from the simulation, so the check does not depend on the search that is being tested. The
  // login keychain held the accented name, Cafe and then the saved SSID; taking out the first
  // leaves the other two in that order.
  for (const auto& item : Items(KeychainKind::Login)) labels.push_back(item.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Cafe", Utf8(strom)}));
}

TEST_F(KeychainWifiTest, GettingAPasswordGivesTheItemsServiceAsItsId) {
  WifiItem(builder.LoginKeychain(), "Home", "AirPort", "com.apple.network.wlan.ssid.Home", "pw");
  ASSERT_TRUE(Start(Role::User));
  String id, password;
  ASSERT_TRUE(KeychainOperation(KeychainOperation::kGetPassword, false, "Home", id, password).Execute());
  // The id is the whole service string, prefix included, and not the bare SSID.
  EXPECT_EQ(Utf8(id), "com.apple.network.wlan.ssid.Home");
  EXPECT_EQ(Utf8(password), "pw");
  // Both strings start with a value of their own, so a failed request that cleared or overwrote
  // them would show.
  String missingId = "kept", missing = "kept";
  EXPECT_FALSE(KeychainOperation(KeychainOperation::kGetPassword, false, "Work", missingId, missing).Execute());
  EXPECT_EQ(Utf8(missingId), "kept");
  EXPECT_EQ(Utf8(missing), "kept");
}

TEST_F(KeychainWifiTest, ALockedKeychainIsUnlockedForTheRequestOnlyWhenTheUserAgrees) {
  WifiItem(builder.LoginKeychain(), "Home", "AirPort", "com.apple.network.wlan.ssid.Home", "pw");
  // No answer is set for the prompt, and the first request below relies on the default one letting
  // it through.
  builder.LoginKeychain().locked = true;
  ASSERT_TRUE(Start(Role::User));
  EXPECT_EQ(Utf8(Keychain::GetWirelessPassword("Home")), "pw");
  EXPECT_TRUE(simHost->IsKeychainLocked(KeychainKind::Login));
  EXPECT_EQ(simHost->UnlockPrompts(KeychainKind::Login), 1);
  // An unlock that succeeds leaves no trace, so the single line checked further down belongs to
  // the cancelled request.
  EXPECT_TRUE(trace.messages.empty());

  ASSERT_TRUE(simHost->SetUnlockAnswer(KeychainKind::Login, "cancel"));
  EXPECT_EQ(Utf8(Keychain::GetWirelessPassword("Home")), "");
  // The two adjacent literals join into one string, so the vector has one element: a refused
  // unlock is reported by one line, and the caller gets an empty password.
  EXPECT_EQ(trace.Utf8Lines(), std::vector<std::string>{"1 KeychainOperation::GetPassword('Home'): Could not unlock "
                                                         "the USER keychain for wireless password retrieval"});
  EXPECT_TRUE(simHost->IsKeychainLocked(KeychainKind::Login));
}

TEST_F(KeychainWifiTest, TheLastHandleLocksAgainWhatItsRecordUnlocked) {
  builder.LoginKeychain().locked = true;
  ASSERT_TRUE(Start(Role::User));
  {
    Keychain first = Keychain::User();
    ASSERT_TRUE(first.UnlockIfNeeded());
    Keychain copy = first;
    // Overwriting the handle that did the unlocking drops one holder of the shared record. The
    // copy still holds it, so the keychain must stay open until the block ends and the copy goes
    // too.
    first = Keychain();
    EXPECT_FALSE(simHost->IsKeychainLocked(KeychainKind::Login));
    EXPECT_FALSE(copy.IsLocked());
  }
  EXPECT_TRUE(simHost->IsKeychainLocked(KeychainKind::Login));
  {
    // Locking by hand forgets the unlock; a plain Unlock is not remembered.
    Keychain keychain = Keychain::User();
    ASSERT_TRUE(keychain.UnlockIfNeeded());
    // After this call the handle no longer owes a lock at its end. If it did, the keychain opened
    // by the Unlock below would be closed when the block ends.
    ASSERT_TRUE(keychain.Lock());
    EXPECT_TRUE(keychain.IsLocked());
    ASSERT_TRUE(keychain.Unlock());
  }
  EXPECT_FALSE(simHost->IsKeychainLocked(KeychainKind::Login));
  // One prompt for the first UnlockIfNeeded, one for the second after the first block locked the
  // keychain again, and one for the plain Unlock after Lock: three in all.
  EXPECT_EQ(simHost->UnlockPrompts(KeychainKind::Login), 3);
}

TEST_F(KeychainWifiTest, HandlesNameTheirKeychainAndOwner) {
  ASSERT_TRUE(Start(Role::User));
  const Keychain system = Keychain::System();
  EXPECT_EQ(Utf8(system.GetPath()), "/Library/Keychains/System.keychain");
  EXPECT_EQ(system.GetOwner(), 0);
  EXPECT_TRUE(system.IsSystem());
  EXPECT_EQ(Utf8(system.GetOwnerName()), "root");
  const Keychain login = Keychain::User();
  EXPECT_EQ(Utf8(login.GetPath()), "/Users/tester/Library/Keychains/login.keychain");
  EXPECT_EQ(login.GetOwner(), 501);
  EXPECT_FALSE(login.IsSystem());
  EXPECT_EQ(Utf8(login.GetOwnerName()), "tester");
  EXPECT_EQ(Utf8(Keychain::User("tester").GetPath()), "/Users/tester/Library/Keychains/login.keychain");
  // An owner given by name is looked up among the host's users, here giving 501. A name that is
  // not found makes the whole handle null, even though a path was given.
  EXPECT_EQ(Keychain("/elsewhere.keychain", String("tester")).GetOwner(), 501);
  EXPECT_TRUE(Keychain("/elsewhere.keychain", String("ghost")).IsNull());
  EXPECT_TRUE(Keychain::User("ghost").IsNull());
  // An owner given by number may have no user entry; its name is then empty.
  EXPECT_EQ(Utf8(Keychain("/elsewhere.keychain", 777).GetOwnerName()), "");

  // Replaces the host's user list. Unlike ghost, daemon is now a known user, and User still gives
  // a null handle for it, so a known name alone is not enough.
  host::SetUsers(std::vector<host::UserEntry>{{"tester", 501, 20, "/Users/tester"}, {"daemon", 1, 1, "/var/empty"}});
  EXPECT_TRUE(Keychain::User("daemon").IsNull());

  // What names no keychain is neither locked, readable nor writable.
  for (Keychain keychain : {Keychain(), Keychain("/Library/Keychains/Other.keychain", 0)}) {
    // The first handle is null; the second has a path and an owner, but this world has no keychain
    // at that path. Both have to behave alike.
    SCOPED_TRACE(Utf8(keychain.GetPath()));
    sec::SecKeychainStatus status = 0;
    EXPECT_FALSE(keychain.GetStatus(status));
    EXPECT_FALSE(keychain.IsLocked());
    EXPECT_FALSE(keychain.IsReadable());
    EXPECT_FALSE(keychain.IsWritable());
    EXPECT_FALSE(keychain.Lock());
    // Unlock gives true here although Lock gives false, so a true result does not prove that a
    // keychain exists.
    EXPECT_TRUE(keychain.Unlock());
  }
}

TEST_F(KeychainWifiTest, GenericPasswordsWithTheirLabels) {
  // The fields are label, description, account, service and password. The first item has no label,
  // and only the second has the Wi-Fi description.
  builder.LoginKeychain().items = {
      {"", "no label", "a", "s0", "p0"},
      {"Home", kDescription, "AirPort", "com.apple.network.wlan.ssid.Home", "p1"},
      {"Mail", "", "me", "imap", "p2"},
  };
  ASSERT_TRUE(Start(Role::User));
  Keychain login = Keychain::User();
  EXPECT_TRUE(login.IsReadable());
  EXPECT_TRUE(login.IsWritable());
  auto all = login.GetAllPasswords();
  // The item without a label is left out of the list, so Mail is at index 1 and not 2.
  EXPECT_EQ(Labels(all), (std::vector<std::string>{"Home", "Mail"}));
  ASSERT_EQ(all.Size(), 2);
  EXPECT_EQ(Utf8(all[1].GetAccount()), "me");
  EXPECT_EQ(Utf8(all[1].GetService()), "imap");
  // A listed item carries its attributes but not its password. The password has to be asked for
  // with GetPassword on the keychain, as is done below.
  EXPECT_FALSE(all[1].HasPassword());
  EXPECT_EQ(Utf8(all[1].GetPassword()), "");
  EXPECT_EQ(Labels(login.GetPasswordsWithLabel("Mail")), std::vector<std::string>{"Mail"});
  EXPECT_TRUE(login.GetPasswordsWithLabel("").IsEmpty());
  auto wireless = login.GetAllWirelessPasswords();
  ASSERT_EQ(wireless.Size(), 1);
  EXPECT_EQ(Utf8(wireless[0].GetLabel()), "Home");

  // Empty fields in the pattern match anything: Mail is found although its account is "me" and its
  // service is "imap". A field that is filled in has to agree, so the account "you" in the next
  // check finds nothing.
  EXPECT_EQ(Utf8(login.GetPassword(KeychainPassword::Create("Mail", "", "", ""))), "p2");
  EXPECT_EQ(Utf8(login.GetPassword(KeychainPassword::Create("Mail", "", "you", ""))), "");
  // Description, account and service all fit the first item, but a pattern without a label finds
  // nothing.
  EXPECT_EQ(login.FindItem(KeychainPassword::Create("", "no label", "a", "s0")), nullptr);
  EXPECT_TRUE(login.FindWirelessPassword("Mail").IsEmpty());

  // No label or no password: nothing is saved.
  EXPECT_FALSE(login.SavePassword(KeychainPassword::Create("", "d", "a", "s", "x"), {}));
  EXPECT_FALSE(login.SavePassword(KeychainPassword::Create("Notes", "", "", ""), {}));
  ASSERT_TRUE(login.SavePassword(KeychainPassword::Create("Notes", "", "", "", "n1"), {}));
  // The item reference is handed to cf::Owned, which releases it when the test ends.
  cf::Owned<sec::SecKeychainItemRef> found(login.FindItem(KeychainPassword::Create("Notes", "", "", "")));
  ASSERT_TRUE(found);
  EXPECT_EQ(Utf8(KeychainPassword::FromItem(found.Get()).GetLabel()), "Notes");
  EXPECT_EQ(Utf8(login.GetPassword(KeychainPassword::Create("Notes", "", "", ""))), "n1");
  EXPECT_TRUE(login.DeletePassword(KeychainPassword::Create("Notes", "", "", "")));
  // The three items from the start remain: the refused saves added nothing, and the deletion took
  // only Notes.
  EXPECT_EQ(Items(KeychainKind::Login).size(), 3u);
}

TEST_F(KeychainWifiTest, WirelessItemsCarryTheReleaseSevenAttributes) {
  ASSERT_TRUE(Start(Role::User));
  const KeychainWirelessPassword empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(Utf8(empty.GetDescription()), kDescription);
  EXPECT_EQ(Utf8(empty.GetAccount()), "AirPort");
  // Without an SSID the service is empty, not the bare prefix.
  EXPECT_EQ(Utf8(empty.GetService()), "");
  KeychainWirelessPassword item("Home", "P", "pw");
  EXPECT_EQ(Utf8(item.GetLabel()), "Home");
  EXPECT_EQ(Utf8(item.GetAccount()), "AirPort");
  EXPECT_EQ(Utf8(item.GetService()), "com.apple.network.wlan.ssid.Home");
  EXPECT_TRUE(item.HasPassword());
  // On this release the id does not reach the service, which stays derived from the SSID; under
  // 10.6 the same call changes it.
  item.SetPasswordId("Q");
  EXPECT_EQ(Utf8(item.GetService()), "com.apple.network.wlan.ssid.Home");
  // Copies share the record.
  KeychainPassword copy = item;
  copy.SetPassword("other");
  EXPECT_EQ(Utf8(item.GetPassword()), "other");
  // The second argument is the password id, so an item made from two arguments has no password.
  EXPECT_FALSE(KeychainWirelessPassword("Home", "P").HasPassword());
}

TEST_F(KeychainWifiTest, RequestsThatCannotRunSayWhy) {
  ASSERT_TRUE(Start(Role::User));
  String id, password;
  // An operation code that is not known makes Execute return false, and the traced line names the
  // code.
  EXPECT_FALSE(KeychainOperation(-2, false, "Home", id, password).Execute());
  EXPECT_FALSE(KeychainOperation(2, false, "Home", id, password).Execute());
  // The login name now belongs to no known user, so the user's keychain cannot be opened. The
  // getter reports that only by an empty password; the reason is in the trace.
  host::SetLoginName("ghost");
  EXPECT_EQ(Utf8(Keychain::GetWirelessPassword("Home")), "");
  EXPECT_EQ(trace.Utf8Lines(), (std::vector<std::string>{
                                   "0 KeychainOperation(-2) is not a valid operation!",
                                   "0 KeychainOperation(2) is not a valid operation!",
                                   "0 KeychainOperation::GetPassword('Home'): Could not open the USER keychain!",
                               }));
}

TEST_F(KeychainWifiTest, AFailedCreateIsTracedWithItsStatus) {
  ASSERT_TRUE(Start(Role::Root));
  ASSERT_TRUE(simHost->SetKeychainLocked(KeychainKind::System, true));
  Keychain system = Keychain::System();
  // SavePassword does not unlock the keychain itself. The create is attempted on the locked
  // keychain, fails, and its status goes into the trace.
  EXPECT_FALSE(system.SavePassword(KeychainWirelessPassword("Home", "", "pw"), {}));
  EXPECT_EQ(trace.Utf8Lines(),
            std::vector<std::string>{"0 Ryx::Keychain::SavePassword - Create SecKeychain failed: -25308"});
  // A deletion of a locked keychain's item is refused before it is tried.
  ASSERT_TRUE(simHost->SetKeychainLocked(KeychainKind::System, false));
  // The item has to exist before the keychain is locked, so that the refused deletion below has
  // something it could have removed.
  ASSERT_TRUE(system.SavePassword(KeychainWirelessPassword("Home", "", "pw"), {}));
  ASSERT_TRUE(system.Lock());
  EXPECT_FALSE(system.DeletePassword(KeychainWirelessPassword("Home")));
  EXPECT_EQ(Items(KeychainKind::System).size(), 1u);
}

// An item another program wrote, whose account is no UTF-8: it does not
// read back as it is stored, so it cannot be found again to be deleted.
TEST_F(KeychainWifiTest, AnItemThatDoesNotReadBackEndsTheDeletion) {
  ASSERT_TRUE(Start(Role::Root));
  sec::SecKeychainRef opened = nullptr;
  ASSERT_EQ(sec::SecKeychainOpen("/Library/Keychains/System.keychain", &opened), sec::errSecSuccess);
  cf::Owned<sec::SecKeychainRef> system(opened);
  // The arrays are not const because the attribute structure takes plain pointers. The bytes FF
  // and FE never occur in UTF-8.
  char label[] = "Home", description[] = "AirPort network password", account[] = "\xFF\xFE", service[] = "x";
  // Each length counts the bytes without the closing zero: "Home" is 4 and the description is 24.
  // A wrong length would store a different label or description, and the deletion might then not
  // come across the item.
  sec::SecKeychainAttribute attributes[] = {{sec::kSecLabelItemAttr, 4, label},
                                            {sec::kSecDescriptionItemAttr, 24, description},
                                            {sec::kSecAccountItemAttr, 2, account},
                                            {sec::kSecServiceItemAttr, 1, service}};
  sec::SecKeychainAttributeList list{4, attributes};
  // The password is passed with its length, 2. The two null arguments give no access settings and
  // ask for no reference to the new item.
  ASSERT_EQ(sec::SecKeychainItemCreateFromContent(sec::kSecGenericPasswordItemClass, &list, 2, "pw", system.Get(),
                                                  nullptr, nullptr),
            sec::errSecSuccess);
  // False means that an item for the SSID is still there, in contrast to an SSID that never had
  // one, where the deletion succeeds.
  EXPECT_FALSE(Keychain::DeleteWirelessPassword("Home"));
  EXPECT_EQ(Items(KeychainKind::System).size(), 1u);
  // Saving goes on after the deletion that did not happen.
  EXPECT_TRUE(Keychain::SaveWirelessPassword("Home", "", "new"));
  // The item that could not be deleted is still stored beside the new one, so a save does not
  // promise a single item per SSID.
  EXPECT_EQ(Items(KeychainKind::System).size(), 2u);
}

TEST_F(KeychainWifiTest, NoPasswordReachesTheTrace) {
  // An unusual string, so that finding it in a traced line could not be a coincidence.
  const std::string secret = "Zq8-wifi-secret-7Tt";
  const String secretText = String::FromUtf8(secret.c_str());
  WifiItem(builder.LoginKeychain(), "Work", "AirPort", "com.apple.network.wlan.ssid.Work", secret);
  ASSERT_TRUE(Start(Role::Root));
  ASSERT_TRUE(Keychain::SaveWirelessPassword("Home", "", secretText));
  EXPECT_EQ(Utf8(Keychain::GetWirelessPassword("Home")), secret);
  // Every failure that traces, with the secret at hand.
  ASSERT_TRUE(simHost->SetKeychainLocked(KeychainKind::System, true));
  EXPECT_FALSE(Keychain::System().SavePassword(KeychainWirelessPassword("Home", "", secretText), {}));
  // This save goes through the unlock prompt, so it fails at a different step from the direct
  // SavePassword above.
  ASSERT_TRUE(simHost->SetUnlockAnswer(KeychainKind::System, "deny"));
  EXPECT_FALSE(Keychain::SaveWirelessPassword("Home", "", secretText));
  simHost->SetRole(Role::User);
  ASSERT_TRUE(simHost->SetKeychainLocked(KeychainKind::Login, true));
  ASSERT_TRUE(simHost->SetUnlockAnswer(KeychainKind::Login, "cancel"));
  EXPECT_EQ(Utf8(Keychain::GetWirelessPassword("Work")), "");
  // The password string is filled beforehand, so the secret is in the request even though its
  // operation code is refused.
  String id, password = secretText;
  EXPECT_FALSE(KeychainOperation(7, false, "Home", id, password).Execute());
  // Four calls failed above, so at least four lines are expected. Without this check the loop
  // would also pass on an empty trace.
  ASSERT_GE(trace.messages.size(), 4u);
  for (const std::string& line : trace.Utf8Lines()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

// Runs without the fixture and starts no world. Calls must come back with plain results: false, an
// empty string, an empty list or null.
TEST(KeychainNullHost, NothingIsStoredAndNothingFound) {
  EXPECT_FALSE(Keychain::SaveWirelessPassword("Home", "", "pw"));
  EXPECT_EQ(Utf8(Keychain::GetWirelessPassword("Home")), "");
  // No keychain holds the SSID's password afterwards.
  EXPECT_TRUE(Keychain::DeleteWirelessPassword("Home"));
  Keychain system = Keychain::System();
  sec::SecKeychainStatus status = 0;
  EXPECT_FALSE(system.GetStatus(status));
  EXPECT_FALSE(system.IsLocked());
  EXPECT_FALSE(system.IsWritable());
  EXPECT_FALSE(system.Lock());
  // Nothing is locked, so there is nothing to unlock and the call succeeds, as Unlock does for a
  // handle that names no keychain.
  EXPECT_TRUE(system.UnlockIfNeeded());
  EXPECT_TRUE(system.GetAllPasswords().IsEmpty());
  EXPECT_EQ(system.FindItem(KeychainPassword::Create("Home", "", "", "")), nullptr);
  EXPECT_FALSE(system.SavePassword(KeychainPassword::Create("Home", "", "", "", "pw"), {}));
}

}  // namespace
}  // namespace Ryx
