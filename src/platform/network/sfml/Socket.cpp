/*
 * Implements the UDP and TCP wrappers on SFML's network sockets, each wrapper owning its SFML
 * sockets through unique pointers. Address texts go through parseAddress, which accepts only
 * dotted IPv4 text. setPeer records the one allowed sender, and isAllowed checks every received
 * datagram and every accepted connection against it. bindAddress derives the bound interface from
 * that peer, so setAllowedPeer only affects binding if it runs before startServer or listen. SFML
 * statuses map one to one onto SocketStatus.
 */
#include "platform/network/Socket.h"

#include "platform/Logger.h"

#include <SFML/Network/IpAddress.hpp>
#include <SFML/Network/TcpListener.hpp>
#include <SFML/Network/TcpSocket.hpp>
#include <SFML/Network/UdpSocket.hpp>

#include <arpa/inet.h>
#include <cstdio>

namespace VRN {

namespace {

// Error, and any value outside the listed cases, falls through to the final return.
SocketStatus toStatus(sf::Socket::Status status)
{
    switch (status) {
    case sf::Socket::Done:
        return SocketStatus::Done;
    case sf::Socket::NotReady:
        return SocketStatus::NotReady;
    case sf::Socket::Partial:
        return SocketStatus::Partial;
    case sf::Socket::Disconnected:
        return SocketStatus::Disconnected;
    case sf::Socket::Error:
        break;
    }
    return SocketStatus::Error;
}

// Dotted numeric addresses only: a host name would mean a name lookup, which
// can block for seconds. None for anything else.
sf::IpAddress parseAddress(const char* text)
{
    in_addr address{};
    // A null text is rejected before inet_pton sees it; inet_pton returns 1 only for a valid
    // dotted IPv4 text.
    if (!text || inet_pton(AF_INET, text, &address) != 1)
        return sf::IpAddress::None;
    return sf::IpAddress(ntohl(address.s_addr));
}

bool setPeer(const char* who, const char* text, uint32_t& peer, bool& anyPeer)
{
    // Null means any sender; the stored peer stays as it was until the next valid address
    // overwrites it.
    if (!text) {
        anyPeer = true;
        return true;
    }
    const sf::IpAddress address = parseAddress(text);
    if (address == sf::IpAddress::None) {
        VRN_LOG(Warning, "%s: \"%.*s\" is not an address; allowed peer unchanged", who, 200, text);
        return false;
    }
    // toInteger is host order, the same order isAllowed compares in.
    peer = address.toInteger();
    anyPeer = false;
    return true;
}

bool isAllowed(const sf::IpAddress& address, uint32_t peer, bool anyPeer)
{
    return anyPeer || address.toInteger() == peer;
}

// A socket that only talks to this machine is not exposed on other
// interfaces.
sf::IpAddress bindAddress(uint32_t peer, bool anyPeer)
{
    return !anyPeer && (peer >> 24) == 127 ? sf::IpAddress::LocalHost : sf::IpAddress::Any;
}

} // namespace

// ---- UDP -------------------------------------------------------------------

UDPSocket::UDPSocket()
    : m_socket(std::make_unique<sf::UdpSocket>())
{
}

UDPSocket::~UDPSocket()
{
    m_socket->unbind();
}

bool UDPSocket::setAllowedPeer(const char* address)
{
    return setPeer("UDPSocket", address, m_allowedPeer, m_anyPeer);
}

bool UDPSocket::startServer(uint16_t port)
{
    // The allowed peer is read at bind time; changing it afterwards does not rebind the socket.
    return m_socket->bind(port, bindAddress(m_allowedPeer, m_anyPeer)) == sf::Socket::Done;
}

bool UDPSocket::stopServer()
{
    m_socket->unbind();
    return true;
}

uint16_t UDPSocket::localPort() const
{
    return m_socket->getLocalPort();
}

SocketStatus UDPSocket::send(const void* data, size_t size, const char* address, uint16_t port)
{
    const sf::IpAddress remote = parseAddress(address);
    if (remote == sf::IpAddress::None) {
        VRN_LOG(Warning, "UDPSocket: cannot send to \"%.*s\", which is not an address", 200,
            address ? address : "(null)");
        return SocketStatus::Error;
    }
    return toStatus(m_socket->send(data, size, remote, port));
}

size_t UDPSocket::receive(void* buffer, size_t size)
{
    size_t received = 0;
    sf::IpAddress sender;
    unsigned short senderPort = 0;
    // Anything but Done, including NotReady on a non-blocking socket with nothing queued, returns
    // 0, as an empty datagram also does.
    if (m_socket->receive(buffer, size, received, sender, senderPort) != sf::Socket::Done)
        return 0;
    // The datagram is already consumed, so a dropped one has still written its bytes into the
    // caller's buffer.
    if (!isAllowed(sender, m_allowedPeer, m_anyPeer)) {
        ++m_dropped;
        return 0;
    }
    return received;
}

void UDPSocket::setNonBlocking(bool nonBlocking)
{
    m_socket->setBlocking(!nonBlocking);
}

// ---- TCP -------------------------------------------------------------------

TCPSocket::TCPSocket()
    : m_listener(std::make_unique<sf::TcpListener>())
    , m_connection(std::make_unique<sf::TcpSocket>())
{
}

TCPSocket::~TCPSocket()
{
    m_listener->close();
}

bool TCPSocket::setAllowedPeer(const char* address)
{
    return setPeer("TCPSocket", address, m_allowedPeer, m_anyPeer);
}

bool TCPSocket::listen(uint16_t port)
{
    return m_listener->listen(port, bindAddress(m_allowedPeer, m_anyPeer)) == sf::Socket::Done;
}

uint16_t TCPSocket::localPort() const
{
    return m_listener->getLocalPort();
}

bool TCPSocket::accept()
{
    const sf::Socket::Status status = m_listener->accept(*m_connection);
    // NotReady stays quiet only while m_blocking is false; after setNonBlocking(false) it is
    // printed as an invalid connection.
    if (status == sf::Socket::NotReady && !m_blocking)
        return false;
    if (status != sf::Socket::Done) {
        logger.print("Invalid connection");
        return false;
    }
    // The client is checked after the connection is accepted; a refused one is disconnected at
    // once, leaving m_connection closed.
    const sf::IpAddress client = m_connection->getRemoteAddress();
    if (!isAllowed(client, m_allowedPeer, m_anyPeer)) {
        m_connection->disconnect();
        VRN_LOG(Warning, "Refused connection from client address %s", client.toString().c_str());
        return false;
    }
    VRN_LOG(Warning, "New connection from client address %s", client.toString().c_str());
    return true;
}

SocketStatus TCPSocket::connect(const char* address, uint16_t port, float timeoutSeconds)
{
    const sf::IpAddress remote = parseAddress(address);
    if (remote == sf::IpAddress::None) {
        VRN_LOG(Warning, "TCPSocket: cannot connect to \"%.*s\", which is not an address", 200,
            address ? address : "(null)");
        return SocketStatus::Error;
    }
    // A timeout of zero (or less, or not a number) waits as long as the system does.
    const float timeout = timeoutSeconds > 0.0f ? timeoutSeconds : 0.0f;
    return toStatus(m_connection->connect(remote, port, sf::seconds(timeout)));
}

SocketStatus TCPSocket::send(const void* data, size_t size)
{
    return toStatus(m_connection->send(data, size));
}

size_t TCPSocket::receive(void* buffer, size_t size)
{
    size_t received = 0;
    // NotReady, Partial, Disconnected and Error all give 0, so a 0 alone cannot tell a closed
    // connection from an empty read.
    if (m_connection->receive(buffer, size, received) != sf::Socket::Done)
        return 0;
    return received;
}

void TCPSocket::setNonBlocking(bool nonBlocking)
{
    m_blocking = !nonBlocking;
    // Only the listener's mode changes; m_connection keeps its own.
    m_listener->setBlocking(m_blocking);
}

void TCPSocket::stopServer()
{
    // Any accepted connection stays open; disconnect closes it.
    m_listener->close();
}

void TCPSocket::disconnect()
{
    m_connection->disconnect();
}

} // namespace VRN
