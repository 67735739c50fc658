// Which addresses may receive a credential: https anywhere, http only on this machine, never an
// address carrying user information.

#include "network/HttpEndpoint.h"

#include <gtest/gtest.h>

namespace tulvo {

namespace http_endpoint_test {

TEST(HttpEndpointTest, CredentialsGoOverHttpsOrToThisMachineOnly)
{
    const std::vector<std::pair<const char*, bool>> cases = {
        {"https://api.example.com/v1/chat/completions", true},
        {"HTTPS://api.example.com/v1", true},
        {"http://localhost:8080/v1", true},
        {"http://LOCALHOST/v1", true},
        {"http://127.0.0.1:1234/v1", true},
        {"http://127.9.8.7/v1", true},
        {"http://[::1]:8080/v1", true},
        {"http://[::ffff:127.0.0.1]/v1", true},
        {"http://api.example.com/v1", false},
        {"http://192.168.1.10/v1", false},
        {"http://localhost.example.com/v1", false},
        {"http://128.0.0.1/v1", false},
        {"ftp://api.example.com/v1", false},
        {"file:///etc/passwd", false},
        {"https:///v1", false},
        {"https://user:secret@api.example.com/v1", false},
        {"http://user@localhost/v1", false},
        {"", false},
    };
    for (const auto& [address, allowed] : cases)
        EXPECT_EQ(HttpEndpoint::mayCarryCredentials(QUrl(QString::fromUtf8(address))), allowed) << address;
}

} // namespace http_endpoint_test

} // namespace tulvo
