// Stand-in for the federation's attachment web server, for the demo and the
// tests: "Anexos.php" takes a multipart form whose part "arquivo" carries a
// file and stores it under its file name in a folder; "/Anexos/" + name
// serves it back. Names that the program never makes are refused, so the
// folder can hold nothing else.
//
//   quorvo-attachment-server --dir FOLDER [--port N] [--listen ADDRESS]
//                            [--tls-cert PEM --tls-key PEM]
//                            [--status CODE] [--delay MS] [--rate BYTES_PER_S]
//
// It listens on the loopback address unless told another, on port N (0, the
// default: any free port) and prints "listening on PORT". With a certificate
// and its key it speaks https only.
// --status answers every upload and download with that status instead (and
// stores nothing); --delay waits before each answer; --rate reads uploads
// and sends downloads at that many bytes per second, so a progress bar has
// something to show. The same settings are changed at run time by lines on
// standard input, each answered on standard output:
//   status CODE | delay MS | rate N   (0 turns each off)    -> "ok"
//   count                   -> "requests total=T uploads=U downloads=D"
//   reset                   -> "ok" (counts and settings back to zero)
// The end of standard input leaves it running until it is terminated.

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::atomic<int> forcedStatus{0};
std::atomic<int> delayMs{0};
std::atomic<long> rate{0};
std::atomic<long> totalRequests{0};
std::atomic<long> uploads{0};
std::atomic<long> downloads{0};

// The names the program makes: union code, seven numbers, a document type.
bool acceptedName(const std::string& name)
{
    static const std::regex pattern(R"([0-9]{4}(-[0-9]{1,4}){7}\.(pdf|jpg|jpeg|doc|docx|xls|xlsx|kml))",
                                    std::regex::icase);
    return name.size() <= 100 && std::regex_match(name, pattern);
}

void pause(size_t bytes)
{
    const long r = rate.load();
    if (r > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(bytes) * 1000000 / r));
}

void waitBeforeAnswer()
{
    if (const int ms = delayMs.load(); ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string mimeOf(const std::string& name)
{
    std::string ext = name.substr(name.rfind('.') + 1);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "pdf")
        return "application/pdf";
    if (ext == "jpg" || ext == "jpeg")
        return "image/jpeg";
    return "application/octet-stream";
}

void refuse(httplib::Response& res, int status, const char* text)
{
    res.status = status;
    res.set_content(text, "text/plain");
}

}  // namespace

int main(int argc, char** argv)
{
    std::string dir, listen = "127.0.0.1", cert, key;
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--dir")
            dir = value();
        else if (a == "--port")
            port = std::atoi(value().c_str());
        else if (a == "--listen")
            listen = value();
        else if (a == "--tls-cert")
            cert = value();
        else if (a == "--tls-key")
            key = value();
        else if (a == "--status")
            forcedStatus = std::atoi(value().c_str());
        else if (a == "--delay")
            delayMs = std::atoi(value().c_str());
        else if (a == "--rate")
            rate = std::atol(value().c_str());
        else {
            std::fprintf(stderr,
                         "usage: quorvo-attachment-server --dir FOLDER [--port N] [--listen ADDRESS]\n"
                         "       [--tls-cert PEM --tls-key PEM] [--status CODE] [--delay MS] [--rate BYTES_PER_S]\n");
            return 2;
        }
    }
    if (dir.empty() || cert.empty() != key.empty()) {
        std::fprintf(stderr, "a --dir is needed, and --tls-cert goes with --tls-key\n");
        return 2;
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir)) {
        std::fprintf(stderr, "cannot use the folder %s\n", dir.c_str());
        return 1;
    }

    std::unique_ptr<httplib::Server> server;
    if (cert.empty())
        server = std::make_unique<httplib::Server>();
    else
        server = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    if (!server->is_valid()) {
        std::fprintf(stderr, "cannot use the certificate %s or its key\n", cert.c_str());
        return 1;
    }
    server->set_payload_max_length(64u << 20);
    // A small receive buffer when slowed down: the sender then waits for
    // the reader, and its progress follows what really arrived.
    server->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (rate.load() > 0) {
            int small = 16384;
            setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        }
    });
    server->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        ++totalRequests;
        return httplib::Server::HandlerResponse::Unhandled;
    });

    server->Post("/Anexos.php", [&dir](const httplib::Request& req, httplib::Response& res,
                                       const httplib::ContentReader& reader) {
        ++uploads;
        std::string field, filename, content;
        bool found = false;
        if (req.is_multipart_form_data()) {
            reader(
                [&](const httplib::MultipartFormData& part) {
                    field = part.name;
                    if (part.name == "arquivo" && !found) {
                        found = true;
                        filename = part.filename;
                    }
                    return true;
                },
                [&](const char* data, size_t length) {
                    pause(length);
                    if (field == "arquivo" && filename.size() && content.size() < (64u << 20))
                        content.append(data, length);
                    return true;
                });
        } else {
            reader([&](const char* data, size_t length) {
                pause(length);
                (void)data;
                return true;
            });
        }
        waitBeforeAnswer();
        if (const int status = forcedStatus.load(); status != 0)
            return refuse(res, status, "resposta forçada");
        if (!found)
            return refuse(res, 400, "campo arquivo ausente");
        if (!acceptedName(filename))
            return refuse(res, 400, "nome de arquivo recusado");
        // Written aside and renamed: a reader never sees half a file.
        const fs::path target = fs::path(dir) / filename;
        const fs::path partial = fs::path(dir) / ("." + filename + ".part");
        {
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            out.write(content.data(), std::streamsize(content.size()));
            if (!out)
                return refuse(res, 500, "falha ao gravar");
        }
        std::error_code rename;
        fs::rename(partial, target, rename);
        if (rename)
            return refuse(res, 500, "falha ao gravar");
        res.set_content("OK", "text/plain");
    });

    server->Get(R"(/Anexos/([^/]*))", [&dir](const httplib::Request& req, httplib::Response& res) {
        ++downloads;
        const std::string name = req.matches[1];
        waitBeforeAnswer();
        if (const int status = forcedStatus.load(); status != 0)
            return refuse(res, status, "resposta forçada");
        if (!acceptedName(name))
            return refuse(res, 400, "nome de arquivo recusado");
        const fs::path path = fs::path(dir) / name;
        std::error_code size;
        const auto length = fs::file_size(path, size);
        if (size)
            return refuse(res, 404, "arquivo não encontrado");
        res.set_content_provider(
            size_t(length), mimeOf(name),
            [path](size_t offset, size_t wanted, httplib::DataSink& sink) {
                std::ifstream in(path, std::ios::binary);
                in.seekg(std::streamoff(offset));
                std::string chunk(std::min<size_t>(wanted, 8192), '\0');
                in.read(chunk.data(), std::streamsize(chunk.size()));
                const size_t got = size_t(in.gcount());
                if (got == 0)
                    return false;
                pause(got);
                return sink.write(chunk.data(), got);
            });
    });

    const int bound = port == 0 ? server->bind_to_any_port(listen) : (server->bind_to_port(listen, port) ? port : -1);
    if (bound < 0) {
        std::fprintf(stderr, "cannot listen on %s:%d\n", listen.c_str(), port);
        return 1;
    }
    std::thread loop([&] { server->listen_after_bind(); });
    std::printf("listening on %d\n", bound);
    std::fflush(stdout);

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        long n = 0;
        words >> command >> n;
        if (command == "status")
            forcedStatus = int(n);
        else if (command == "delay")
            delayMs = int(n);
        else if (command == "rate")
            rate = n;
        else if (command == "reset") {
            forcedStatus = 0;
            delayMs = 0;
            rate = 0;
            totalRequests = uploads = downloads = 0;
        } else if (command == "count") {
            std::printf("requests total=%ld uploads=%ld downloads=%ld\n", totalRequests.load(), uploads.load(),
                        downloads.load());
            std::fflush(stdout);
            continue;
        } else if (command.empty())
            continue;
        else {
            std::printf("unknown command\n");
            std::fflush(stdout);
            continue;
        }
        std::printf("ok\n");
        std::fflush(stdout);
    }
    loop.join();
    return 0;
}
