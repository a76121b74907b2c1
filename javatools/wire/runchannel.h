#pragma once
// The private channel between the IDE and the agent of one program run. The
// IDE makes a folder only its user can enter, puts the run's secret in it
// and names the folder in the program's environment (never on its command
// line). The agent listens on a port the system chooses, tells the IDE
// which in that folder, and serves only a client whose first frame holds
// the secret.
#include <cstdint>
#include <string>
#include <sys/types.h>

// The environment variable that names the channel folder.
constexpr const char* RunChannelVariable = "ROOKWATCH_CHANNEL";

// The IDE's side: made fresh for each run, removed with it.
class TRunChannel {
public:
    TRunChannel() = default;
    ~TRunChannel();
    TRunChannel(const TRunChannel&) = delete;
    TRunChannel& operator=(const TRunChannel&) = delete;

    // Makes the folder and the secret; false (errno set) when it cannot.
    bool Open();
    const std::string& Folder() const { return Dir; }
    const std::string& Secret() const { return Key; }
    // The port the agent announced, or 0 when it did not within the wait or
    // the process (when > 0) ended first.
    std::uint16_t WaitForPort(pid_t process, int milliseconds) const;

private:
    std::string Dir;
    std::string Key;
};

// The agent's side. The secret from the channel folder, or empty when the
// folder or its file is not private to this user.
std::string ReadRunSecret(const std::string& folder);
// Tells the IDE the port; false when the file could not be written.
bool PublishRunPort(const std::string& folder, std::uint16_t port);
// Whether the first frame on the socket, within the wait, is the secret.
bool ReceiveRunSecret(int socket, const std::string& secret, int milliseconds);
// Accepts clients on the listener and reads the opening frames of all that
// wait at once: a client is dropped at a byte no opening frame has there,
// at a wrong secret, when it closes, or clientMilliseconds after it came.
// The first one that shows the secret is returned (its socket, owned by
// the caller); -1 when none did within totalMilliseconds.
int AcceptRunClient(int listener, const std::string& secret, int totalMilliseconds, int clientMilliseconds);
// The frame that opens the IDE's side of a connection.
std::string RunSecretFrame(const std::string& secret);
