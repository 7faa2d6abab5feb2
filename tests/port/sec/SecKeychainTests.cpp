/*
 * Exercises the Keychain calls against a simulated host, comparing their status codes and the
 * stored items with what is expected of a user, of root and of a locked keychain. Tests that need
 * a world seed the builder first and then call Start, after which simHost shows or changes the
 * state behind the calls. The helpers carry the data: Attributes turns tag and value pairs into
 * the list the calls take, Create writes an item, Search collects references, and Secret and Read
 * copy an item's contents back out. References returned by the calls go into Owned wrappers, apart
 * from the applications released by hand once an array holds them.
 */
#include "port/sec/SecKeychain.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/cf/CFArray.h"
#include "port/cf/CFOwned.h"
#include "port/host/Identity.h"
#include "port/sec/SecAccess.h"
#include "sim/world/KeychainStore.h"
#include "sim/world/PlistValues.h"
#include "sim/world/SimRoot.h"
#include "tests/support/SimHostFixture.h"

namespace sec {
namespace {

using cf::Owned;
using sim::KeychainKind;
using sim::Role;
using KeychainRef = Owned<SecKeychainRef>;
using ItemRef = Owned<SecKeychainItemRef>;

// The status test also compares a case's path with this one to pick the KeychainKind it locks, so
// its login cases must use this exact text.
constexpr const char* kLoginPath = "/Users/tester/Library/Keychains/login.keychain";
constexpr const char* kSystemPath = "/Library/Keychains/System.keychain";

// The value is a byte string with its own length, not a C string, so text in UTF-8 or in broken
// UTF-8 passes through unchanged.
struct Attribute {
  SecKeychainAttrType tag;
  std::string value;
};

// Keeps the values alive while the stand-in reads the list.
class Attributes {
 public:
  // Left implicit so that callers can write a braced list in place of an argument. Empty braces
  // also come here and make a search without conditions.
  Attributes(std::initializer_list<Attribute> attributes) : m_values(attributes) {}
  // The result points into this object's members: it is valid while the object lives and until the
  // next call, which rebuilds the entries.
  SecKeychainAttributeList* List() {
    m_list.clear();
    // The loop takes references because the data pointers must lead to the strings in m_values;
    // those of a loop copy would dangle after its round.
    for (Attribute& attribute : m_values)
      m_list.push_back({attribute.tag, static_cast<uint32_t>(attribute.value.size()), attribute.value.data()});
    // Taken after the loop, since push_back may move the entries while m_list grows. No attributes
    // give a count of 0 and a null pointer.
    m_attributeList = {static_cast<uint32_t>(m_list.size()), m_list.empty() ? nullptr : m_list.data()};
    return &m_attributeList;
  }

 private:
  std::vector<Attribute> m_values;
  std::vector<SecKeychainAttribute> m_list;
  SecKeychainAttributeList m_attributeList{0, nullptr};
};

// Hands the new reference to the wrapper. A failed open is recorded but does not stop the test,
// which then goes on with whatever the call left in the pointer.
KeychainRef Open(const char* path) {
  SecKeychainRef keychain = nullptr;
  EXPECT_EQ(SecKeychainOpen(path, &keychain), errSecSuccess);
  return KeychainRef(keychain);
}

// The attributes come by value, so the strings behind the list outlive the call made here. A
// caller that passes item receives a reference it must release; with the default null none is
// asked for.
OSStatus Create(SecKeychainRef keychain, Attributes attributes, const std::string& secret,
                SecKeychainItemRef* item = nullptr, SecAccessRef access = nullptr) {
  return SecKeychainItemCreateFromContent(kSecGenericPasswordItemClass, attributes.List(),
                                          static_cast<uint32_t>(secret.size()), secret.data(), keychain, access, item);
}

// Takes a single keychain, an array of them, or an object of a wrong type to see it refused. An
// empty result can mean no match or a refused search, so a caller that must tell them apart passes
// created.
std::vector<ItemRef> Search(cf::CFTypeRef keychains, Attributes attributes, OSStatus* created = nullptr) {
  std::vector<ItemRef> items;
  SecKeychainSearchRef search = nullptr;
  const OSStatus status =
      SecKeychainSearchCreateFromAttributes(keychains, kSecGenericPasswordItemClass, attributes.List(), &search);
  if (created) *created = status;
  if (status != errSecSuccess) return items;
  // Owned from here on, so that both the normal end and an unexpected status inside the loop
  // release the search.
  Owned<SecKeychainSearchRef> owned(search);
  for (;;) {
    SecKeychainItemRef item = nullptr;
    const OSStatus next = SecKeychainSearchCopyNext(search, &item);
    // errSecItemNotFound is the regular end of a search. Another status is recorded as a failure
    // but ends the loop as well, so a broken search cannot keep it running.
    if (next != errSecSuccess) {
      EXPECT_EQ(next, errSecItemNotFound);
      EXPECT_EQ(item, nullptr);
      return items;
    }
    items.emplace_back(item);
  }
}

// An empty string stands both for a failed read and for an empty secret, so callers check status
// too.
std::string Secret(SecKeychainItemRef item, OSStatus& status) {
  uint32_t length = 0;
  void* data = nullptr;
  status = SecKeychainItemCopyContent(item, nullptr, nullptr, &length, &data);
  if (status != errSecSuccess) return std::string();
  // The content is counted, not null-terminated, and has to be copied before the next line frees
  // the buffer.
  std::string secret(static_cast<const char*>(data), length);
  SecKeychainItemFreeContent(nullptr, data);
  return secret;
}

// The item's values of the tags; "<none>" for one it lacks.
std::vector<std::string> Read(SecKeychainItemRef item, std::vector<uint32_t> tags) {
  // Borrows the tag array, so tags must stay unchanged until the call returns. The null third
  // field gives no formats.
  SecKeychainAttributeInfo info{static_cast<uint32_t>(tags.size()), tags.data(), nullptr};
  SecKeychainAttributeList* list = nullptr;
  SecItemClass itemClass = 0;
  EXPECT_EQ(SecKeychainItemCopyAttributesAndData(item, &info, &itemClass, &list, nullptr, nullptr), errSecSuccess);
  std::vector<std::string> values;
  if (!list) return values;
  EXPECT_EQ(itemClass, kSecGenericPasswordItemClass);
  for (uint32_t i = 0; i < list->count; ++i) {
    // The attributes must come back in the order they were asked for, because callers compare the
    // result by position.
    EXPECT_EQ(list->attr[i].tag, tags[i]);
    values.push_back(list->attr[i].data ? std::string(static_cast<const char*>(list->attr[i].data), list->attr[i].length)
                                        : "<none>");
  }
  SecKeychainItemFreeAttributesAndData(list, nullptr);
  return values;
}

// Item puts an entry straight into the world being built, past the ownership and lock checks that
// Create meets. It is meant for use before Start, as in the tests below.
class SecKeychainTest : public test::SimHostTest {
 protected:
  static void Item(sim::WorldKeychain& keychain, const std::string& label, const std::string& account,
                   const std::string& service, const std::string& password) {
    keychain.items.push_back({label, "AirPort network password", account, service, password});
  }
};

TEST(SecKeychainNullHost, EveryCallAnswersNotAvailable) {
  // Starts as a non-null value that is never used as an object, so the null check below proves
  // that the failed call cleared it.
  SecKeychainRef keychain = reinterpret_cast<SecKeychainRef>(1);
  EXPECT_EQ(SecKeychainOpen(kSystemPath, &keychain), errSecNotAvailable);
  EXPECT_EQ(keychain, nullptr);
  SecTrustedApplicationRef application = nullptr;
  EXPECT_EQ(SecTrustedApplicationCreateFromPath("/usr/libexec/airportd", &application), errSecNotAvailable);
  SecAccessRef access = nullptr;
  EXPECT_EQ(SecAccessCreate(sim::Text("Home").Get(), nullptr, &access), errSecNotAvailable);
  SecKeychainSearchRef search = nullptr;
  EXPECT_EQ(SecKeychainSearchCreateFromAttributes(nullptr, kSecGenericPasswordItemClass, nullptr, &search),
            errSecNotAvailable);
  EXPECT_EQ(Create(nullptr, {{kSecLabelItemAttr, "Home"}}, "secret"), errSecNotAvailable);
  // What has no object to work on says so.
  SecKeychainStatus status = 0;
  EXPECT_EQ(SecKeychainGetStatus(nullptr, &status), errSecParam);
  EXPECT_EQ(SecKeychainLock(nullptr), errSecParam);
  EXPECT_EQ(SecKeychainUnlock(nullptr, 0, nullptr, false), errSecParam);
  SecKeychainItemRef item = nullptr;
  EXPECT_EQ(SecKeychainSearchCopyNext(nullptr, &item), errSecInvalidSearchRef);
  EXPECT_EQ(SecKeychainItemDelete(nullptr), errSecInvalidItemRef);
  OSStatus read = 0;
  EXPECT_EQ(Secret(nullptr, read), "");
  EXPECT_EQ(read, errSecInvalidItemRef);
}

TEST_F(SecKeychainTest, TheStatusFollowsTheSimulatedUser) {
  ASSERT_TRUE(Start());
  struct Case {
    const char* path;
    uid_t uid;
    bool locked;
    SecKeychainStatus status;
  };
  // The two conditions are independent. User 501 loses just the write bit on the system keychain,
  // while locking it for user 0 removes just the unlocked bit and leaves read and write.
  const Case cases[] = {
      {kSystemPath, 0, false, kSecUnlockStateStatus | kSecReadPermStatus | kSecWritePermStatus},
      {kSystemPath, 501, false, kSecUnlockStateStatus | kSecReadPermStatus},
      {kSystemPath, 0, true, kSecReadPermStatus | kSecWritePermStatus},
      {kLoginPath, 501, false, kSecUnlockStateStatus | kSecReadPermStatus | kSecWritePermStatus},
      {kLoginPath, 0, false, kSecUnlockStateStatus | kSecReadPermStatus | kSecWritePermStatus},
      {kLoginPath, 777, false, kSecUnlockStateStatus},  // another user's keychain
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.path << " as " << c.uid << (c.locked ? ", locked" : ""));
    host::SetEffectiveUserId(c.uid);
    const KeychainKind kind = std::string(c.path) == kLoginPath ? KeychainKind::Login : KeychainKind::System;
    ASSERT_TRUE(simHost->SetKeychainLocked(kind, c.locked));
    KeychainRef keychain = Open(c.path);
    // A value that matches no row, so a call that reports success without writing the status still
    // fails the comparison.
    SecKeychainStatus status = 0xFF;
    EXPECT_EQ(SecKeychainGetStatus(keychain.Get(), &status), errSecSuccess);
    EXPECT_EQ(status, c.status);
  }
  // Opening looks at nothing; the status tells.
  KeychainRef other = Open("/Library/Keychains/Other.keychain");
  SecKeychainStatus status = 0;
  EXPECT_EQ(SecKeychainGetStatus(other.Get(), &status), errSecNoSuchKeychain);
  SecKeychainRef none = nullptr;
  EXPECT_EQ(SecKeychainOpen("", &none), errSecParam);
  EXPECT_EQ(SecKeychainOpen(nullptr, &none), errSecParam);
}

TEST_F(SecKeychainTest, ItemsAreFoundByTheBytesTheyWereWrittenWith) {
  ASSERT_TRUE(Start(Role::Root));
  KeychainRef system = Open(kSystemPath);
  // Nine bytes for six characters: three for "Caf", two for the accented letter, one for the blank
  // and three for the cup. The length handed over is the nine.
  const std::string label = "Caf\xC3\xA9 \xE2\x98\x95";  // "Café ☕" in UTF-8
  ASSERT_EQ(Create(system.Get(),
                   {{kSecLabelItemAttr, label}, {kSecDescriptionItemAttr, "AirPort network password"},
                    {kSecAccountItemAttr, "AirPort"}, {kSecServiceItemAttr, "svc"}},
                   "p\xC3\xA4sswort"),
            errSecSuccess);

  auto found = Search(system.Get(), {{kSecLabelItemAttr, label}});
  ASSERT_EQ(found.size(), 1u);
  OSStatus status = 0;
  EXPECT_EQ(Secret(found[0].Get(), status), "p\xC3\xA4sswort");
  // The comment attribute was not given to Create, so it has to read as missing and not as an
  // empty string.
  EXPECT_EQ(Read(found[0].Get(), {kSecLabelItemAttr, kSecAccountItemAttr, kSecCommentItemAttr, kSecServiceItemAttr}),
            (std::vector<std::string>{label, "AirPort", "<none>", "svc"}));

  // Other bytes for the same text, a shorter label, or one attribute more that differs: nothing.
  EXPECT_TRUE(Search(system.Get(), {{kSecLabelItemAttr, "Caf\xE9 \xE2\x98\x95"}}).empty());
  // These bytes are the start of the stored label, so a match by prefix would find the item; the
  // whole value has to be equal.
  EXPECT_TRUE(Search(system.Get(), {{kSecLabelItemAttr, "Caf"}}).empty());
  EXPECT_TRUE(Search(system.Get(), {{kSecLabelItemAttr, label}, {kSecServiceItemAttr, "other"}}).empty());
  // Without attributes the search returns what the keychain holds, here the one item. The next
  // line shows that it stays within the keychain it was given.
  EXPECT_EQ(Search(system.Get(), {}).size(), 1u);
  EXPECT_TRUE(Search(Open(kLoginPath).Get(), {}).empty());
}

TEST_F(SecKeychainTest, ItemsAreWrittenOnlyUnderTheOwnersId) {
  // Seeded through the builder because the user this test starts as may not write to the system
  // keychain, yet needs an item there to try to delete.
  Item(builder.SystemKeychain(), "Home", "AirPort", "svc", "secret");
  ASSERT_TRUE(Start(Role::User));
  KeychainRef system = Open(kSystemPath);
  KeychainRef login = Open(kLoginPath);
  EXPECT_EQ(Create(system.Get(), {{kSecLabelItemAttr, "Work"}}, "x"), errSecWrPerm);
  EXPECT_EQ(Create(login.Get(), {{kSecLabelItemAttr, "Work"}}, "x"), errSecSuccess);
  auto found = Search(system.Get(), {{kSecLabelItemAttr, "Home"}});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(SecKeychainItemDelete(found[0].Get()), errSecWrPerm);
  ASSERT_EQ(simHost->KeychainItems(KeychainKind::System).size(), 1u);

  // Root writes a user's keychain only as that user.
  simHost->SetRole(Role::Root);
  EXPECT_EQ(Create(login.Get(), {{kSecLabelItemAttr, "Café"}, {kSecServiceItemAttr, "a"}}, "x"), errSecWrPerm);
  // The login reference was opened earlier under the user role and is reused here: the right to
  // write follows the effective id at the time of the call, not the one at opening.
  ASSERT_TRUE(host::SwitchEffectiveUserId(501));
  EXPECT_EQ(Create(login.Get(), {{kSecLabelItemAttr, "Café"}, {kSecServiceItemAttr, "a"}}, "x"), errSecSuccess);
  EXPECT_EQ(SecKeychainItemDelete(found[0].Get()), errSecWrPerm);
  ASSERT_TRUE(host::SwitchEffectiveUserId(0));
  EXPECT_EQ(SecKeychainItemDelete(found[0].Get()), errSecSuccess);
  EXPECT_TRUE(simHost->KeychainItems(KeychainKind::System).empty());
  // "Work" and "Café" both remain. They do not collide, as the first was written without a service
  // and the second with "a".
  EXPECT_EQ(simHost->KeychainItems(KeychainKind::Login).size(), 2u);
}

TEST_F(SecKeychainTest, ALockedKeychainShowsItsItemsButKeepsTheirSecrets) {
  builder.LoginKeychain().locked = true;
  Item(builder.LoginKeychain(), "Home", "AirPort", "svc", "secret");
  ASSERT_TRUE(Start(Role::User));
  KeychainRef login = Open(kLoginPath);
  auto found = Search(login.Get(), {{kSecLabelItemAttr, "Home"}});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(Read(found[0].Get(), {kSecLabelItemAttr}), std::vector<std::string>{"Home"});
  OSStatus status = 0;
  EXPECT_EQ(Secret(found[0].Get(), status), "");
  EXPECT_EQ(status, errSecInteractionNotAllowed);
  EXPECT_EQ(Create(login.Get(), {{kSecLabelItemAttr, "Work"}}, "x"), errSecInteractionNotAllowed);
  EXPECT_EQ(SecKeychainItemDelete(found[0].Get()), errSecInteractionNotAllowed);
  // The refused read, write and delete must fail by themselves; none of them may ask the user to
  // unlock.
  EXPECT_EQ(simHost->UnlockPrompts(KeychainKind::Login), 0);

  ASSERT_EQ(SecKeychainUnlock(login.Get(), 0, nullptr, false), errSecSuccess);
  // The reference found while the keychain was locked now yields the secret, so it need not be
  // searched for again after an unlock.
  EXPECT_EQ(Secret(found[0].Get(), status), "secret");
  ASSERT_EQ(SecKeychainLock(login.Get()), errSecSuccess);
  EXPECT_TRUE(simHost->IsKeychainLocked(KeychainKind::Login));
}

TEST_F(SecKeychainTest, TheUnlockPromptGivesTheUsersAnswer) {
  struct Case {
    const char* answer;
    OSStatus status;
    bool lockedAfter;
  };
  const Case cases[] = {
      {"allow", errSecSuccess, false},
      {"cancel", errSecUserCanceled, true},
      {"deny", errSecAuthFailed, true},
  };
  builder.SystemKeychain().locked = true;
  ASSERT_TRUE(Start(Role::User));
  KeychainRef system = Open(kSystemPath);
  // Counts the prompts expected so far. It rises by one per case, ends at 3, and must still be 3
  // after the two calls behind the loop.
  int64_t prompts = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Locked anew in each round because "allow" leaves the keychain open, and unlocking an open
    // one succeeds without a prompt, so "cancel" would never be asked.
    ASSERT_TRUE(simHost->SetKeychainLocked(KeychainKind::System, true));
    ASSERT_TRUE(simHost->SetUnlockAnswer(KeychainKind::System, c.answer));
    EXPECT_EQ(SecKeychainUnlock(system.Get(), 0, nullptr, false), c.status);
    EXPECT_EQ(simHost->IsKeychainLocked(KeychainKind::System), c.lockedAfter);
    EXPECT_EQ(simHost->UnlockPrompts(KeychainKind::System), ++prompts);
  }
  // Typed passwords are not taken here; an unlocked keychain needs no prompt.
  EXPECT_EQ(SecKeychainUnlock(system.Get(), 6, "secret", true), errSecUnimplemented);
  ASSERT_TRUE(simHost->SetKeychainLocked(KeychainKind::System, false));
  EXPECT_EQ(SecKeychainUnlock(system.Get(), 0, nullptr, false), errSecSuccess);
  EXPECT_EQ(simHost->UnlockPrompts(KeychainKind::System), prompts);
  EXPECT_FALSE(simHost->SetUnlockAnswer(KeychainKind::System, "maybe"));
}

TEST_F(SecKeychainTest, AGenericPasswordIsKnownByAccountAndService) {
  ASSERT_TRUE(Start(Role::User));
  KeychainRef login = Open(kLoginPath);
  ASSERT_EQ(Create(login.Get(), {{kSecLabelItemAttr, "A"}, {kSecAccountItemAttr, "acct"}, {kSecServiceItemAttr, "svc"}}, "1"),
            errSecSuccess);
  // The label differs, but account and service are the same as in the first item, and these two
  // decide. With "svc2" the next call is accepted, which makes two items.
  EXPECT_EQ(Create(login.Get(), {{kSecLabelItemAttr, "B"}, {kSecAccountItemAttr, "acct"}, {kSecServiceItemAttr, "svc"}}, "2"),
            errSecDuplicateItem);
  EXPECT_EQ(Create(login.Get(), {{kSecLabelItemAttr, "B"}, {kSecAccountItemAttr, "acct"}, {kSecServiceItemAttr, "svc2"}}, "2"),
            errSecSuccess);
  EXPECT_EQ(simHost->KeychainItems(KeychainKind::Login).size(), 2u);
}

TEST_F(SecKeychainTest, ADeletedItemIsGoneForEveryReference) {
  ASSERT_TRUE(Start(Role::User));
  KeychainRef login = Open(kLoginPath);
  SecKeychainItemRef created = nullptr;
  ASSERT_EQ(Create(login.Get(), {{kSecLabelItemAttr, "Home"}}, "secret", &created), errSecSuccess);
  ItemRef first(created);
  // A second reference to the same item, obtained apart from the one Create returned. Deleting
  // through the first must invalidate this one, although it is still held.
  auto found = Search(login.Get(), {{kSecLabelItemAttr, "Home"}});
  ASSERT_EQ(found.size(), 1u);
  ASSERT_EQ(SecKeychainItemDelete(first.Get()), errSecSuccess);
  OSStatus status = 0;
  EXPECT_EQ(Secret(found[0].Get(), status), "");
  EXPECT_EQ(status, errSecInvalidItemRef);
  EXPECT_EQ(SecKeychainItemDelete(found[0].Get()), errSecInvalidItemRef);
}

TEST_F(SecKeychainTest, TheAccessIsRecordedWithTheItem) {
  ASSERT_TRUE(Start(Role::User));
  Owned<cf::CFMutableArrayRef> applications(cf::CFArrayCreateMutable(nullptr, 0, &cf::kCFTypeArrayCallBacks));
  for (const char* path : {"/System/Library/CoreServices/SystemUIServer.app", "/Applications/Tovel Connect Setup.app"}) {
    SecTrustedApplicationRef application = nullptr;
    ASSERT_EQ(SecTrustedApplicationCreateFromPath(path, &application), errSecSuccess);
    // The array retains what is appended, so the reference from the create call is released right
    // after. Releasing it before the append could destroy the application too early.
    cf::CFArrayAppendValue(applications.Get(), application);
    cf::CFRelease(application);
  }
  SecTrustedApplicationRef relative = nullptr;
  EXPECT_EQ(SecTrustedApplicationCreateFromPath("airportd", &relative), errSecParam);
  SecAccessRef created = nullptr;
  ASSERT_EQ(SecAccessCreate(sim::Text("Home").Get(), applications.Get(), &created), errSecSuccess);
  Owned<SecAccessRef> access(created);
  ASSERT_EQ(Create(Open(kLoginPath).Get(), {{kSecLabelItemAttr, "Home"}}, "secret", nullptr, access.Get()),
            errSecSuccess);
  auto items = simHost->KeychainItems(KeychainKind::Login);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].accessDescription, "Home");
  // The paths are expected in the order in which the applications were appended.
  EXPECT_EQ(items[0].trustedApplications,
            (std::vector<std::string>{"/System/Library/CoreServices/SystemUIServer.app",
                                      "/Applications/Tovel Connect Setup.app"}));

  // Only trusted applications go into the list.
  cf::CFArrayAppendValue(applications.Get(), sim::Text("/usr/sbin/configd").Get());
  // The array still holds the two valid applications, so a single entry of another type is enough
  // to have the whole list refused, with no access returned.
  SecAccessRef refused = nullptr;
  EXPECT_EQ(SecAccessCreate(sim::Text("Home").Get(), applications.Get(), &refused), errSecParam);
  EXPECT_EQ(refused, nullptr);
}

TEST_F(SecKeychainTest, ASearchOverSeveralKeychainsGoesInTheirOrder) {
  // The system item is seeded first while the array below names the login keychain first, so the
  // expected order can come from the array alone. Of the three items, "login-work" drops out by
  // its label.
  Item(builder.SystemKeychain(), "Home", "AirPort", "system", "1");
  Item(builder.LoginKeychain(), "Home", "AirPort", "login", "2");
  Item(builder.LoginKeychain(), "Work", "AirPort", "login-work", "3");
  ASSERT_TRUE(Start(Role::User));
  KeychainRef login = Open(kLoginPath);
  KeychainRef system = Open(kSystemPath);
  cf::CFTypeRef both[] = {login.Get(), system.Get()};
  Owned<cf::CFArrayRef> keychains(cf::CFArrayCreate(nullptr, both, 2, &cf::kCFTypeArrayCallBacks));
  auto found = Search(keychains.Get(), {{kSecLabelItemAttr, "Home"}});
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(Read(found[0].Get(), {kSecServiceItemAttr}), std::vector<std::string>{"login"});
  EXPECT_EQ(Read(found[1].Get(), {kSecServiceItemAttr}), std::vector<std::string>{"system"});
  // Starts as success, so the final check shows that the search was refused when it was created
  // and did not merely find nothing.
  OSStatus created = 0;
  EXPECT_TRUE(Search(sim::Text("not a keychain").Get(), {}, &created).empty());
  EXPECT_EQ(created, errSecParam);
}

unsigned ModeOf(const std::string& path) {
  // The word struct is required, since the function stat hides the type of the same name.
  struct stat info {};
  // The mask drops the file type and keeps the permission bits: 0100600 for a regular file becomes
  // 0600. A path that cannot be read gives 0, which equals neither mode expected below.
  return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

TEST_F(SecKeychainTest, TheKeychainsLiveInTheSimRootAndAreSharedThroughIt) {
  ASSERT_TRUE(Start(Role::User));
  // An unusual secret, so that finding it in one of the files searched below can hardly be chance.
  ASSERT_EQ(Create(Open(kLoginPath).Get(), {{kSecLabelItemAttr, "Home"}}, "Zq8-secret-7Tt"), errSecSuccess);
  EXPECT_EQ(ModeOf(SimRootPath()), 0700u);
  for (const char* name : {"keychains.plist", "keychains.lock"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ModeOf(SimRootPath() + "/" + name), 0600u);
  }
  // Another process's view of the same root: what it reads is what was written.
  sim::SimKeychain other(SimRootPath(), simHost->GetWorld().user);
  auto items = other.KeychainItems(KeychainKind::Login);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].password, "Zq8-secret-7Tt");
  // The network state and the tool log never see it.
  for (const char* name : {"state.plist", "tools.log", "world.plist"}) {
    std::string contents;
    // Stops the test if a file cannot be read, since empty contents would pass the search below
    // without proving anything.
    ASSERT_TRUE(sim::ReadWholeFile(SimRootPath() + "/" + name, contents));
    EXPECT_EQ(contents.find("Zq8-secret-7Tt"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace sec
