#include "application/App.h"

#ifdef TARNWICK_DEV_SERVER_CA
#include <QSslCertificate>
#include <QSslConfiguration>

// Developer builds only (TARNWICK_DEV_SERVER): the local stand-in server's test CA is trusted
// by this process beside the system's.
static void TrustDeveloperServer()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(QSslCertificate::fromPath(QStringLiteral(TARNWICK_DEV_SERVER_CA)));
    QSslConfiguration::setDefaultConfiguration(configuration);
}
#endif

int main(int argc, char** argv)
{
#ifdef TARNWICK_DEV_SERVER_CA
    TrustDeveloperServer();
#endif
    return App::Main(argc, argv);
}
