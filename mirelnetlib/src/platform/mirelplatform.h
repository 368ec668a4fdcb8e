// The rest of the platform layer that the portable code needs besides the
// socket and thread API of clientsession.h: waiting on a socket with a wake,
// shutting a socket down, files (exclusive creation, 64-bit size, directory
// listing), process liveness, secure zeroing, address text and the
// file-system form of a path. One file per system implements exactly these
// functions with the same meaning (mirelplatform_linux.cpp and its twin).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "clientsession.h"

// ---------------------------------------------------------------------------
// Wake: a handle a waiting thread watches beside its socket, so another
// thread can cut the wait short. Usable as Socket_connectWake's wakeFd.
constexpr int kWakeNone = -1;

// A new wake handle, or kWakeNone when the system gave none.
int Wake_create();
// Makes the current or next wait on the handle return kWaitWoken; signals
// do not pile up beyond one. kWakeNone does nothing.
void Wake_signal(int wake);
// Forgets a pending signal. kWakeNone does nothing.
void Wake_drain(int wake);
// Frees the handle. kWakeNone does nothing.
void Wake_destroy(int wake);

// Results of Socket_waitReadable.
constexpr int kWaitReadable = 0;   // data, end of stream or an error waits on the socket
constexpr int kWaitWoken = 1;      // the wake was signalled (and is drained again)
constexpr int kWaitTimedOut = 2;   // timeoutMs passed first
constexpr int kWaitClosed = 3;     // the socket's descriptor was closed under the wait
constexpr int kWaitFailed = -1;    // the wait itself failed (see Socket_lastError)

// Waits until sock is readable, wake (kWakeNone: none) is signalled or
// timeoutMs (negative: no limit) passed. A wake and data at once count as the
// wake. An interrupted wait is resumed. Returns one of the codes above;
// kWaitClosed also for a handle without descriptor.
int Socket_waitReadable(sSocket* sock, int wake, int timeoutMs);

// Waits up to timeoutMs (negative: no limit) for wake alone: kWaitWoken
// (the signal is drained again), kWaitTimedOut, or kWaitFailed (also for
// kWakeNone, which returns at once).
int Wake_wait(int wake, int timeoutMs);

// Shuts both directions of the connection down but keeps the descriptor:
// the reading thread then sees the end of stream and closes it. Null or a
// handle without descriptor does nothing.
void Socket_shutdown(sSocket* sock);

// A write to a connection the peer has closed fails with an error instead of
// ending the process. Idempotent.
void Platform_ignoreBrokenPipe();

// ---------------------------------------------------------------------------
// Files. Paths are in the file-system form (see UTF8ToANSI).

// Results of File_createExclusive.
constexpr int kFileCreated = 0;
constexpr int kFileExists = 1;     // a file of that name is there; nothing opened
constexpr int kFileFailed = -1;    // any other failure; nothing opened or left

// Creates path, which must not exist yet, for binary writing with the
// permissions an ordinary new file gets, not inherited by child processes.
// On kFileCreated *file is the open stream (the caller closes it).
int File_createExclusive(const std::string& path, std::FILE** file);

// Opens path for binary reading without stream buffering (the callers read
// in large blocks of their own); null when it cannot be opened.
std::FILE* File_openRead(const std::string& path);

// The size in bytes of an open file, with the position back at its start;
// -1 when it cannot be measured. Sizes above 4 GiB are measured exactly.
int64_t File_size(std::FILE* file);

// Renames from to to, replacing a file of that name; false when it cannot
// (from is then left as it was).
bool File_replace(const std::string& from, const std::string& to);

// Appends the names of the entries of folder ("." and ".." left out) to
// names. False when the folder cannot be read; names is then unchanged.
bool File_listFolder(const std::string& folder, std::vector<std::string>& names);

// ---------------------------------------------------------------------------
// Processes.

// The identifier of this process.
unsigned long Process_id();
// False only when no process with this identifier runs; a process that runs
// but may not be signalled by us still counts as running.
bool Process_alive(unsigned long pid);

// ---------------------------------------------------------------------------
// Memory and texts.

// Overwrites n bytes at p with zeros in a way the compiler cannot drop.
void Memory_secureZero(void* p, size_t n);

// Parses a dotted-quad IPv4 text ("a.b.c.d", each part 0..255) into
// *ipv4 in network byte order. False for anything else (host names, the
// short forms, trailing text); *ipv4 is then unchanged.
bool Address_parseIPv4(const char* text, uint32_t* ipv4);

// The file-system form of a UTF-8 path: unchanged on Linux (the Windows
// program converts to its ANSI code page).
std::string UTF8ToANSI(std::string text);
