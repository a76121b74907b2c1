#pragma once
// The agent's entry: the machine loads the library with
// "-XrunRookwatch:port=N", the agent waits for the IDE on 127.0.0.1 port N
// (3200 without a port), hooks the machine's debug events and serves the IDE
// on a debug thread of its own.
#include <cstdint>
#include <jni.h>

#include "agent/jvmdi.h"

class VDDebugClient;

extern JavaVM* AgentJavaVM;
extern VDDebugClient* AgentClient;

constexpr uint16_t AgentPort = 3200;

extern "C" JNIEXPORT jint JNICALL Agent_OnLoad(JavaVM* vm, char* options, void* reserved);

void AgentEventHook(JNIEnv* env, JVMDI_Event* event);
void AgentDebugThread(void* arg);
// A socket listening on the loopback address (SO_REUSEADDR), or -1.
int ListenOn(uint16_t port);
// The IDE's connection (TCP_NODELAY set), or -1 after 10 waits of a second.
// The listener is closed once it has served: a second IDE is refused.
int AcceptDebugger(uint16_t port);
// The port of the option text "port=N"; AgentPort for anything else.
uint16_t AgentPortOf(const char* options);
