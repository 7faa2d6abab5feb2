/*
 * Drives DaemonClient from both ends: a scripted FakeDaemon thread listens on the real socket path
 * and records what arrives, while the log file shows what the client reported. Received text is
 * compared with Encipher, an independent encryption under the same key, so message layout, padding
 * and hex form are all pinned. RecordingClient replaces the socket where just the order and text
 * of commands matter. The fixture sets the process-wide client key before each test and clears it
 * afterwards. A daemon is declared before its client, so the client, whose destructor may still
 * send, goes first.
 */
#include "platform/networking/DaemonClient.h"

// The expected ciphertexts come from OpenSSL's Blowfish, not from the client.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/networking/DaemonProtocol.h"
#include "platform/system/LogFile.h"
#include "tests/support/SimHostFixture.h"

namespace Ryx::Networking {
namespace {

using Strings = std::vector<std::string>;

// A client key for the tests: 56 bytes, all of them keying the cipher.
const std::string kKey = "test key: fifty-six bytes of it, every one of them used!";

// Blowfish ECB under kKey of the zero-padded bytes, upper-case hex.
std::string Encipher(std::string plain) {
  // Blowfish works on 32-bit halves, so a narrower BF_LONG would lose bits.
  static_assert(sizeof(BF_LONG) >= 4);
  // Rounds up to whole 8-byte blocks: "12" grows from 2 bytes to 8, 17 bytes grow to 24, and a
  // length that is already a multiple of 8 gets no extra block.
  plain.resize((plain.size() + 7) / 8 * 8, '\0');
  BF_KEY key;
  BF_set_key(&key, static_cast<int>(kKey.size()), reinterpret_cast<const unsigned char*>(kKey.data()));
  std::string hex;
  hex.reserve(plain.size() * 2);
  // In ECB each block is enciphered by itself with no random start value, so equal text gives
  // equal hex and a test can compare whole messages.
  for (size_t i = 0; i < plain.size(); i += 8) {
    unsigned char out[8];
    BF_ecb_encrypt(reinterpret_cast<const unsigned char*>(plain.data() + i), out, &key, BF_ENCRYPT);
    for (unsigned char byte : out) {
      hex.push_back("0123456789ABCDEF"[byte >> 4]);
      hex.push_back("0123456789ABCDEF"[byte & 15]);
    }
  }
  return hex;
}

// What the fake daemon does with one connection.
enum class Mode { Answer, AnswerAndHold, Silent, NeverRead };
struct Reply {
  Mode mode = Mode::Answer;
  std::string text;
};
Reply Answer(std::string text) { return {Mode::Answer, std::move(text)}; }

// A daemon on the socket path: one scripted reply a connection (reading the
// whole message first, up to the client's half-close), then it closes every
// further connection unanswered. Silent, never-reading and answered-and-held
// connections stay open until the daemon is destroyed.
class FakeDaemon {
 public:
  // Binding and listening finish before the thread starts, so a client that connects right after
  // construction waits in the backlog instead of being refused. The unlink comes first because
  // bind fails on a path that already exists.
  FakeDaemon(const std::string& path, std::vector<Reply> replies) : m_path(path), m_replies(std::move(replies)) {
    ::unlink(path.c_str());
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies at most one byte less than the field holds; the zeroed struct then guarantees the
    // terminating null.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    EXPECT_EQ(::listen(m_listener, 8), 0);
    // The pipe is how the destructor stops the thread, since every wait in Serve polls its read
    // end as well.
    EXPECT_EQ(::pipe2(m_wake, O_CLOEXEC), 0);
    m_thread = std::thread([this] { Serve(); });
  }
  FakeDaemon(const FakeDaemon&) = delete;
  FakeDaemon& operator=(const FakeDaemon&) = delete;
  // The byte written here is never read, so the pipe stays readable and every later WaitFor
  // returns false at once. The join must come before the closes, or the thread could poll
  // descriptors that are gone.
  ~FakeDaemon() {
    (void)!::write(m_wake[1], "x", 1);
    m_thread.join();
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
    ::unlink(m_path.c_str());
  }

  // Returns a copy made under the lock, because the serving thread may append at the same time.
  Strings Messages() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
  }
  int Connections() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections;
  }

 private:
  // Blocks until the descriptor is readable; false once the daemon stops.
  bool WaitFor(int descriptor) {
    // With a descriptor of -1 just the stop pipe is polled, which is how a held connection stays
    // open until destruction. If both are readable, the stop wins.
    pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {descriptor, POLLIN, 0}};
    const nfds_t count = descriptor >= 0 ? 2 : 1;
    // poll returns -1 when a signal interrupts it, and then the wait is simply repeated.
    while (::poll(fds, count, -1) < 0) {
    }
    return !(fds[0].revents & POLLIN);
  }

  void Serve() {
    for (size_t index = 0;; ++index) {
      if (!WaitFor(m_listener)) return;
      const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_connections;
      }
      // Past the end of the script the message is still read and recorded, but the connection
      // closes with no byte sent, which a client sees as an empty reply.
      const Reply reply = index < m_replies.size() ? m_replies[index] : Reply{Mode::Answer, ""};
      if (reply.mode == Mode::NeverRead) {
        WaitFor(-1);
        ::close(connection);
        return;
      }
      // The client's half-close makes recv return 0 and ends the loop, so the message is complete
      // however many pieces it came in. Without that half-close this would wait until the daemon
      // is destroyed.
      std::string message;
      char chunk[65536];
      ssize_t count;
      while (WaitFor(connection) && (count = ::recv(connection, chunk, sizeof chunk, 0)) > 0) message.append(chunk, static_cast<size_t>(count));
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Recorded before the reply goes out, so a test whose client has received its answer is
        // sure to find the message in Messages().
        m_messages.push_back(message);
      }
      if (reply.mode == Mode::Silent) {
        WaitFor(-1);
        ::close(connection);
        return;
      }
      // A client that has already given up would otherwise raise SIGPIPE here and end the whole
      // test process.
      if (!reply.text.empty()) (void)!::send(connection, reply.text.data(), reply.text.size(), MSG_NOSIGNAL);
      if (reply.mode == Mode::AnswerAndHold) {
        WaitFor(-1);
        ::close(connection);
        return;
      }
      ::close(connection);
    }
  }

  // Kept for the destructor, which removes the socket file that closing the listener leaves
  // behind.
  std::string m_path;
  std::vector<Reply> m_replies;
  int m_listener = -1;
  int m_wake[2] = {-1, -1};
  std::mutex m_mutex;
  Strings m_messages;
  int m_connections = 0;
  std::thread m_thread;
};

// Records every command; answers command 12 as told and everything else 0.
class RecordingClient : public DaemonClient {
 public:
  using DaemonClient::DaemonClient;
  int sendDaemonCommand(int command, const std::vector<String>& arguments) override {
    Strings words{std::to_string(command)};
    for (const String& argument : arguments) words.push_back(test::Utf8(argument));
    sent.push_back(words);
    // An installedAnswer of 0 means the daemon is there; another value makes a wrapper try to
    // install it first.
    return command == DaemonCommand::IsDaemonInstalled ? installedAnswer : 0;
  }
  // One entry per command, the command number first and then its arguments, all as UTF-8 text.
  std::vector<Strings> sent;
  int installedAnswer = 0;
};

// Gives each test a client key, a fresh log and an empty daemon folder. Tests that need the
// simulated host call Start themselves, since a few have to run without it or with one of their
// own.
class DaemonClientTest : public test::SimHostTest {
 protected:
  void SetUp() override {
    SetDaemonClientKey(ByteArray(kKey.data(), static_cast<int>(kKey.size())));
    // The tests read the log while it is still open, so no line may linger in a buffer.
    LogFile::SetFlushEveryLine();
    log = LogFile::Open(roots.RootPath("logs"), "Tovel", "Daemon", "tests", LogLevel::Verbose, 0, 0);
    ASSERT_FALSE(log.IsNull());
    daemonFolder = roots.Root() + "/Daemon";
    ASSERT_TRUE(test::MakeTestFolder(daemonFolder));
  }
  // The key belongs to the process, not to a client, so it would otherwise leak into the next
  // test.
  void TearDown() override { SetDaemonClientKey(ByteArray()); }

  // The log's lines of levels 0 to 2 as "<Level> <text>" (the session's
  // header lines are verbose).
  Strings Lines() const {
    Strings lines;
    const std::string text = test::ReadTestFile(test::Utf8(log.GetPath()));
    size_t start = 0;
    while (start < text.size()) {
      // A last line without a newline is taken up to the end of the text.
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      start = end + 1;
      // "[time][Tag]   : text"
      const size_t open = line.find("][");
      // A failed search hands npos on to the next one, so the single check of colon covers all
      // three marks and skips a line that lacks one of them.
      const size_t close = open == std::string::npos ? open : line.find(']', open + 2);
      const size_t colon = close == std::string::npos ? close : line.find(": ", close);
      if (colon == std::string::npos) continue;
      // For "[t][Info]   : Hi", open is 2 and close is 8, so the level is the 4 characters from
      // index 4. The colon is at 12 and the text starts at 14, giving "Info Hi".
      const std::string level = line.substr(open + 2, close - open - 2);
      if (level != "Verbose") lines.push_back(level + " " + line.substr(colon + 2));
    }
    return lines;
  }
  // Compares whole lines including the level, so a message logged at another level or with extra
  // text does not count.
  bool Logged(const std::string& line) const {
    for (const std::string& each : Lines())
      if (each == line) return true;
    return false;
  }
  // Keeps the order of logging. Comparing the result with a complete list therefore also proves
  // that no other error was reported.
  Strings ErrorLines() const {
    Strings errors;
    for (const std::string& line : Lines())
      if (line.rfind("Error ", 0) == 0) errors.push_back(line);
    return errors;
  }

  // The recording tool as the daemon folder's installer; its output is `output`.
  void PlaceInstaller(const std::optional<std::string>& output) {
    // A failed ASSERT in a helper returns from the helper alone; the calling test goes on.
    ASSERT_EQ(::symlink(TCS_RECORDING_TOOL, (daemonFolder + "/InstallTool").c_str()), 0);
    // Without a value no output.txt is written, which suits a test that writes a new one for each
    // run.
    if (output) {
      ASSERT_TRUE(test::WriteTestFile(daemonFolder + "/output.txt", *output));
    }
  }
  String Folder() const { return String::FromUtf8(daemonFolder.c_str()); }
  std::string Script() const { return daemonFolder + "/daemoninstaller.sh"; }

  LogFile log;
  std::string daemonFolder;
};

// ---- The message on the wire

TEST_F(DaemonClientTest, CommandTwelveIsOneBlockOfSixteenHexDigits) {
  ASSERT_TRUE(Start(sim::Role::User));
  FakeDaemon daemon(DaemonSocketPath(), {Answer("0")});
  DaemonClient client(log, Folder());
  EXPECT_TRUE(client.IsDaemonInstalled());
  const Strings messages = daemon.Messages();
  ASSERT_EQ(messages.size(), 1u);
  // The explicit length keeps the six null bytes, which a plain literal conversion would cut off
  // at the first one. Two digits and six nulls make the one 8-byte block.
  EXPECT_EQ(messages[0], Encipher(std::string("12\0\0\0\0\0\0", 8)));
  EXPECT_EQ(messages[0].size(), 16u);
  EXPECT_EQ(Lines(), (Strings{"Info sendDaemonCommand(): Sending command 12 to the daemon.",
                              "Info sendDaemonCommand(): Daemon responded with code: 0 (OP_SUCCESS)"}));
}

TEST_F(DaemonClientTest, AnEmptyArgumentStillSendsItsSeparatorAndNonAsciiCountsItsUtf8Bytes) {
  ASSERT_TRUE(Start(sim::Role::User));
  // Four replies serve two calls, because each wrapper first asks with command 12 and then sends
  // its own command.
  FakeDaemon daemon(DaemonSocketPath(), {Answer("0"), Answer("0"), Answer("0"), Answer("466")});
  DaemonClient client(log, Folder());
  EXPECT_EQ(client.DeleteProfilesWithSsid("SERVICE-1", ""), 0);
  EXPECT_EQ(client.DeleteProfilesWithSsid("A", String::FromUtf8("Caf\xC3\xA9")), 466);
  const Strings messages = daemon.Messages();
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0], Encipher("12"));
  // The trailing separator is the empty second argument. 1 + 1 + 9 + 1 = 12 bytes, padded to 16;
  // without it the daemon would see one argument instead of two.
  EXPECT_EQ(messages[1], Encipher("8\x0BSERVICE-1\x0B"));
  EXPECT_EQ(messages[2], Encipher("12"));
  // 9 UTF-8 bytes (8 UTF-16 units): two blocks.
  EXPECT_EQ(messages[3], Encipher("8\x0B" "A\x0B" "Caf\xC3\xA9"));
  EXPECT_EQ(messages[3].size(), 32u);
  EXPECT_TRUE(Logged("Info sendDaemonCommand(): Daemon responded with code: 466 (ERROR_PROFILE_DELETE_SSID)"));
}

// These are two neighbouring padded sizes on either side of the limit. 524280 bytes make 1048560
// hex digits and fit; the next block makes 524288 bytes and 1048576 digits, which the error
// reports as 1048577, one more than the digits.
TEST_F(DaemonClientTest, PaddedBytesOf524280AreSentAnd524288AreRefusedBeforeAnyConnection) {
  ASSERT_TRUE(Start(sim::Role::User));
  FakeDaemon daemon(DaemonSocketPath(), {Answer("0")});
  DaemonClient client(log, Folder());
  // "10", U+000B and the setting: 3 bytes more than the setting.
  const std::string fits(524280 - 3, 'a');
  EXPECT_EQ(client.sendDaemonCommand(DaemonCommand::SetOsPopups, {String(fits.c_str(), static_cast<int>(fits.size()))}), 0);
  const std::string tooLong(524288 - 3, 'a');
  EXPECT_EQ(client.sendDaemonCommand(DaemonCommand::SetOsPopups,
                                     {String(tooLong.c_str(), static_cast<int>(tooLong.size()))}),
            DaemonResult::ERROR_COMMAND_INVALID_STRING);
  // One connection for two commands shows that the length is checked before the socket is used.
  EXPECT_EQ(daemon.Connections(), 1);
  const Strings messages = daemon.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].size(), 1048560u);
  // EXPECT_EQ would print both strings, about a megabyte each, on a mismatch.
  EXPECT_TRUE(messages[0] == Encipher("10\x0B" + fits));
  EXPECT_EQ(ErrorLines(), (Strings{"Error sendDaemonCommand(): Command string is too long (1048577 bytes)! "
                                   "At most 1048575 bytes allowed."}));
}

TEST_F(DaemonClientTest, TheWrappersSendTheirArgumentsInOrderAsTextAfterAskingWhetherTheDaemonIsThere) {
  RecordingClient client(log, Folder());
  EXPECT_EQ(client.EnableDhcp("S"), 0);
  EXPECT_EQ(client.RefreshDhcp("S"), 0);
  EXPECT_EQ(client.FlushDnsCache("S"), 0);
  // Flags travel as "1" and "0", numbers as plain decimal text with their sign, as the -1 below
  // shows.
  EXPECT_EQ(client.SetWirelessPower("S", true), 0);
  EXPECT_EQ(client.SetAdapterEnabled("S", false), 0);
  EXPECT_EQ(client.SetAutoSave("S", true), 0);
  EXPECT_EQ(client.ConnectToNetwork("S", "Net", "key", -1, 4, false), 0);
  EXPECT_EQ(client.Disconnect("S"), 0);
  EXPECT_EQ(client.DeleteProfilesWithSsid("S", "Net"), 0);
  EXPECT_EQ(client.SaveProfile("S", "Net", "key", 5, 3, 0), 0);
  EXPECT_EQ(client.SetOsPopups("JoinMode=Automatic"), 0);
  // Disabling has no command number of its own; it is command 10 with the word "disable" as the
  // setting.
  EXPECT_EQ(client.DisableOsPopups(), 0);
  const std::vector<Strings> expected = {
      {"0", "S"},
      {"1", "S"},
      {"2", "S"},
      {"3", "S", "1"},
      {"4", "S", "0"},
      {"5", "S", "1"},
      {"6", "S", "Net", "key", "-1", "4", "0"},
      {"7", "S"},
      {"8", "S", "Net"},
      {"9", "S", "Net", "key", "5", "3", "0"},
      {"10", "JoinMode=Automatic"},
      {"10", "disable"},
  };
  // Each call leaves two entries: the question at the even index 2 * i and the real command at 2 *
  // i + 1.
  ASSERT_EQ(client.sent.size(), expected.size() * 2);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(client.sent[2 * i], Strings{"12"});
    EXPECT_EQ(client.sent[2 * i + 1], expected[i]);
  }
}

TEST_F(DaemonClientTest, AWrapperWhoseDaemonIsGoneInstallsFirstAndReturnsAFailedInstallation) {
  RecordingClient client(log, Folder());
  client.installedAnswer = DaemonResult::ERROR_COMMAND_SOCKET_CONNECT;
  // No installer tool in the folder (and no simulated host): executing fails.
  EXPECT_EQ(client.Disconnect("S"), DaemonResult::ERROR_SECURITY_AUTH_EXECUTE);
  // The first 12 comes from the wrapper and the second from InstallDaemon, which asks again before
  // it installs. Command 7 is missing because the failed installation ends the call.
  EXPECT_EQ(client.sent, (std::vector<Strings>{{"12"}, {"12"}}));
}

// ---- Replies

TEST_F(DaemonClientTest, OnlyAWholeDecimalIntIsAReply) {
  ASSERT_TRUE(Start(sim::Role::User));
  struct Case {
    const char* reply;
    int code;
  };
  // A reply is accepted if it is the exact decimal form of an int, so leading zeros, blanks, a
  // plus sign and an empty text all give 74. Code -5 shows that a minus sign is allowed.
  const Case cases[] = {
      {"0", 0},
      {"007", 74},
      {" 0", 74},
      {"+0", 74},
      {"", 74},
      {"0 ", 74},
      {"12345678901234", 74},     // 14 digits: beyond an int
      {"1234567890123456", 74},   // only the first 14 bytes are read
      {"-5", -5},
      {"180", 180},
  };
  // One daemon serves the whole table: sendDaemonCommand called directly makes one connection, so
  // the replies must be in the order of the cases.
  std::vector<Reply> replies;
  for (const Case& c : cases) replies.push_back(Answer(c.reply));
  FakeDaemon daemon(DaemonSocketPath(), replies);
  DaemonClient client(log, Folder());
  for (const Case& c : cases) EXPECT_EQ(client.sendDaemonCommand(12, {}), c.code) << '"' << c.reply << '"';
  EXPECT_TRUE(Logged("Error sendDaemonCommand(): Invalid response 007 from daemon!"));
  // The two spaces are right: the empty reply stands between them.
  EXPECT_TRUE(Logged("Error sendDaemonCommand(): Invalid response  from daemon!"));
  EXPECT_TRUE(Logged("Error sendDaemonCommand(): Invalid response 12345678901234 from daemon!"));
  EXPECT_TRUE(Logged("Info sendDaemonCommand(): Daemon responded with code: -5 (Generic system error)"));
  EXPECT_TRUE(Logged("Info sendDaemonCommand(): Daemon responded with code: 180 (ERROR_DAEMON_INSTALL_UNEXPECTED)"));
}

TEST_F(DaemonClientTest, ADaemonThatNeverAnswersGivesAReceiveFailure) {
  ASSERT_TRUE(Start(sim::Role::User));
  // Silent still reads the message to its end, so the send succeeds and the failure can come from
  // the receive alone.
  FakeDaemon daemon(DaemonSocketPath(), {Reply{Mode::Silent, ""}});
  DaemonClient client(log, Folder());
  client.SetSocketTimeoutForTests(200);
  EXPECT_EQ(client.sendDaemonCommand(12, {}), DaemonResult::ERROR_COMMAND_SOCKET_RECV);
  const Strings errors = ErrorLines();
  ASSERT_EQ(errors.size(), 1u);
  // Compares just the beginning, since the rest of the line is left open here.
  EXPECT_EQ(errors[0].rfind("Error sendDaemonCommand(): Failed to call recv on socket! ", 0), 0u) << errors[0];
}

TEST_F(DaemonClientTest, FourteenReplyBytesEndTheReceiveWhileTheDaemonKeepsTheConnection) {
  ASSERT_TRUE(Start(sim::Role::User));
  struct Case {
    const char* reply;
    int code;
  };
  // Fourteen zeros are refused like 007, but they do end the receive. A shorter reply might still
  // grow, so "0" is not taken until the connection closes, and the held connection turns it into
  // the receive timeout, 73.
  const Case cases[] = {
      {"12345678901234", 74},   // full: read whole, beyond an int
      {"00000000000000", 74},
      {"0", 73},                // not full: the receive waits for the close
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    // A new daemon for each case, because a held connection ends the serving loop.
    FakeDaemon daemon(DaemonSocketPath(), {Reply{Mode::AnswerAndHold, c.reply}});
    DaemonClient client(log, Folder());
    client.SetSocketTimeoutForTests(3000);
    EXPECT_EQ(client.sendDaemonCommand(12, {}), c.code);
  }
  EXPECT_TRUE(Logged("Error sendDaemonCommand(): Invalid response 12345678901234 from daemon!"));
  // All three cases write to the same log: two invalid replies and one receive timeout.
  EXPECT_EQ(ErrorLines().size(), 3u);
}

TEST_F(DaemonClientTest, ADaemonThatDoesNotReadGivesASendFailureWithoutASignal) {
  ASSERT_TRUE(Start(sim::Role::User));
  FakeDaemon daemon(DaemonSocketPath(), {Reply{Mode::NeverRead, ""}});
  DaemonClient client(log, Folder());
  client.SetSocketTimeoutForTests(200);
  // Far more than the socket buffers hold.
  const std::string big(500000, 'a');
  // 500003 bytes are padded to 500008 and become 1000016 hex digits, which is under the length
  // limit, so the command gets as far as the send and blocks there until the timeout.
  EXPECT_EQ(client.sendDaemonCommand(10, {String(big.c_str(), static_cast<int>(big.size()))}),
            DaemonResult::ERROR_COMMAND_SOCKET_SEND);
  EXPECT_EQ(ErrorLines(), Strings{"Error sendDaemonCommand(): Failed to call send on socket!"});
}

// ---- Codes of the client's own

TEST_F(DaemonClientTest, NobodyListeningIsThreeAttemptsOverTwoSecondsThenAConnectFailure) {
  ASSERT_TRUE(Start(sim::Role::User));
  DaemonClient client(log, Folder());
  // The difference counts time slept on the fixture's clock, so it measures the client's pauses
  // between attempts and not the time the test takes.
  const int64_t before = clock.SleptMilliseconds();
  EXPECT_EQ(client.sendDaemonCommand(12, {}), DaemonResult::ERROR_COMMAND_SOCKET_CONNECT);
  EXPECT_EQ(clock.SleptMilliseconds() - before, 2000);
  EXPECT_EQ(ErrorLines(), Strings{"Error sendDaemonCommand(): Failed to call connect on socket after 3 tries!"});
}

TEST_F(DaemonClientTest, ASocketPathLongerThanTheAddressHoldsIsRefusedBeforeConnecting) {
  // The folder name of 100 characters pushes the socket path past 107 bytes, the most a Linux
  // socket address holds beside its terminating null.
  const std::string root = roots.Root() + "/" + std::string(100, 'r') + "/sim";
  ASSERT_TRUE(test::MakeTestFolder(roots.Root() + "/" + std::string(100, 'r')));
  std::string error;
  ASSERT_TRUE(builder.CreateRoot(root, error)) << error;
  // Installs a host on this long root in place of Start, which would use the fixture's own root.
  simHost = sim::SimHost::Install(root, sim::SimHostOptions{}, error);
  ASSERT_TRUE(simHost) << error;
  const std::string path = DaemonSocketPath();
  ASSERT_EQ(path, root + "/com.tovelsystems.TovelConnectSetup.daemon.socket");
  DaemonClient client(log, Folder());
  const int64_t before = clock.SleptMilliseconds();
  EXPECT_EQ(client.sendDaemonCommand(12, {}), DaemonResult::ERROR_COMMAND_SOCKET_SETUP);
  // No time slept means that the refusal is final and does not go through the connection retries.
  EXPECT_EQ(clock.SleptMilliseconds() - before, 0);
  EXPECT_EQ(ErrorLines(), Strings{"Error sendDaemonCommand(): Socket path is too long (" + std::to_string(path.size()) +
                                  " bytes)! At most 107 bytes allowed."});
}

TEST_F(DaemonClientTest, WithoutTheClientKeyNothingIsSent) {
  // Replaces the key from SetUp with one that is a byte short; the client treats it as no key at
  // all.
  SetDaemonClientKey(ByteArray(kKey.data(), 55));
  ASSERT_TRUE(Start(sim::Role::User));
  FakeDaemon daemon(DaemonSocketPath(), {Answer("0")});
  DaemonClient client(log, Folder());
  EXPECT_EQ(client.sendDaemonCommand(12, {}), DaemonResult::ERROR_DAEMON_NOT_INITIALIZED);
  EXPECT_EQ(daemon.Connections(), 0);
  EXPECT_EQ(ErrorLines(), Strings{"Error sendDaemonCommand(): No client key is set!"});
}

TEST_F(DaemonClientTest, NeitherArgumentsNorTheEncipheredTextReachTheLog) {
  ASSERT_TRUE(Start(sim::Role::User));
  FakeDaemon daemon(DaemonSocketPath(), {Answer("0"), Answer("0")});
  DaemonClient client(log, Folder());
  EXPECT_EQ(client.ConnectToNetwork("SERVICE", "Home", "very secret passphrase", 5, 3, true), 0);
  const std::string written = test::ReadTestFile(test::Utf8(log.GetPath()));
  const Strings messages = daemon.Messages();
  ASSERT_EQ(messages.size(), 2u);
  // The first 16 digits are one enciphered block, so the check also catches a log line that shows
  // just the start of the message.
  for (const std::string& hidden : {std::string("very secret passphrase"), std::string("Home"), std::string("SERVICE"),
                                    messages[1], messages[1].substr(0, 16)})
    EXPECT_EQ(written.find(hidden), std::string::npos) << hidden;
  EXPECT_TRUE(Logged("Info sendDaemonCommand(): Sending command 6 to the daemon."));
}

// A listener of another user is not the daemon: it hears nothing.
TEST_F(DaemonClientTest, AListenerOfAnotherUserIsRefusedAndHearsNothing) {
  // No simulated host: the daemon must be root, at /var/run under the machine root.
  ASSERT_TRUE(test::MakeTestFolder(roots.Root() + "/var/run"));
  const std::string path = DaemonSocketPath();
  ASSERT_EQ(path, roots.Root() + "/var/run/com.tovelsystems.TovelConnectSetup.daemon.socket");
  // The listener must not run as root. A test run as root therefore switches the child to user
  // 65534, while any other run already has a suitable user. Where that id is not mapped, the
  // switch cannot work and the test is skipped.
  const bool asRoot = ::geteuid() == 0;
  if (asRoot && !test::UserIdIsMapped(65534)) GTEST_SKIP() << "no other user id to listen as";

  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  int ready[2], heard[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(heard), 0);
  // The listening process's credentials are what the client sees.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group has to change first: once the user is no longer root, setgid would be refused.
    if (asRoot && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    if (::listen(listener, 1) != 0) ::_exit(3);
    (void)!::write(ready[1], "r", 1);
    const int connection = ::accept(listener, nullptr, nullptr);
    // Counts the bytes the client sends before it closes the connection; the total goes back
    // through the heard pipe.
    long total = 0;
    char chunk[256];
    ssize_t count;
    while (connection >= 0 && (count = ::read(connection, chunk, sizeof chunk)) > 0) total += count;
    (void)!::write(heard[1], &total, sizeof total);
    ::_exit(0);
  }
  char byte = 0;
  // Waits until the child is listening, so the client's attempt meets a listener and is refused
  // for its user, not for an absent socket.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);

  DaemonClient client(log, Folder());
  EXPECT_EQ(client.sendDaemonCommand(12, {}), DaemonResult::ERROR_COMMAND_SOCKET_CONNECT);
  long total = -1;
  // This read returns after the child has seen the end of the connection, so a total of 0 means
  // that not one byte was sent.
  EXPECT_EQ(::read(heard[0], &total, sizeof total), static_cast<ssize_t>(sizeof total));
  EXPECT_EQ(total, 0);
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const uid_t listenerUid = asRoot ? 65534 : ::geteuid();
  EXPECT_EQ(ErrorLines(), Strings{"Error sendDaemonCommand(): The process on the socket is not the daemon (uid " +
                                  std::to_string(listenerUid) + ")! Refused."});
  for (int descriptor : {listener, ready[0], ready[1], heard[0], heard[1]}) ::close(descriptor);
  ::unlink(path.c_str());
}

// ---- Installing and uninstalling

TEST_F(DaemonClientTest, TheExitCodeStandsBetweenTheMarkers) {
  struct Case {
    const char* output;
    int result;
    bool installed;
  };
  // The number is read leniently, unlike a daemon reply: blanks before it are skipped and text
  // after it is ignored, so "12abc" gives 12. Missing, reversed or unclosed markers and an empty
  // space between them give 180.
  const Case cases[] = {
      {"checking files\n<PRIVELEGEDEXITCODE>0</PRIVELEGEDEXITCODE>\nstarted\n", 0, true},
      {"<PRIVELEGEDEXITCODE></PRIVELEGEDEXITCODE>", 180, false},
      {"<PRIVELEGEDEXITCODE>12abc</PRIVELEGEDEXITCODE>", 12, false},
      {"</PRIVELEGEDEXITCODE>0<PRIVELEGEDEXITCODE>", 180, false},
      {"<PRIVELEGEDEXITCODE>0", 180, false},
      {"no markers at all", 180, false},
      {"", 180, false},
      {"<PRIVELEGEDEXITCODE> \t-3\n</PRIVELEGEDEXITCODE>", -3, false},
      {"<PRIVELEGEDEXITCODE>167</PRIVELEGEDEXITCODE>", 167, false},
  };
  ASSERT_TRUE(Start(sim::Role::User));
  PlaceInstaller(std::nullopt);
  int prompts = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    ASSERT_TRUE(test::WriteTestFile(daemonFolder + "/output.txt", c.output));
    // No daemon listens in this test, so each installation first finds nobody on the socket and
    // then goes on to the tool.
    DaemonClient client(log, Folder());
    EXPECT_EQ(client.InstallDaemon(), c.result);
    // Exit code 0 alone sets the flag; a number that was read but is not 0 leaves it clear.
    EXPECT_EQ(client.IsInstalled(), c.installed);
    // Every installation asks again.
    EXPECT_EQ(simHost->Counter("AuthorizationPrompts"), ++prompts);
    // With the flag still set, the client's destructor would try to uninstall through a daemon
    // that is not there.
    client.SetInstalled(false);
  }
  // Nine runs leave the arguments of one, so the tool rewrites the file each time. The script and
  // its -i are passed to /bin/bash, which is the program that is authorized.
  EXPECT_EQ(test::ReadTestFile(daemonFolder + "/arguments.txt"),
            daemonFolder + "/InstallTool\n--sim-root=" + SimRootPath() + "\n/bin/bash\n" + Script() + "\n-i\n");
  EXPECT_TRUE(Logged("Info InstallDaemon(): Read exit code 0 (OP_SUCCESS) from installtool."));
  EXPECT_TRUE(Logged("Info InstallDaemon(): Read exit code 167 (ERROR_DAEMON_INSTALL_MISSINGFILE) from installtool."));
}

TEST_F(DaemonClientTest, AnAnsweringDaemonIsAlreadyInstalledAndNothingRuns) {
  ASSERT_TRUE(Start(sim::Role::User));
  PlaceInstaller("<PRIVELEGEDEXITCODE>0</PRIVELEGEDEXITCODE>");
  FakeDaemon daemon(DaemonSocketPath(), {Answer("0")});
  DaemonClient client(log, Folder());
  EXPECT_EQ(client.InstallDaemon(), DaemonResult::ERROR_DAEMON_INSTALL_ALREADY_INSTALLED);
  // The flag records what this client installed, so a daemon found running leaves it clear and the
  // destructor will not remove it.
  EXPECT_FALSE(client.IsInstalled());
  EXPECT_EQ(simHost->Counter("AuthorizationPrompts"), 0);
  EXPECT_EQ(ErrorLines(), Strings{"Error InstallDaemon(): Daemon already installed!"});
}

TEST_F(DaemonClientTest, TheUsersRefusalAndFailingAuthorizationsHaveTheirCodes) {
  struct Case {
    const char* answer;
    const char* fault;
    bool tool;
    int result;
    Strings errors;
  };
  const std::string failed = "Error InstallDaemon():ExecuteWithAuthorization(\"/bin/bash\"): Failed to execute with privileges! (OSStatus == ";
  // A cancelled prompt gets a code of its own, 181, and a second error line. A denied one and a
  // missing tool share 573 and differ in the logged status, and a failure to create the
  // authorization is 572.
  const Case cases[] = {
      {"cancel", nullptr, true, 181, {failed + "-60006)", "Error InstallDaemon(): User cancelled install of daemon!"}},
      {"deny", nullptr, true, 573, {failed + "-60005)"}},
      {"allow", nullptr, false, 573, {failed + "-60031)"}},
      {"allow", "AuthorizationCreateFails", true, 572, {"Error InstallDaemon(): Failed to create authorization reference!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.answer) + (c.tool ? "" : ", no tool") + (c.fault ? ", create fails" : ""));
    // The case's index in the array names its folder, so no run finds files, a host or a log of an
    // earlier one.
    const std::string folder = roots.Root() + "/case" + std::to_string(&c - cases);
    ASSERT_TRUE(test::MakeTestFolder(folder + "/Daemon"));
    sim::SimWorldBuilder world;
    world.Base().authorization.answer = c.answer;
    if (c.fault) world.Fault(c.fault, 1);
    std::string error;
    ASSERT_TRUE(world.CreateRoot(folder + "/sim", error)) << error;
    auto host = sim::SimHost::Install(folder + "/sim", sim::SimHostOptions{}, error);
    ASSERT_TRUE(host) << error;
    if (c.tool) {
      ASSERT_EQ(::symlink(TCS_RECORDING_TOOL, (folder + "/Daemon/InstallTool").c_str()), 0);
    }
    LogFile caseLog = LogFile::Open(String::FromUtf8((folder + "/logs").c_str()), "Tovel", "Daemon", "tests", 3, 0, 0);
    // ErrorLines reads whichever log is in this field, so it has to point at the case's file.
    log = caseLog;
    {
      // The inner block destroys the client before the host it runs on is taken down.
      DaemonClient client(log, String::FromUtf8((folder + "/Daemon").c_str()));
      EXPECT_EQ(client.InstallDaemon(), c.result);
      EXPECT_FALSE(client.IsInstalled());
    }
    // Every case begins with this error, because InstallDaemon asks for a running daemon first and
    // none listens.
    Strings expected = {"Error sendDaemonCommand(): Failed to call connect on socket after 3 tries!"};
    expected.insert(expected.end(), c.errors.begin(), c.errors.end());
    EXPECT_EQ(ErrorLines(), expected);
    struct stat unused {};
    // The tool writes arguments.txt when it runs, so the missing file shows that it was never
    // started.
    EXPECT_NE(::stat((folder + "/Daemon/arguments.txt").c_str(), &unused), 0) << "the tool ran";
    host.reset();
    sim::SimHost::Uninstall();
  }
}

// An empty handler is needed rather than SIG_IGN: an ignored signal would not interrupt a blocked
// read.
void Ignore(int) {}

TEST_F(DaemonClientTest, AnInstallerPipeThatCannotBeReadIsAReadFailure) {
  ASSERT_TRUE(Start(sim::Role::User));
  PlaceInstaller("<PRIVELEGEDEXITCODE>0</PRIVELEGEDEXITCODE>");
  // The tool waits on this pipe, which keeps its output open and the client's read blocked while
  // the signals arrive.
  const std::string hold = daemonFolder + "/hold";
  ASSERT_EQ(::mkfifo(hold.c_str(), 0600), 0);
  // A signal without restart interrupts the client's read of the pipe.
  struct sigaction interrupt {}, previous {};
  interrupt.sa_handler = Ignore;
  sigemptyset(&interrupt.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &interrupt, &previous), 0);

  DaemonClient client(log, Folder());
  // Atomic because the installer thread writes it.
  std::atomic<int> result{-1};
  std::thread installer([&] { result = client.InstallDaemon(); });
  // Bounds both waiting loops, so a client that never reaches the read fails the checks below
  // instead of looping for ever.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  struct stat unused {};
  // Signals sent before the tool has started could interrupt some other call than the read under
  // test.
  while (::stat((daemonFolder + "/started").c_str(), &unused) != 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const std::string failure = "Error InstallDaemon():ExecuteWithAuthorization(\"/bin/bash\"): Failed to read from "
                              "stdio pipe! (errno == 4, 'Interrupted system call')";
  // A signal that arrives just before the read blocks has no effect on it, so signals are repeated
  // until the failure is in the log.
  while (!Logged(failure) && std::chrono::steady_clock::now() < deadline) {
    ::pthread_kill(installer.native_handle(), SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Lets the tool finish, so that freeing the authorization can wait for it.
  const int release = ::open(hold.c_str(), O_WRONLY);
  if (release >= 0) ::close(release);
  installer.join();
  ::sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_EQ(result.load(), DaemonResult::ERROR_SECURITY_AUTH_READPIPE);
  EXPECT_FALSE(client.IsInstalled());
  EXPECT_TRUE(Logged(failure));
}

TEST_F(DaemonClientTest, UninstallingSendsTheScriptPathAndOnlySuccessClearsTheFlag) {
  ASSERT_TRUE(Start(sim::Role::User));
  // Two replies for each call, the question 12 and then command 11: the first uninstall is
  // answered 176 and the second 0.
  FakeDaemon daemon(DaemonSocketPath(), {Answer("0"), Answer("176"), Answer("0"), Answer("0")});
  DaemonClient client(log, Folder());
  client.SetInstalled(true);
  EXPECT_EQ(client.UninstallDaemon(), DaemonResult::ERROR_DAEMON_INSTALL_FILE_REMOVE);
  // The files are still there after a failed removal, so the flag stays and a later attempt
  // remains possible.
  EXPECT_TRUE(client.IsInstalled());
  client.SetInstalled(false);
  // Not installed by this run, but there: still removed.
  EXPECT_EQ(client.UninstallDaemon(), 0);
  EXPECT_FALSE(client.IsInstalled());
  const std::string uninstall = Encipher("11\x0B" + Script());
  EXPECT_EQ(daemon.Messages(), (Strings{Encipher("12"), uninstall, Encipher("12"), uninstall}));
}

TEST_F(DaemonClientTest, UninstallingWithoutADaemonIsNotInstalled) {
  ASSERT_TRUE(Start(sim::Role::User));
  DaemonClient client(log, Folder());
  // Even a set flag does not replace the question: the socket decides whether there is a daemon,
  // and the flag is left as it was. The destructor then tries once more, after the checks.
  client.SetInstalled(true);
  EXPECT_EQ(client.UninstallDaemon(), DaemonResult::ERROR_DAEMON_INSTALL_NOT_INSTALLED);
  EXPECT_TRUE(client.IsInstalled());
  EXPECT_EQ(ErrorLines(), (Strings{"Error sendDaemonCommand(): Failed to call connect on socket after 3 tries!",
                                   "Error UninstallDaemon(): Daemon not installed!"}));
}

TEST_F(DaemonClientTest, TheDestructorUninstallsOnlyWhatThisRunInstalled) {
  ASSERT_TRUE(Start(sim::Role::User));
  FakeDaemon daemon(DaemonSocketPath(), {Answer("0"), Answer("0")});
  { DaemonClient notInstalled(log, Folder()); }
  // A client with a clear flag does not even ask whether a daemon is there.
  EXPECT_EQ(daemon.Connections(), 0);
  {
    DaemonClient installed(log, Folder());
    installed.SetInstalled(true);
  }
  // The block above has ended, so these two messages come from the destructor: the question, then
  // the removal with the script's path.
  EXPECT_EQ(daemon.Messages(), (Strings{Encipher("12"), Encipher("11\x0B" + Script())}));
}

TEST(DaemonProtocol, NamesAndTheSocketsPlace) {
  EXPECT_STREQ(DaemonResultName(0), "OP_SUCCESS");
  EXPECT_STREQ(DaemonResultName(74), "ERROR_COMMAND_RESPONSE_INVALID");
  EXPECT_STREQ(DaemonResultName(165), "ERROR_DAEMON_NOT_INITIALIZED");
  EXPECT_STREQ(DaemonResultName(181), "ERROR_DAEMON_INSTALL_CANCELLED");
  EXPECT_STREQ(DaemonResultName(376), "ERROR_ADAPTER_SETAUTOSAVE");
  EXPECT_STREQ(DaemonResultName(471), "ERROR_PROFILE_INVALID_SSID");
  EXPECT_STREQ(DaemonResultName(566), "ERROR_SECURITY_UNSUPPORTED_CRYPT");
  EXPECT_STREQ(DaemonResultName(575), "ERROR_SECURITY_AUTH_SETUID");
  // These numbers lie beside named ranges or in the gap from 567 to 569, so a name shifted by one
  // would show up here.
  for (int unnamed : {1, 64, 75, 164, 182, 266, 377, 472, 567, 568, 569, 576, -1})
    EXPECT_STREQ(DaemonResultName(unnamed), "Generic system error") << unnamed;
  // This test has no fixture, so neither a simulated host nor another machine root changes the
  // path.
  EXPECT_EQ(DaemonSocketPath(), "/var/run/com.tovelsystems.TovelConnectSetup.daemon.socket");
}

TEST(DaemonProtocol, TheClientKeyIsACopy) {
  std::string bytes = kKey;
  ByteArray key(bytes.data(), static_cast<int>(bytes.size()));
  SetDaemonClientKey(key);
  // Changes the caller's array after it was handed over; the stored key must still equal the
  // original bytes.
  key.Data()[0] = 'X';
  EXPECT_EQ(GetDaemonClientKey(), ByteArray(kKey.data(), static_cast<int>(kKey.size())));
  // Without the fixture no TearDown clears the key, so the test does it itself and checks that an
  // empty array leaves none.
  SetDaemonClientKey(ByteArray());
  EXPECT_TRUE(GetDaemonClientKey().IsEmpty());
}

}  // namespace
}  // namespace Ryx::Networking
