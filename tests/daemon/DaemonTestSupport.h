#pragma once
// The real daemon, installed by the real InstallTool and script into a fresh
// simulated host, and spoken to with raw enciphered messages. Every process
// a test starts is stopped and reaped before the next test: this process
// becomes the subreaper of the detached daemon and its scripts.

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/core/ByteArray.h"
#include "tests/support/SimHostFixture.h"

namespace daemon_test {

// The bundled client key (the defaults the build placed beside the daemon folder).
Ryx::ByteArray ClientKey();
// The wire form of the command text under the key.
std::string Encipher(const std::string& text, const Ryx::ByteArray& key);
// The command number and arguments joined with U+000B.
std::string CommandText(int command, const std::vector<std::string>& arguments);

struct ToolRun {
  int exitStatus = -1;
  std::string output;
};
// Runs a program with the arguments (argv[0] is the program) and its
// standard output captured, and waits for it.
ToolRun RunProgram(const std::vector<std::string>& argv);
// The number between the installer markers; -1 when they are missing.
int MarkedExitCode(const std::string& output);

class DaemonTest : public test::SimHostTest {
 protected:
  DaemonTest();
  ~DaemonTest() override;

  // The world every daemon test starts from: a wired service on the "home"
  // LAN with manual settings, a Wi-Fi service (CoreWLAN 2) with one
  // preferred network "Old" (open), and the networks "Home" (WPA2) and "Cafe" (open).
  void BuildWorld();
  // BuildWorld (unless the test built its own), Start, and InstallTool -i.
  bool StartAndInstall();

  std::string DaemonFolder() const;
  std::string InstallTool() const;
  std::string Script() const;
  std::string InstalledFolder() const;
  std::string SocketPath() const;
  ToolRun RunInstallTool(const std::string& mode);

  // Sends the hex text as one message and reads the reply to the close;
  // "<no connection>" when the connection fails. Without the half-close the
  // caller sends and only waits, as the application's client may.
  std::string Exchange(const std::string& hex, bool halfClose = true);
  // A connected socket to the daemon; -1 when it does not connect.
  int Connect();
  // Stops the installed daemon and starts its program again as this
  // process's child with the options; its pid once it answers, or -1.
  pid_t RestartDaemon(const std::vector<std::string>& options);
  // Enciphered under the bundled key; the reply code, or -1 when it is no number.
  int Send(int command, const std::vector<std::string>& arguments);

  // The daemon's pid from its pid file; 0 when there is none.
  pid_t DaemonPid() const;
  // Waits (bounded, seconds) until the process is gone, reaping it; its
  // exit status (128 + signal when killed) when it was ours to reap.
  bool WaitGone(pid_t pid, int* exitStatus = nullptr);
  // Waits (bounded) until the path no longer exists.
  bool WaitMissing(const std::string& path);
  bool WaitPresent(const std::string& path);
  std::string DaemonLog() const;

  std::string wiredId, wifiId;
  bool worldBuilt = false;
};

}  // namespace daemon_test
