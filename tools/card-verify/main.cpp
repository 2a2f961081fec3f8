// Stand-in for the federation's card verification service, for the demo
// and the tests: answers whether a card's link is genuine, by the check
// value of the installation settings of the user running it, read at each
// question.
//
//   quorvo-card-verify [--port N] [--listen ADDRESS]
//
// GET /ConsultaQRSocio.dll?eave=CHECK&ogico=ID&ipo=010|020 answers 200
// "CARTAO VALIDO id=ID ipo=IPO" when CHECK is the check value of ID, and
// 404 "CARTAO INVALIDO" otherwise. It listens on the loopback address
// unless told another, on port N (0, the default: any free port), and
// prints "listening on PORT"; the cards' links then name the host
// "127.0.0.1:PORT".

#include <httplib.h>

#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cards/link.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int port = 0;
    std::string listen = "127.0.0.1";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--port") == 0)
            port = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--listen") == 0)
            listen = argv[i + 1];
        else {
            std::fprintf(stderr, "usage: quorvo-card-verify [--port N] [--listen ADDRESS]\n");
            return 2;
        }
    }
    httplib::Server server;
    server.Get("/ConsultaQRSocio.dll", [&](const httplib::Request& req, httplib::Response& res) {
        // Read at each question, so the service can start before the
        // installation names it.
        const std::optional<qv::cards::CheckNumbers> numbers =
            qv::cards::checkNumbers(qv::cards::CardSettings::read());
        if (!numbers) {
            res.status = 503;
            res.set_content("SEM CONFIGURACAO\n", "text/plain");
            return;
        }
        const std::string eave = req.get_param_value("eave");
        const std::string ogico = req.get_param_value("ogico");
        const std::string ipo = req.get_param_value("ipo");
        bool ok = false;
        const qint64 id = QString::fromStdString(ogico).toLongLong(&ok);
        const std::optional<QString> expected = ok ? qv::cards::monta(id, *numbers) : std::nullopt;
        if (expected && expected->toStdString() == eave && (ipo == "010" || ipo == "020")) {
            res.set_content("CARTAO VALIDO id=" + ogico + " ipo=" + ipo + "\n", "text/plain");
            return;
        }
        res.status = 404;
        res.set_content("CARTAO INVALIDO\n", "text/plain");
    });
    const int bound = port == 0 ? server.bind_to_any_port(listen) : (server.bind_to_port(listen, port) ? port : -1);
    if (bound <= 0) {
        std::fprintf(stderr, "quorvo-card-verify: cannot listen on %s:%d\n", listen.c_str(), port);
        return 1;
    }
    std::printf("listening on %d\n", bound);
    std::fflush(stdout);
    server.listen_after_bind();
    return 0;
}
