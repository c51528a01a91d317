// The HTTP client against the local HTTPS stand-in server: replies of every status, the
// failures that mean "no network" and those that do not, files, progress and cancel.

#include "platform/HttpClient.h"
#include "platform/Reachability.h"
#include "support/StandInServer.h"
#include "support/TarnwickTest.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSemaphore>
#include <QSslConfiguration>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace {

class HttpClientTest : public TarnwickTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the server is touched, and TearDown mirrors that
        // order, with the base torn down last.
        TarnwickTest::SetUp();
        server.Reset();
    }
    void TearDown() override
    {
        server.Reset();   // ends any stall a failed test left
        TarnwickTest::TearDown();
    }

    // Sets only the address. Everything else keeps HttpRequest's defaults, so a test overrides
    // just the fields it is about and a change of a default reaches nearly every test here.
    static HttpRequest Get(const QUrl& url)
    {
        HttpRequest request;
        request.url = url;
        return request;
    }

    StandInServer& server = StandInServer::Started();
};

TEST_F(HttpClientTest, PostsAFormAndReadsTheReply)
{
    StandInReply reply;
    // The non-ASCII letter makes the later comparison one of raw bytes: any re-encoding of the
    // body on its way through the client would show.
    reply.body = R"({"answer": "é"})";
    server.SetReply("/US/update.php", reply);

    HttpRequest request;
    // Given in lower case although the server must see POST, so the method's case has to be
    // normalised before it is sent.
    request.method = "post";
    request.url = server.Url("/US/update.php");
    request.contentType = "application/x-www-form-urlencoded";
    // The value holds the characters that would break a form if sent raw: a bare & would start a
    // new field and a bare + would read back as a space. Expected on the wire: & as %26, = as %3D,
    // + as %2B, / as %2F, é as its two UTF-8 bytes %C3%A9, and the space in the other value as
    // %20.
    request.body = FormEncode({{"activeApp", "Tarnwick Primary"}, {"passkey", "a&b=c+d/é"}});
    HttpClient client;
    const HttpResult result = client.SendAndWait(request);

    EXPECT_EQ(result.outcome, HttpResult::Outcome::Reply);
    EXPECT_EQ(result.httpStatus, 200);
    EXPECT_EQ(result.body, QByteArray(R"({"answer": "é"})"));
    EXPECT_EQ(result.url, server.Url("/US/update.php"));
    EXPECT_EQ(result.Header("content-type"), QByteArray("application/json"));

    const QList<StandInRequest> seen = server.Requests();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].method, QByteArray("POST"));
    EXPECT_EQ(seen[0].Header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    EXPECT_EQ(seen[0].body, QByteArray("activeApp=Tarnwick%20Primary&passkey=a%26b%3Dc%2Bd%2F%C3%A9"));
    // The server's decoding of the field gives back the original value, which closes the round
    // trip that the raw comparison above checks in one direction only.
    EXPECT_EQ(seen[0].Field("passkey"), QStringLiteral("a&b=c+d/é"));
}

TEST_F(HttpClientTest, ErrorStatusesAndRedirectsArriveAsRepliesWithTheirBodies)
{
    // An empty location means that the reply is no redirect. The missing header must then read as
    // empty, and QString treats a null and an empty string as equal, so one comparison serves all
    // the cases.
    struct Case { int status; QByteArray body; QString location; };
    // Following either redirect would show. The 302 leads to port 1, away from the server's page,
    // and the 301 would bring a second request for /other. followRedirects stays at its default
    // here, so this also pins that default to not following.
    const QList<Case> cases = {
        {404, "<html><body>Not here</body></html>", {}},
        {500, "<html><body>Server fault</body></html>", {}},
        {302, "", QStringLiteral("https://127.0.0.1:1/elsewhere")},
        {301, "moved", QStringLiteral("/other")},
    };
    HttpClient client;
    for (const Case& test : cases) {
        StandInReply reply;
        reply.status = test.status;
        reply.body = test.body;
        reply.contentType = "text/html";
        reply.location = test.location;
        // Each round replaces the reply on the same path. The server is not reset between rounds,
        // so its record grows to one request per case, four in all.
        server.SetReply("/page", reply);
        const HttpResult result = client.SendAndWait(Get(server.Url("/page")));
        SCOPED_TRACE(test.status);
        EXPECT_EQ(result.outcome, HttpResult::Outcome::Reply);
        EXPECT_EQ(result.httpStatus, test.status);
        EXPECT_EQ(result.body, test.body);
        EXPECT_EQ(QString::fromLatin1(result.Header("Location")), test.location);
    }
    EXPECT_EQ(server.Requests().size(), cases.size());   // no redirect was followed
}

TEST_F(HttpClientTest, FollowsRedirectsOnlyWhenAskedAndOnlyToHttps)
{
    StandInReply target;
    target.body = "arrived";
    server.SetReply("/target", target);
    StandInReply secure;
    secure.status = 302;
    // An absolute https address, the kind of target that may be followed.
    secure.location = server.Url("/target").toString();
    server.SetReply("/secure", secure);
    StandInReply plain;
    plain.status = 302;
    // This redirect leads to the same path as the one before it but under http, and must end as an
    // error even though following was asked for.
    plain.location = QStringLiteral("http://127.0.0.1:%1/target").arg(server.Port());
    server.SetReply("/plain", plain);

    HttpClient client;
    HttpRequest request = Get(server.Url("/secure"));
    request.followRedirects = true;
    HttpResult result = client.SendAndWait(request);
    EXPECT_TRUE(result.IsReply(200));
    EXPECT_EQ(result.body, QByteArray("arrived"));
    // The result names the address that finally answered, not the one that was asked first.
    EXPECT_EQ(result.url, server.Url("/target"));

    request.url = server.Url("/plain");
    result = client.SendAndWait(request);
    EXPECT_EQ(result.outcome, HttpResult::Outcome::Error);
    EXPECT_EQ(result.errorCode, HttpResult::RedirectRefused);

    // Five redirects in a row are followed; a sixth, as in a loop, ends the request and says so.
    for (int hop = 0; hop < 5; ++hop) {
        // Builds a chain in which /hop0 to /hop4 each redirect to the next and /hop5 answers. That
        // makes exactly five redirects and six requests, the longest chain that may still succeed.
        StandInReply next;
        next.status = 302;
        next.location = server.Url(QStringLiteral("/hop%1").arg(hop + 1)).toString();
        server.SetReply(QStringLiteral("/hop%1").arg(hop), next);
    }
    server.SetReply("/hop5", target);
    request.url = server.Url("/hop0");
    result = client.SendAndWait(request);
    EXPECT_TRUE(result.IsReply(200));
    EXPECT_EQ(result.body, QByteArray("arrived"));
    // Clears the requests of the earlier parts, so that the count at the end of the test covers
    // the loop alone.
    server.Reset();
    StandInReply loop;
    loop.status = 302;
    loop.location = server.Url("/loop").toString();
    server.SetReply("/loop", loop);
    request.url = server.Url("/loop");
    result = client.SendAndWait(request);
    EXPECT_EQ(result.outcome, HttpResult::Outcome::Error);
    EXPECT_EQ(result.errorCode, HttpResult::TooManyRedirects);
    // The last answer received was a 302, yet a result that ends as an error here carries no
    // status, so callers cannot mistake it for a reply.
    EXPECT_EQ(result.httpStatus, 0);
    EXPECT_TRUE(result.errorMessage.contains(QLatin1String("more than 5 times"))) << result.errorMessage.toStdString();
    // The first request plus five followed redirects make six. The sixth 302 is received but not
    // followed; a seventh request would mean that the limit is off by one.
    EXPECT_EQ(server.Requests().size(), 6);
}

TEST_F(HttpClientTest, APlainHttpAddressIsRefusedBeforeAnythingIsSent)
{
    StandInReply reply;
    reply.body = "read in the clear";
    // A reply is registered on purpose: if the client did send the request, the server would
    // answer and record it. The empty request list at the end therefore shows that the refusal
    // came first.
    server.SetReply("/x", reply);
    HttpRequest request = Get(server.PlainUrl("/x"));
    request.method = "POST";
    request.body = FormEncode({{"passkey", "secret"}});
    HttpClient client;
    const HttpResult result = client.SendAndWait(request);
    EXPECT_EQ(result.outcome, HttpResult::Outcome::Error);
    EXPECT_EQ(result.errorCode, HttpResult::InsecureAddress);
    EXPECT_EQ(result.errorMessage, QStringLiteral("Nothing was sent: the server's address begins with http:// instead of https://, "
                                                  "and a connection that is not secure would carry the request in the clear."));
    EXPECT_TRUE(result.body.isEmpty());
    EXPECT_TRUE(server.Requests().isEmpty());
}

// The table pins how names are matched: letter case and a final dot are ignored, and a subdomain
// counts with its parent. The match goes by whole labels, so exampleexample.com and myexample are
// not placeholders although they end in the same letters. The rest checks that HttpClient applies
// the rule to the first address and to a redirect's target alike.
TEST_F(HttpClientTest, APlaceholderHostIsNeitherLookedUpNorAskedNorRedirectedTo)
{
    // Placeholders are the names kept for examples; a name that only looks like one is not.
    for (const auto& [host, placeholder] : {std::pair{"www.tarnwick.example", true}, {"TARNWICK.EXAMPLE.", true},
                                           {"example", true}, {"a.b.invalid", true}, {"saq.test", true},
                                           {"www.example.org", true}, {"example.com", true}, {"example.net", true},
                                           {"myexample", false}, {"example.co.uk", false}, {"testing.org", false},
                                           {"exampleexample.com", false}, {"127.0.0.1", false}, {"localhost", false}})
        EXPECT_EQ(Reachability::IsPlaceholderHost(QString::fromLatin1(host)), placeholder) << host;

    // The guard every test runs under fails the test at any lookup of these.
    HttpClient client;
    HttpRequest request = Get(QUrl(QStringLiteral("https://www.tarnwick.example/my-php-stuff/updatepackages/x.php")));
    request.method = "POST";
    HttpResult result = client.SendAndWait(request);
    EXPECT_EQ(result.outcome, HttpResult::Outcome::Error);
    EXPECT_EQ(result.errorCode, HttpResult::NotConfigured);
    EXPECT_EQ(result.errorMessage,
              QStringLiteral("Nothing was sent: www.tarnwick.example is a placeholder address, not configured in this edition."));

    StandInReply away;
    away.status = 302;
    // The first address is a real one and only the redirect's target is a placeholder. The host
    // check must therefore be repeated for each hop, and the message must name the target's host.
    // The server sees the first request and nothing more.
    away.location = QStringLiteral("https://files.tarnwick.example/a.pdf");
    server.SetReply("/moved", away);
    request = Get(server.Url("/moved"));
    // Without this the 302 would come back as an ordinary reply and its target would never be
    // judged.
    request.followRedirects = true;
    result = client.SendAndWait(request);
    EXPECT_EQ(result.errorCode, HttpResult::NotConfigured);
    EXPECT_TRUE(result.errorMessage.contains(QLatin1String("files.tarnwick.example"))) << result.errorMessage.toStdString();
    EXPECT_EQ(server.Requests().size(), 1);
}

// Three different causes must give the same NoNetwork code: a refused connection, a server that
// falls silent, and a reply that takes longer than the whole request may. Callers can then treat
// them alike.
TEST_F(HttpClientTest, NoNetworkForAClosedPortAndForEitherTimeOut)
{
    HttpClient client;
    HttpResult result = client.SendAndWait(Get(StandInServer::ClosedPortUrl("/x")));
    EXPECT_EQ(result.outcome, HttpResult::Outcome::Error);
    EXPECT_EQ(result.errorCode, HttpResult::NoNetwork);
    EXPECT_FALSE(result.errorMessage.isEmpty());

    StandInReply stall;
    // The connection is accepted but not even the headers come, so only the inactivity limit of
    // one second can end the wait, and the status stays 0.
    stall.stallBeforeHeaders = true;
    server.SetReply("/stall", stall);
    HttpRequest request = Get(server.Url("/stall"));
    request.inactivityTimeoutSeconds = 1;
    result = client.SendAndWait(request);
    EXPECT_EQ(result.outcome, HttpResult::Outcome::Error);
    EXPECT_EQ(result.errorCode, HttpResult::NoNetwork);
    EXPECT_EQ(result.httpStatus, 0);

    // A server that keeps sending, but too slowly for the whole-request limit.
    StandInReply drip;
    // One byte every 100 milliseconds makes 100 bytes take about ten seconds. Data keeps arriving,
    // so silence is not the cause; the limit of one second on the whole request ends it after
    // roughly ten bytes. Those bytes must not appear in the result.
    drip.body = QByteArray(100, 'x');
    drip.dripChunk = 1;
    drip.dripMilliseconds = 100;
    server.SetReply("/drip", drip);
    request = Get(server.Url("/drip"));
    request.wholeRequestLimitSeconds = 1;
    result = client.SendAndWait(request);
    EXPECT_EQ(result.outcome, HttpResult::Outcome::Error);
    EXPECT_EQ(result.errorCode, HttpResult::NoNetwork);
    EXPECT_TRUE(result.body.isEmpty());
}

TEST_F(HttpClientTest, ABodyCutShortIsAnErrorAndNotAReply)
{
    StandInReply reply;
    reply.body = QByteArray(5000, 'a');
    // The connection ends after 1000 of the 5000 bytes. The headers came with a good status, but
    // the part that arrived must not be handed over as if it were the body.
    reply.cutAfter = 1000;
    server.SetReply("/cut", reply);
    HttpClient client;
    const HttpResult result = client.SendAndWait(Get(server.Url("/cut")));
    EXPECT_EQ(result.outcome, HttpResult::Outcome::Error);
    EXPECT_EQ(result.errorCode, HttpResult::IncompleteBody);
    // The code is already known to be IncompleteBody, so this really checks that the two constants
    // differ: a server that was reached and broke off must not look like a missing network.
    EXPECT_NE(result.errorCode, HttpResult::NoNetwork);
    EXPECT_TRUE(result.body.isEmpty());
}

TEST_F(HttpClientTest, AnUntrustedCertificateIsRefusedAndTheNextRequestStillWorks)
{
    StandInReply reply;
    reply.body = "secret";
    server.SetReply("/x", reply);
    HttpClient client;
    HttpResult result = client.SendAndWait(Get(server.UntrustedUrl("/x")));
    EXPECT_EQ(result.outcome, HttpResult::Outcome::Error);
    EXPECT_EQ(result.errorCode, HttpResult::CertificateRefused);
    EXPECT_TRUE(result.body.isEmpty());
    // The loop passes on an empty list too, which is what a handshake refused in time leaves
    // behind. It fails only if a request came in over the untrusted connection.
    for (const StandInRequest& request : server.Requests())
        EXPECT_FALSE(request.untrusted) << "a request went past a refused handshake";

    // The same client is used again, so a refusal must leave no state in it that spoils the next
    // request.
    result = client.SendAndWait(Get(server.Url("/x")));
    EXPECT_TRUE(result.IsReply(200));
    EXPECT_EQ(result.body, QByteArray("secret"));
}

// The same address refused for its certificate and then trusted (this process stops and starts
// trusting the stand-in's CA, as after a network that intercepted the connection): the next
// request reaches it, on a connection of its own rather than the one that failed.
TEST_F(HttpClientTest, AfterARefusedCertificateTheSameAddressIsReachedOnceItsCertificateIsValid)
{
    StandInReply reply;
    reply.body = "reached";
    server.SetReply("/same", reply);
    const QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    QSslConfiguration distrusting = trusting;
    distrusting.setCaCertificates(QSslConfiguration::systemCaCertificates());
    HttpClient client;
    // No connection kept from an earlier test: this one is made under the distrust.
    HttpClient::ManagerForThisThread().clearConnectionCache();
    // The default configuration belongs to the whole process. It is put back directly after the
    // one request, before any check runs; left in place, it would make the requests of later tests
    // fail as well.
    QSslConfiguration::setDefaultConfiguration(distrusting);
    HttpResult result = client.SendAndWait(Get(server.Url("/same")));
    QSslConfiguration::setDefaultConfiguration(trusting);
    EXPECT_EQ(result.outcome, HttpResult::Outcome::Error);
    EXPECT_EQ(result.errorCode, HttpResult::CertificateRefused);
    // The TLS handshake comes before any HTTP data, so a refusal there means that the server has
    // no request to record.
    EXPECT_TRUE(server.Requests().isEmpty());

    result = client.SendAndWait(Get(server.Url("/same")));
    EXPECT_TRUE(result.IsReply(200)) << result.errorCode << " " << result.errorMessage.toStdString();
    EXPECT_EQ(result.body, QByteArray("reached"));
}

TEST_F(HttpClientTest, CancelEndsAStalledRequestFromThisThreadOrAnother)
{
    StandInReply stall;
    // The headers and ten bytes arrive, then nothing more. HeadersReceived is thus certain to come
    // while the request cannot finish by itself, which leaves the cancel as the thing that ends
    // it.
    stall.stallAfter = 10;
    stall.body = QByteArray(100, 'b');
    server.SetReply("/stall", stall);

    HttpClient client;
    bool headers = false;
    QObject::connect(&client, &HttpClient::HeadersReceived, [&] { headers = true; });
    HttpResult result;
    QObject::connect(&client, &HttpClient::Finished, [&](const HttpResult& outcome) { result = outcome; });
    client.Send(Get(server.Url("/stall")));
    ASSERT_TRUE(WaitFor([&] { return headers; }));
    // On the client's own thread the cancel takes effect at once: the outcome is read on the next
    // line, with no event loop run in between.
    client.Cancel();
    EXPECT_EQ(result.outcome, HttpResult::Outcome::Cancelled);
    EXPECT_FALSE(client.IsBusy());
    client.Cancel();   // nothing runs: nothing happens

    // From another thread, while this one waits inside SendAndWait.
    QSemaphore started;
    // Released from inside SendAndWait once the headers are in. The other thread waits for this,
    // since a cancel asked before the request runs would not apply to it and the request would go
    // on stalling.
    QObject::connect(&client, &HttpClient::HeadersReceived, [&] { started.release(); });
    std::atomic<bool> gaveUp{false};
    QThread* canceller = QThread::create([&] {
        // Bounded as WaitFor is: a request that never starts fails the test instead of hanging it.
        gaveUp = !started.tryAcquire(1, 60000);
        // Asked whether or not the wait succeeded, so a request that is running but slow to bring
        // its headers is still ended and the main thread comes back.
        client.Cancel();
    });
    canceller->start();
    result = client.SendAndWait(Get(server.Url("/stall")));
    // The thread uses the client, the semaphore and the flag by reference. It must have ended
    // before the flag is read, the thread object is deleted and those locals go out of scope.
    canceller->wait();
    delete canceller;
    EXPECT_FALSE(gaveUp) << "the headers never came";
    EXPECT_EQ(result.outcome, HttpResult::Outcome::Cancelled);
    EXPECT_TRUE(result.body.isEmpty());
}

// A cancel asked from another thread names the request that ran as it was asked: queued after
// that request ended, it leaves the next request be.
TEST_F(HttpClientTest, ACancelQueuedAfterItsRequestEndedLeavesTheNextRequestBe)
{
    StandInReply first;
    first.body = "first";
    server.SetReply("/first", first);
    StandInReply next;
    next.body = QByteArray(100, 'n');
    next.stallAfter = 10;
    // After ten bytes the server waits for ReleaseStalls and then sends the other ninety. The
    // request is held open long enough for a wrongly applied cancel to hit it, yet it can still
    // complete.
    next.resume = true;
    server.SetReply("/next", next);

    HttpClient client;
    ASSERT_TRUE(client.SendAndWait(Get(server.Url("/first"))).IsReply(200));
    // The other thread's cancel waits in this thread's queue, before anything of the next request.
    QThread* canceller = QThread::create([&] { client.Cancel(); });
    canceller->start();
    // wait() blocks without running this thread's event loop, so the queued cancel stays queued.
    // It is delivered only when WaitFor processes events, by which time the second request is
    // already running.
    canceller->wait();
    delete canceller;
    bool headers = false;
    HttpResult result;
    QObject::connect(&client, &HttpClient::HeadersReceived, [&] { headers = true; });
    QObject::connect(&client, &HttpClient::Finished, [&](const HttpResult& outcome) { result = outcome; });
    client.Send(Get(server.Url("/next")));
    // Waits for an outcome as well as for the headers, so that a request cancelled by mistake ends
    // the wait at once and fails at the next check instead of running into the time limit.
    ASSERT_TRUE(WaitFor([&] { return headers || result.outcome != HttpResult::Outcome::None; }));
    EXPECT_EQ(result.outcome, HttpResult::Outcome::None);
    EXPECT_TRUE(client.IsBusy());
    server.ReleaseStalls();
    ASSERT_TRUE(WaitFor([&] { return result.outcome != HttpResult::Outcome::None; }));
    EXPECT_TRUE(result.IsReply(200)) << result.errorMessage.toStdString();
    EXPECT_EQ(result.body, next.body);
}

TEST_F(HttpClientTest, ProgressClimbsToTheTotalOrSaysTheTotalIsUnknown)
{
    for (const bool known : {true, false}) {
        SCOPED_TRACE(known);
        // Clears what the previous round registered and recorded before the same path is set up
        // again.
        server.Reset();
        StandInReply reply;
        reply.body = QByteArray(40000, 'p');
        reply.stallAfter = 10000;   // a step that is surely part of the way
        reply.resume = true;
        reply.noLength = !known;
        server.SetReply("/part", reply);
        HttpClient client;
        QList<QPair<qint64, qint64>> steps;
        QObject::connect(&client, &HttpClient::ReceivingProgressed,
                         [&](qint64 received, qint64 total) { steps.append({received, total}); });
        HttpResult result;
        QObject::connect(&client, &HttpClient::Finished, [&](const HttpResult& outcome) { result = outcome; });
        HttpRequest request = Get(server.Url("/part"));
        // Send returns at once, which lets the test look at the progress while the server is
        // holding back the rest of the body.
        client.Send(request);
        ASSERT_TRUE(WaitFor([&] { return !steps.isEmpty() && steps.last().first >= 10000; }));
        // With a length the step reads 10000 of 40000. Without one the total is -1, the mark for
        // unknown.
        EXPECT_EQ(steps.last(), (QPair<qint64, qint64>(10000, known ? 40000 : -1)));
        server.ReleaseStalls();
        ASSERT_TRUE(WaitFor([&] { return result.outcome != HttpResult::Outcome::None; }));
        EXPECT_TRUE(result.IsReply(200));
        EXPECT_EQ(result.body.size(), 40000);
        // Steps may repeat a value but never fall back, hence the comparison that allows equality.
        for (qsizetype i = 1; i < steps.size(); ++i)
            EXPECT_GE(steps[i].first, steps[i - 1].first);
        EXPECT_EQ(steps.last().first, 40000);
        // Without a length, a step never claims a total beyond what has arrived.
        for (const auto& [received, total] : steps)
            EXPECT_TRUE(known ? total == 40000 : total == -1 || total == received) << received << "/" << total;
    }
}

TEST_F(HttpClientTest, AFileIsWrittenOnlyFromACompleteOkReply)
{
    const QString folder = TempRoot() + QStringLiteral("/downloads");
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/answer.pdf");
    HttpClient client;

    // A value of -1 in cutAfter means no cut. The cut at 30000 and the stall at 50000 both fall
    // inside the body of 100000 bytes, so part of the file has already been received when the
    // request fails.
    struct Case { const char* name; int status; qint64 cutAfter; bool stalls; bool written; };
    const Case cases[] = {
        {"complete", 200, -1, false, true},
        {"not found", 404, -1, false, false},
        {"cut short", 200, 30000, false, false},
        {"stalls", 200, -1, true, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The complete case runs first and leaves a real file behind. Without this removal the
        // failing cases would find that file and seem to have written one.
        QFile::remove(file);
        server.Reset();
        StandInReply reply;
        reply.status = test.status;
        reply.body = QByteArray(100000, 'd');
        reply.cutAfter = test.cutAfter;
        reply.stallAfter = test.stalls ? 50000 : -1;
        server.SetReply("/answer.pdf", reply);
        HttpRequest request = Get(server.Url("/answer.pdf"));
        request.destinationFile = file;
        // Short only for the stall, which it ends.
        request.inactivityTimeoutSeconds = test.stalls ? 1 : 60;
        const HttpResult result = client.SendAndWait(request);
        EXPECT_EQ(result.IsReply(200), test.written);
        EXPECT_EQ(QFile::exists(file), test.written);
        if (test.written) {
            EXPECT_EQ(ReadFile(file), reply.body);
        }
        // No temporary file is left behind.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), test.written ? 1 : 0);
    }
}

TEST_F(HttpClientTest, AHugeReplyStopsAtTheLimitAndABadAddressIsRefused)
{
    StandInReply reply;
    // 50 MiB against a limit of 1 MiB, and no part of the body is handed over.
    reply.hugeBytes = 50 * 1024 * 1024;
    server.SetReply("/huge", reply);
    HttpClient client;
    HttpRequest request = Get(server.Url("/huge"));
    request.maximumBodyBytes = 1024 * 1024;
    HttpResult result = client.SendAndWait(request);
    EXPECT_EQ(result.outcome, HttpResult::Outcome::Error);
    EXPECT_EQ(result.errorCode, HttpResult::TooLarge);
    EXPECT_TRUE(result.body.isEmpty());

    // None of these has an http or https scheme, and the second is empty. They get BadAddress, a
    // different code from the InsecureAddress that plain http receives.
    for (const char* address : {"file:///etc/passwd", "", "ftp://127.0.0.1/x"}) {
        result = client.SendAndWait(Get(QUrl(QString::fromLatin1(address))));
        EXPECT_EQ(result.outcome, HttpResult::Outcome::Error) << address;
        EXPECT_EQ(result.errorCode, HttpResult::BadAddress) << address;
    }
}

// The limit itself is still allowed: 100000 bytes are kept and 100001 refused. The limit that does
// not apply to a case is set to 1, so a client that checked the wrong one would refuse even the
// replies that must be kept.
TEST_F(HttpClientTest, TheSizeLimitsHoldToTheByteInMemoryAndInAFile)
{
    const QString folder = TempRoot() + QStringLiteral("/downloads");
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/answer.pdf");
    constexpr qint64 limit = 100000;
    struct Case { const char* name; bool toFile; bool withLength; qint64 size; bool kept; };
    const Case cases[] = {
        {"memory, at the limit", false, true, limit, true},
        {"memory, one over", false, true, limit + 1, false},
        {"memory without a length, at the limit", false, false, limit, true},
        {"memory without a length, one over", false, false, limit + 1, false},
        {"file, at the limit", true, true, limit, true},
        {"file, one over", true, true, limit + 1, false},
        {"file without a length, at the limit", true, false, limit, true},
        {"file without a length, one over", true, false, limit + 1, false},
    };
    HttpClient client;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QFile::remove(file);
        StandInReply reply;
        reply.body = QByteArray(test.size, 'z');
        // Without a length the headers give nothing to refuse by, so the client has to count the
        // bytes as they arrive and stop when one too many has come.
        reply.noLength = !test.withLength;
        server.SetReply("/sized", reply);
        HttpRequest request = Get(server.Url("/sized"));
        // Each limit applies to its own kind of reply only.
        (test.toFile ? request.maximumFileBytes : request.maximumBodyBytes) = limit;
        (test.toFile ? request.maximumBodyBytes : request.maximumFileBytes) = 1;
        if (test.toFile)
            request.destinationFile = file;
        const HttpResult result = client.SendAndWait(request);
        if (test.kept) {
            EXPECT_TRUE(result.IsReply(200)) << result.errorMessage.toStdString();
            EXPECT_EQ(test.toFile ? ReadFile(file) : result.body, reply.body);
        } else {
            EXPECT_EQ(result.outcome, HttpResult::Outcome::Error);
            EXPECT_EQ(result.errorCode, HttpResult::TooLarge);
            EXPECT_TRUE(result.body.isEmpty());
        }
        // A refused download must leave neither the file nor a temporary one in the folder, and
        // the cases in memory must not create a file at all.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), test.toFile && test.kept ? 1 : 0);
    }
}

// Asked to cut the body at its maximum, the client ends with a reply of exactly the body's
// first maximumBodyBytes, whatever the reply's size and with or without its length; a body no
// longer than that comes whole.
TEST_F(HttpClientTest, ABodyCutAtTheMaximumIsExactlyItsFirstBytes)
{
    constexpr qint64 maximum = 100000;
    // No two neighbouring stretches alike, so a slice taken from the wrong place shows.
    QByteArray served(3 * 1024 * 1024, Qt::Uninitialized);
    // Multiplying by 7 alone would repeat every 26 bytes, so a slice shifted by 26 would look
    // right. Adding i / 997 moves the pattern on by one letter every 997 bytes. Position 996 gives
    // 6972 % 26 = 4, an e; position 997 gives 6980 % 26 = 12, an m, where the plain pattern would
    // have an l.
    for (qsizetype i = 0; i < served.size(); ++i)
        served[i] = char('a' + (i * 7 + i / 997) % 26);
    struct Case { const char* name; qint64 size; bool withLength; };
    const Case cases[] = {
        {"3 MB", served.size(), true},
        {"3 MB without a length", served.size(), false},
        {"one over", maximum + 1, true},
        {"at the maximum", maximum, true},
        {"one under, without a length", maximum - 1, false},
    };
    HttpClient client;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        StandInReply reply;
        reply.body = served.left(test.size);
        reply.noLength = !test.withLength;
        server.SetReply("/page", reply);
        HttpRequest request = Get(server.Url("/page"));
        request.maximumBodyBytes = maximum;
        // This turns an overrun from an error into a shortened reply. Without it, a body of 100001
        // bytes under the same maximum ends as TooLarge.
        request.cutBodyAtMaximum = true;
        const HttpResult result = client.SendAndWait(request);
        EXPECT_TRUE(result.IsReply(200)) << result.errorCode << " " << result.errorMessage.toStdString();
        // The smaller of the two sizes: 100001 served gives 100000, while 99999 served stays
        // 99999.
        EXPECT_EQ(result.body.size(), std::min(test.size, maximum));
        EXPECT_TRUE(result.body == served.left(std::min(test.size, maximum))) << "not the body's first bytes";
    }
}

TEST_F(HttpClientTest, AReplyWhoseLengthPassesTheLimitIsRefusedAtItsHeaders)
{
    // The server names a length over the limit, sends a little and waits: the refusal cannot
    // wait for the body.
    StandInReply reply;
    reply.hugeBytes = 150 * 1024 * 1024;
    // The server names 150 MiB, sends 1000 bytes and then holds back. The bytes received never
    // come near the limit of 64 MiB, so only the length in the headers can cause the refusal.
    reply.stallAfter = 1000;
    server.SetReply("/huge", reply);
    const QString file = TempRoot() + QStringLiteral("/huge.zip");
    HttpClient client;
    for (const bool toFile : {false, true}) {
        SCOPED_TRACE(toFile);
        HttpRequest request = Get(server.Url("/huge"));
        request.maximumBodyBytes = 64 * 1024 * 1024;
        request.maximumFileBytes = 64 * 1024 * 1024;
        if (toFile)
            request.destinationFile = file;
        HttpResult result;
        // The handler captures this round's result by reference, and the client outlives the
        // round. The connection must therefore end after one signal, or the second round would
        // also call the first handler and write to a variable that is gone.
        QObject::connect(&client, &HttpClient::Finished, &client, [&](const HttpResult& outcome) { result = outcome; },
                         Qt::SingleShotConnection);
        client.Send(request);
        ASSERT_TRUE(WaitFor([&] { return result.outcome != HttpResult::Outcome::None; }));
        EXPECT_EQ(result.outcome, HttpResult::Outcome::Error);
        EXPECT_EQ(result.errorCode, HttpResult::TooLarge);
        EXPECT_FALSE(QFile::exists(file));
    }
}

// A QNetworkAccessManager may be used only from the thread it lives in, so a worker must get a
// manager of its own. The client is created inside the worker for the same reason.
TEST_F(HttpClientTest, AWorkerThreadUsesAManagerOfItsOwn)
{
    StandInReply reply;
    reply.body = "from the worker";
    server.SetReply("/w", reply);
    const QUrl url = server.Url("/w");
    QNetworkAccessManager* mainManager = &HttpClient::ManagerForThisThread();
    QNetworkAccessManager* workerManager = nullptr;
    HttpResult result;
    QThread* worker = QThread::create([&] {
        workerManager = &HttpClient::ManagerForThisThread();
        HttpClient client;
        result = client.SendAndWait(Get(url));
    });
    worker->start();
    // The worker writes workerManager and result without a lock. Waiting for its end is what makes
    // reading them here well ordered.
    worker->wait();
    delete worker;
    // The pointers are only compared. The worker's manager must not be used here, as its thread
    // has already ended.
    EXPECT_NE(workerManager, mainManager);
    EXPECT_TRUE(result.IsReply(200));
    EXPECT_EQ(result.body, QByteArray("from the worker"));
}

// A packed body is unpacked whole within the limits, or refused; so is one whose length or
// encoding cannot be trusted. Never are the wrong bytes saved as a complete file.
TEST_F(HttpClientTest, ABodyIsUnpackedWholeOrRefusedAndItsLengthMustBeOneNumber)
{
    QByteArray document;
    for (int line = 0; line < 4000; ++line)
        document += "Line " + QByteArray::number(line) + " of a model answer, in words that pack well.\n";
    const QByteArray packed = Gzip(document);
    // 200 MiB of zeros pack down to about a thousandth of that, so the bytes received look
    // harmless. The limit has to count the unpacked bytes. No limit is set in this test, so the
    // defaults for memory and for files must both lie below 200 MiB.
    const QByteArray bomb = Gzip(QByteArray(200 * 1024 * 1024, '\0'));
    // An error of 0 means that the reply must be accepted and equal the unpacked document. A cut
    // of -1 means that the body is sent whole.
    struct Case { const char* name; QByteArray body; QList<QPair<QByteArray, QByteArray>> headers; bool noLength; qint64 cut; int error; };
    const QList<QPair<QByteArray, QByteArray>> gzip{{"Content-Encoding", "gzip"}};
    // Unless noLength is set, the server adds its own Content-Length, so a listed one is a second:
    // accepted when equal, refused when it differs by 100. The packed body cut in half has no
    // length, so only the unfinished gzip stream betrays it; the one shorter than its length is
    // betrayed by the byte count.
    const Case cases[] = {
        {"packed", packed, gzip, false, -1, 0},
        {"packed, no length", packed, gzip, true, -1, 0},
        {"the same length twice", document, {{"Content-Length", QByteArray::number(document.size())}}, false, -1, 0},
        {"a bomb", bomb, gzip, false, -1, HttpResult::TooLarge},
        {"packed, cut in half", packed.left(packed.size() / 2), gzip, true, -1, HttpResult::IncompleteBody},
        {"packed, shorter than its length", packed, gzip, false, packed.size() / 2, HttpResult::IncompleteBody},
        {"not packed, labelled so", document, gzip, false, -1, HttpResult::UnreadableBody},
        {"packed, with bytes after it", packed + "trailing", gzip, false, -1, HttpResult::UnreadableBody},
        {"another encoding", document, {{"Content-Encoding", "br"}}, false, -1, HttpResult::UnreadableBody},
        {"two lengths", document, {{"Content-Length", QByteArray::number(document.size() + 100)}}, false, -1, HttpResult::UnreadableBody},
        {"a negative length", document, {{"Content-Length", "-5"}}, true, -1, HttpResult::UnreadableBody},
        {"shorter than its length", document, {}, false, 1000, HttpResult::IncompleteBody},
    };
    const QString file = TempRoot() + QStringLiteral("/answer.pdf");
    for (const Case& test : cases) {
        // Each case runs both ways, since the same verdict must hold whether the body goes to a
        // file or stays in memory.
        for (const bool toFile : {true, false}) {
            SCOPED_TRACE(std::string(test.name) + (toFile ? " (file)" : " (memory)"));
            server.SetReply("/answer.pdf", PdfReply(test.body, test.headers, test.noLength, test.cut));
            HttpRequest request = Get(server.Url("/answer.pdf"));
            request.inactivityTimeoutSeconds = 600;   // a refusal comes from the client, not a time-out
            if (toFile)
                request.destinationFile = file;
            // Removes the file an earlier accepted case saved, which would otherwise count against
            // a refusal.
            QFile::remove(file);
            HttpClient client;
            const HttpResult result = client.SendAndWait(request);
            if (test.error == 0) {
                EXPECT_TRUE(result.IsReply(200)) << result.errorMessage.toStdString();
                EXPECT_EQ(toFile ? ReadFile(file) : result.body, document);
            } else {
                EXPECT_EQ(result.outcome, HttpResult::Outcome::Error);
                EXPECT_EQ(result.errorCode, test.error) << result.errorMessage.toStdString();
                EXPECT_FALSE(result.errorMessage.isEmpty());
                EXPECT_FALSE(QFileInfo::exists(file));
                EXPECT_TRUE(result.body.isEmpty());
            }
            // Nothing is left beside the file either.
            EXPECT_EQ(QDir(TempRoot()).entryList({QStringLiteral("answer.pdf*")}, QDir::Files | QDir::Hidden).size(), test.error == 0 && toFile ? 1 : 0);
        }
    }
    // The request asked for packing it can unpack, so the network layer left it to the client.
    EXPECT_EQ(server.Requests().last().Header("Accept-Encoding"), QByteArray("gzip"));
}

} // namespace

