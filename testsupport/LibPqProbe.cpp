/*
 * Turns the answers of the pq_client helper into single strings that tests can compare, and finds
 * an unused loopback port.
 */
#include "LibPqProbe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

std::string LibPqConnectError(const ConnectionPairList& pairs)
{
    const PqReply reply = AskLibPq(pairs);
    return reply.connected ? "(connected)" : reply.connectError;
}

std::string LibPqStatementError(const ConnectionPairList& pairs, const std::string& sql)
{
    const PqReply reply = AskLibPq(pairs, &sql);
    // Without this check a failed connection would return an empty execError, which reads like a
    // statement without an error.
    if (!reply.connected)
        throw std::runtime_error("libpq probe could not connect: " + reply.connectError);
    return reply.execError;
}

int ClosedLoopbackPort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0, left by the zero initialisation, makes the kernel choose a free port, which
    // getsockname then reads back.
    bind(s, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}
