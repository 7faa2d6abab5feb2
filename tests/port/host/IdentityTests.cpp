#include "port/host/Identity.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace host {
namespace {

class IdentityTest : public testing::Test {
 protected:
  void TearDown() override { ResetIdentity(); }
};

// The simulated switch keeps the POSIX rule of seteuid: with effective id 0
// any id may be taken; otherwise only the process's own (real) id.
TEST_F(IdentityTest, SimulatedSwitchesFollowTheSeteuidRule) {
  struct Case {
    uid_t process;  // the overridden id the process runs with
    std::vector<uid_t> steps;
    std::vector<bool> allowed;
    uid_t effective;  // afterwards
  };
  const Case cases[] = {
      {0, {501}, {true}, 501},           // root acts as the user
      {0, {501, 0}, {true, true}, 0},    // and comes back
      {0, {501, 502}, {true, false}, 501},  // but the user cannot go on to another user
      {501, {0}, {false}, 501},          // the user cannot become root
      {501, {501}, {true}, 501},         // its own id is always allowed
      {501, {777}, {false}, 501},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "process " << c.process << ", first step " << c.steps[0]);
    SetEffectiveUserId(c.process);
    for (size_t i = 0; i < c.steps.size(); ++i) EXPECT_EQ(SwitchEffectiveUserId(c.steps[i]), c.allowed[i]) << i;
    EXPECT_EQ(EffectiveUserId(), c.effective);
  }
}

TEST_F(IdentityTest, NewIdsEndASwitch) {
  SetEffectiveUserId(0);
  ASSERT_TRUE(SwitchEffectiveUserId(501));
  SetEffectiveUserId(0);
  EXPECT_EQ(EffectiveUserId(), 0u);
  ASSERT_TRUE(SwitchEffectiveUserId(501));
  ResetIdentity();
  EXPECT_EQ(EffectiveUserId(), geteuid());
}

TEST_F(IdentityTest, ListedUsersReplaceThePasswordDatabase) {
  UserEntry entry;
  // Every Linux machine knows root, and a name nobody has.
  ASSERT_TRUE(FindUserById(0, entry));
  EXPECT_EQ(entry.name, "root");
  EXPECT_FALSE(FindUserByName("no-such-user-tcs", entry));
  EXPECT_FALSE(FindUserByName("", entry));

  SetUsers(std::vector<UserEntry>{{"anna", 502, 20, "/Users/anna"}});
  ASSERT_TRUE(FindUserByName("anna", entry));
  EXPECT_EQ(entry.uid, 502u);
  EXPECT_EQ(entry.gid, 20u);
  EXPECT_EQ(entry.home, "/Users/anna");
  ASSERT_TRUE(FindUserById(502, entry));
  EXPECT_EQ(entry.name, "anna");
  // Only the listed users exist now.
  EXPECT_FALSE(FindUserById(0, entry));
  EXPECT_FALSE(FindUserByName("root", entry));

  SetUsers(std::nullopt);
  EXPECT_TRUE(FindUserByName("root", entry));
}

TEST_F(IdentityTest, TheLoginNameCanBeGiven) {
  SetLoginName("anna");
  EXPECT_EQ(LoginName(), "anna");
  SetLoginName(std::nullopt);
  char name[256];
  EXPECT_EQ(LoginName(), getlogin_r(name, sizeof name) == 0 ? std::string(name) : std::string());
}

}  // namespace
}  // namespace host
