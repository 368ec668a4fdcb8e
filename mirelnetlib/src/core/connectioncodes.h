// The connection codes: every integer event a session reports to its client
// and a client to its user, each with its one name and, where it has one, the
// text the user is shown. One row each, so that a code, its name and its text
// cannot drift apart; the enum, the texts and the names are all made from the
// rows.
#pragma once

#include <cstddef>

namespace mirel {

// A started message that received no byte for the session's stall time. The
// Windows program reports it as the read error of its receive time-out,
// 50000 + WSAETIMEDOUT (10060).
#if defined(_WIN32)
constexpr int kMessageStalledNumber = 60060;
#else
constexpr int kMessageStalledNumber = 60002;
#endif

// X(name, number, text); a null text: the code has no text of its own and is
// shown as "Rupture of connection. Code = <number>". A failing wait for a
// connection reports the system's error number, which has no row.
#define MIREL_CONNECTION_CODES(X)                                                                              \
    X(kCodeThreadEnded, -1, nullptr)                                                                           \
    X(kCodeConnected, 0, "Were connected to the server.")                                                     \
    X(kCodeDisconnected, 1, "Were disconnected from the server")                                              \
    X(kCodeServerFinished, 2, "The server has finished work")                                                 \
    X(kCodeBroken, 3, "The server has broken off connection")                                                 \
    X(kCodeProtocolError, 4, "Error of the protocol of an exchange")                                          \
    X(kCodeConnectTimeout, 5, "Connection timeout")                                                           \
    X(kCodeUpdateRequired, 6, "It is required to update a configuration")                                     \
    X(kCodeDeniedDuringUpdate, 7, "The request is denied. There is a process of updating of a configuration") \
    X(kCodeNoPermission, 8, "Do not permission. The server has broken off connection")                        \
    X(kCodeNoSocketHandle, 7000, nullptr)                                                                      \
    X(kCodeWaitFailed, 7001, nullptr)                                                                          \
    /* the socket set-up steps of a connect; 7003, 7007 to 7013 and 7015 to 7018 on Windows only */           \
    X(kWinsockStartFailed, 7003, nullptr)                                                                      \
    X(kSocketHostNotFound, 7004, nullptr)                                                                      \
    X(kSocketNotCreated, 7005, nullptr)                                                                        \
    X(kSocketReuseAddrRefused, 7006, nullptr)                                                                  \
    X(kNonBlockingRefused, 7007, nullptr)                                                                      \
    X(kReceiveBufferUnreadable, 7008, nullptr)                                                                 \
    X(kSendBufferRefused, 7009, nullptr)                                                                       \
    X(kReceiveBufferRefused, 7010, nullptr)                                                                    \
    X(kReceiveBufferUnreadableAgain, 7011, nullptr)                                                            \
    X(kReceiveTimeoutRefused, 7012, nullptr)                                                                   \
    X(kSendTimeoutRefused, 7013, nullptr)                                                                      \
    X(kSocketConnectRefused, 7014, nullptr)                                                                    \
    X(kConnectWaitFailed, 7015, nullptr)                                                                       \
    X(kKeepAliveValuesRefused, 7017, nullptr)                                                                  \
    X(kKeepAliveRefused, 7018, nullptr)                                                                        \
    X(kCodeWriteFailed, 8001, nullptr)                                                                         \
    X(kCodeReadFailedBase, 50000, nullptr) /* + the system's error number */                                  \
    X(kCodeWrongMagic, 60001, nullptr)                                                                         \
    X(kCodeMessageStalled, kMessageStalledNumber, nullptr)

enum ConnectionCode : int {
#define MIREL_CODE_ENUM(name, number, text) name = number,
    MIREL_CONNECTION_CODES(MIREL_CODE_ENUM)
#undef MIREL_CODE_ENUM
};

// The code's own text, or null when it has none (every code not in the
// table, -1 and the socket and read failures).
const char* ConnectionCodeText(int code);
// The code's name ("kCodeBroken"), or null for a code not in the table.
const char* ConnectionCodeName(int code);

// The text shown for a connection event: the code's own text, otherwise
// "Rupture of connection. Code = <code>" written into buffer (size bytes).
// Returns the text.
const char* ConnectionEventText(int code, char* buffer, size_t size);

// The connection event a server's error status stands for: a status of
// missing rights (116, 122, 123) is kCodeNoPermission, any other
// kCodeProtocolError.
int ServerStatusEvent(int status);

}  // namespace mirel
