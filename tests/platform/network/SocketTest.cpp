/*
 * Exercises the UDPSocket and TCPSocket wrappers over loopback: round trips, peer filtering
 * through setAllowedPeer, refusal of malformed addresses, failed connects, and how accept reports
 * failures. Sockets bind port 0 to get a free port, which is read back with localPort.
 * Non-blocking reads are retried by within for about a second. Messages are checked through
 * LogCapture, or through gtest's stdout capture where accept prints.
 */
#include "platform/network/Socket.h"

#include "support/LogCapture.h"

#include <SFML/Network/IpAddress.hpp>
#include <SFML/Network/TcpListener.hpp>
#include <SFML/Network/UdpSocket.hpp>
#include <SFML/System/Sleep.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using VRN::SocketStatus;
using VRN::TCPSocket;
using VRN::UDPSocket;

namespace {

// Polls for up to a second; loopback traffic arrives long before that.
bool within(const std::function<bool()>& ready)
{
    // There are 1000 tries with a 1 ms sleep between them, so the total wait is at least one
    // second before giving up.
    for (int i = 0; i < 1000; ++i) {
        if (ready())
            return true;
        sf::sleep(sf::milliseconds(1));
    }
    return false;
}

std::string receiveUdp(UDPSocket& socket)
{
    char buffer[64] = {};
    size_t received = 0;
    // received keeps the last return value, so if nothing arrives in time it stays 0 and the
    // result is empty.
    within([&] { return (received = socket.receive(buffer, sizeof buffer)) > 0; });
    return std::string(buffer, received);
}

TEST(UDPSocket, LoopbackRoundTrip)
{
    UDPSocket server;
    UDPSocket client;
    ASSERT_TRUE(server.startServer(0));
    // The client also binds a port so that it can receive the reply.
    ASSERT_TRUE(client.startServer(0));
    server.setNonBlocking(true);
    client.setNonBlocking(true);
    ASSERT_NE(server.localPort(), 0);

    char nothing[8];
    // A non-blocking receive with nothing queued returns 0 at once instead of waiting.
    EXPECT_EQ(server.receive(nothing, sizeof nothing), 0u);

    EXPECT_EQ(client.send("ping", 4, "127.0.0.1", server.localPort()), SocketStatus::Done);
    EXPECT_EQ(receiveUdp(server), "ping");
    EXPECT_EQ(server.send("pong!", 5, "127.0.0.1", client.localPort()), SocketStatus::Done);
    EXPECT_EQ(receiveUdp(client), "pong!");

    EXPECT_TRUE(server.stopServer());
    // After stopServer the port reads as 0.
    EXPECT_EQ(server.localPort(), 0);
}

TEST(UDPSocket, DatagramsFromOtherPeersAreDropped)
{
    UDPSocket server;
    ASSERT_TRUE(server.startServer(0));
    server.setNonBlocking(true);

    // Another loopback address is another peer.
    sf::UdpSocket stranger;
    ASSERT_EQ(stranger.bind(sf::Socket::AnyPort, sf::IpAddress(127, 0, 0, 2)), sf::Socket::Done);
    ASSERT_EQ(stranger.send("evil", 4, sf::IpAddress::LocalHost, server.localPort()), sf::Socket::Done);
    char buffer[16];
    // Every poll must read nothing; the wait ends once the drop counter reaches one.
    EXPECT_TRUE(within([&] {
        EXPECT_EQ(server.receive(buffer, sizeof buffer), 0u);
        return server.droppedDatagrams() == 1;
    }));

    // Allowing that peer lets its datagrams through.
    EXPECT_TRUE(server.setAllowedPeer("127.0.0.2"));
    ASSERT_EQ(stranger.send("good", 4, sf::IpAddress::LocalHost, server.localPort()), sf::Socket::Done);
    EXPECT_EQ(receiveUdp(server), "good");
}

TEST(UDPSocket, BadAddressesAreRefused)
{
    UDPSocket socket;
    LogCapture log;
    // An octet above 255 is refused, and the allowed peer stays as it was. A null destination
    // fails like a malformed one, but only the two messages below are checked.
    EXPECT_FALSE(socket.setAllowedPeer("300.1.2.3"));
    EXPECT_EQ(socket.send("x", 1, "not an address", 4000), SocketStatus::Error);
    EXPECT_EQ(socket.send("x", 1, nullptr, 4000), SocketStatus::Error);
    EXPECT_TRUE(log.contains("UDPSocket: \"300.1.2.3\" is not an address; allowed peer unchanged"));
    EXPECT_TRUE(log.contains("UDPSocket: cannot send to \"not an address\", which is not an address"));
}

TEST(TCPSocket, LoopbackExchange)
{
    TCPSocket server;
    ASSERT_TRUE(server.listen(0));
    server.setNonBlocking(true);

    TCPSocket client;
    ASSERT_EQ(client.connect("127.0.0.1", server.localPort(), 1.0f), SocketStatus::Done);
    // The capture starts after connect, so only the messages from accept are seen.
    LogCapture log;
    // On a non-blocking listener, accept returns false until a connection is pending.
    ASSERT_TRUE(within([&] { return server.accept(); }));
    EXPECT_TRUE(log.contains("New connection from client address 127.0.0.1"));

    char buffer[16] = {};
    EXPECT_EQ(client.send("hello", 5), SocketStatus::Done);
    EXPECT_EQ(server.receive(buffer, sizeof buffer), 5u);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(server.send("world", 5), SocketStatus::Done);
    EXPECT_EQ(client.receive(buffer, sizeof buffer), 5u);
    EXPECT_EQ(std::string(buffer, 5), "world");

    // The client sees the server close the connection.
    server.disconnect();
    // After the server disconnects, the client's receive returns 0.
    EXPECT_EQ(client.receive(buffer, sizeof buffer), 0u);
    server.stopServer();
}

TEST(TCPSocket, ConnectingToAClosedPortFails)
{
    // A port that was free a moment ago and has nobody listening now.
    unsigned short port = 0;
    {
        sf::TcpListener probe;
        ASSERT_EQ(probe.listen(sf::Socket::AnyPort, sf::IpAddress::LocalHost), sf::Socket::Done);
        port = probe.getLocalPort();
    }
    TCPSocket client;
    const SocketStatus status = client.connect("127.0.0.1", port, 1.0f);
    // Either status is accepted, depending on how the refused connect is reported.
    EXPECT_TRUE(status == SocketStatus::Error || status == SocketStatus::Disconnected);
    char buffer[4];
    // After a failed connect, the socket neither receives nor sends.
    EXPECT_EQ(client.receive(buffer, sizeof buffer), 0u);
    EXPECT_NE(client.send("x", 1), SocketStatus::Done);
}

TEST(TCPSocket, ConnectionsFromOtherPeersAreRefused)
{
    TCPSocket server;
    // The allowed peer is set before listen, so filtering applies to the first connection.
    ASSERT_TRUE(server.setAllowedPeer("127.0.0.2"));
    ASSERT_TRUE(server.listen(0));
    server.setNonBlocking(true);

    TCPSocket client; // connects from 127.0.0.1
    // Connect still succeeds because the connection is completed before the server gets to accept
    // it; the refusal happens at accept.
    ASSERT_EQ(client.connect("127.0.0.1", server.localPort(), 1.0f), SocketStatus::Done);
    LogCapture log;
    EXPECT_TRUE(within([&] {
        // Each poll must refuse; the wait ends once the refusal is logged.
        EXPECT_FALSE(server.accept());
        return log.contains("Refused connection from client address 127.0.0.1");
    }));
    EXPECT_FALSE(log.contains("New connection"));
    char buffer[4];
    // The refused client sees the connection closed.
    EXPECT_EQ(client.receive(buffer, sizeof buffer), 0u);
}

TEST(TCPSocket, AcceptFailuresOnStandardOutput)
{
    // Non-blocking with nothing pending: silent.
    TCPSocket quiet;
    ASSERT_TRUE(quiet.listen(0));
    quiet.setNonBlocking(true);
    LogCapture log;
    // gtest's internal stdout capture is used because accept reports failures on standard output
    // rather than through the log.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(quiet.accept());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // Blocking, but not listening: a failure, and no connection logged.
    TCPSocket failing;
    failing.setNonBlocking(false);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(failing.accept());
    // A socket that never listened fails accept in blocking mode, prints this line, and writes
    // nothing to the log.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Invalid connection\n");
    EXPECT_EQ(log.text(), "");
}

} // namespace
