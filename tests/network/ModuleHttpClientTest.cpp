// The application's HTTP client loads libcurl's module through the application's loader on its first
// exchange. From a folder without the module every exchange fails as a transport error that names
// it, and nothing reaches the server.

#include "network/HttpClientModule.h"

#include "fakes/FakeHttpServer.h"
#include "core/ModuleLoader.h"
#include "fakes/ManualClock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo {

TEST(ModuleHttpClientTest, WithoutItsModuleEveryExchangeFailsSayingWhy)
{
    FakeHttpServer server;
    server.route("/v1/chat", FakeHttpServer::Reply{200, {}, "{}", {}, false, false});
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    ModuleHttpClient client(std::make_shared<ModuleLoader>(empty.path()), std::make_shared<ManualClock>());
    HttpRequest request;
    request.url = server.url(QStringLiteral("/v1/chat"));

    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto response = client.send(request, nullptr, {});
        ASSERT_FALSE(response.has_value());
        EXPECT_EQ(response.error().kind, HttpError::Kind::transport);
        EXPECT_EQ(response.error().description.toStdString(),
                  "The program's HTTP module (libtulvo-http.so) could not be loaded.");
    }
    EXPECT_EQ(server.requestCount(), 0);
}

} // namespace tulvo
