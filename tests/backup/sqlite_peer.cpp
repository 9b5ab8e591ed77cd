// Another program on an SQLite file, for tests about two processes:
//   sqlite_peer <file> <statement>...         runs the statements, prints every row's first
//                                             value on a line of its own, closes the file
//   sqlite_peer --hold <file> <statement>...  the same, then prints "ready" and keeps the
//                                             file open (and its locks) until stdin ends
// Exit code 0, or 1 with SQLite's message on stderr.
#include <sqlite3.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    int first = 1;
    const bool hold = argc > 1 && std::strcmp(argv[1], "--hold") == 0;
    if (hold)
        ++first;
    if (argc <= first) {
        std::fprintf(stderr, "usage: sqlite_peer [--hold] <file> <statement>...\n");
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[first], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", db ? sqlite3_errmsg(db) : "out of memory");
        return 1;
    }
    for (int i = first + 1; i < argc; ++i) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, argv[i], -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                const unsigned char* text = sqlite3_column_text(stmt, 0);
                std::printf("%s\n", text ? reinterpret_cast<const char*>(text) : "");
            }
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE && rc != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", argv[i], sqlite3_errmsg(db));
            sqlite3_close(db);
            return 1;
        }
    }
    if (hold) {
        std::printf("ready\n");
        std::fflush(stdout);
        while (std::fgetc(stdin) != EOF) {
        }
    }
    std::fflush(stdout);
    return sqlite3_close(db) == SQLITE_OK ? 0 : 1;
}
