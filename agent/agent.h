#pragma once
// The agent's entry: the machine loads the library with "-XrunRookwatch"
// (an option text after a colon is ignored). The agent listens on a port of
// 127.0.0.1 that the system chooses, tells the IDE which through the run's
// private channel (its folder named in the environment), serves only the
// client that opens with the run's secret, hooks the machine's debug events
// and serves the IDE on a debug thread of its own. Without a channel, or
// without its IDE, the program does not run: the process ends with a
// non-zero status.
#include <cstdint>
#include <string>
#include <jni.h>

#include "agent/jvmdi.h"

class VDDebugClient;

extern JavaVM* AgentJavaVM;
extern VDDebugClient* AgentClient;

extern "C" JNIEXPORT jint JNICALL Agent_OnLoad(JavaVM* vm, char* options, void* reserved);

void AgentEventHook(JNIEnv* env, JVMDI_Event* event);
void AgentDebugThread(void* arg);
// A socket listening on the loopback address at a port the system chooses
// (given back in port), or -1.
int ListenOnFreePort(uint16_t& port);
// The IDE's connection (TCP_NODELAY set), or -1 when no client opened with
// the channel's secret within 10 waits of a second. A client without it is
// closed; the listener is closed once it has served: a second IDE is refused.
// On -1, failure tells why.
int AcceptDebugger(const std::string& channelFolder, std::string& failure);
