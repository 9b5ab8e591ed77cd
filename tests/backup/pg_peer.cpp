// Another workstation on a PostgreSQL database, for tests about two processes:
//   pg_peer <conninfo> <name prefix> <pause ms>
// saves operators named "<prefix><n>", each in a session of its own, one every pause ms
// until stdin ends. Prints "connected" once its first session is open, then the name of each
// operator whose commit the server confirmed, on a line of its own; failures go to stderr.
#include <libpq-fe.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Waits up to ms for the end of stdin; true when it ended.
bool stdinEnded(int ms)
{
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (::poll(&in, 1, ms) <= 0)
        return false;
    char buffer[64];
    return ::read(STDIN_FILENO, buffer, sizeof buffer) <= 0;
}

bool save(PGconn* conn, const std::string& name)
{
    const char* values[] = {name.c_str()};
    PGresult* result = PQexecParams(conn, "INSERT INTO provozovatel (nazev) VALUES ($1)", 1, nullptr, values,
                                    nullptr, nullptr, 0);
    const bool saved = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!saved)
        std::fprintf(stderr, "%s: %s", name.c_str(), PQerrorMessage(conn));
    PQclear(result);
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: pg_peer <conninfo> <name prefix> <pause ms>\n");
        return 2;
    }
    const int pause = std::atoi(argv[3]);
    bool announced = false;
    for (int n = 1;; ++n) {
        PGconn* conn = PQconnectdb(argv[1]);
        if (PQstatus(conn) != CONNECTION_OK) {
            std::fprintf(stderr, "connect: %s", PQerrorMessage(conn));
        } else {
            if (!announced) {
                std::printf("connected\n");
                std::fflush(stdout);
                announced = true;
            }
            const std::string name = argv[2] + std::to_string(n);
            if (save(conn, name)) {
                std::printf("%s\n", name.c_str());
                std::fflush(stdout);
            }
        }
        PQfinish(conn);
        if (stdinEnded(pause))
            return 0;
    }
}
