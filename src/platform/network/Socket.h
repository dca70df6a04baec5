#pragma once
// Thin UDP and TCP wrappers over the window library's network module. Each
// socket talks to one allowed peer address, loopback unless changed: data
// and connections from anyone else are dropped. Nothing in the game uses
// them.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace sf {
class TcpListener;
class TcpSocket;
class UdpSocket;
} // namespace sf

namespace VRN {

enum class SocketStatus {
    Done,
    NotReady,
    Partial,
    Disconnected,
    Error,
};

class UDPSocket {
public:
    UDPSocket();
    ~UDPSocket();
    UDPSocket(const UDPSocket&) = delete;
    UDPSocket& operator=(const UDPSocket&) = delete;

    // Addresses are dotted numeric texts ("127.0.0.1"); host names are not
    // looked up.

    // Only datagrams from this address are received; null allows any sender.
    // False, with a log line, for a text that is not an address (peer kept).
    // Takes effect for startServer from then on: a loopback peer binds the
    // socket to loopback only.
    bool setAllowedPeer(const char* address);
    // Binds to the port (0: any free port, see localPort).
    bool startServer(uint16_t port);
    bool stopServer();
    uint16_t localPort() const;

    // Error, with a log line, when the address text is not an address.
    SocketStatus send(const void* data, size_t size, const char* address, uint16_t port);
    // At most size bytes of one datagram; 0 when none was ready or it came
    // from a peer that is not allowed (counted in droppedDatagrams).
    size_t receive(void* buffer, size_t size);
    void setNonBlocking(bool nonBlocking);
    uint32_t droppedDatagrams() const { return m_dropped; }

private:
    std::unique_ptr<sf::UdpSocket> m_socket;
    uint32_t m_allowedPeer = 0x7F000001u; // 127.0.0.1
    bool m_anyPeer = false;
    uint32_t m_dropped = 0;
};

// A server that keeps one accepted connection at a time, or a client of one.
class TCPSocket {
public:
    TCPSocket();
    ~TCPSocket();
    TCPSocket(const TCPSocket&) = delete;
    TCPSocket& operator=(const TCPSocket&) = delete;

    // As UDPSocket::setAllowedPeer, for accepted connections and listen.
    bool setAllowedPeer(const char* address);
    bool listen(uint16_t port);
    uint16_t localPort() const;
    // Takes a pending connection as the connection (replacing an older one).
    // Non-blocking with none pending: returns quietly. Other failures print
    // "Invalid connection". A peer that is not allowed is disconnected and
    // logged. True when a connection was accepted.
    bool accept();
    // Connects the connection socket to a server, waiting at most
    // timeoutSeconds; the error is reported through the status.
    SocketStatus connect(const char* address, uint16_t port, float timeoutSeconds);
    SocketStatus send(const void* data, size_t size);
    // The number of bytes received (0 on failure or a closed connection).
    size_t receive(void* buffer, size_t size);
    // Applies to the listening socket.
    void setNonBlocking(bool nonBlocking);
    void stopServer();
    // Closes the connection.
    void disconnect();

private:
    std::unique_ptr<sf::TcpListener> m_listener;
    std::unique_ptr<sf::TcpSocket> m_connection;
    uint32_t m_allowedPeer = 0x7F000001u; // 127.0.0.1
    bool m_anyPeer = false;
    bool m_blocking = false;
};

} // namespace VRN
