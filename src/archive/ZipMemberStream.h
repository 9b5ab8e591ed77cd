#pragma once
#include <QIODevice>

typedef struct zip zip_t;
typedef struct zip_file zip_file_t;

namespace archive {

// A member of an open ZIP archive read as a stream. The bytes are counted as they are
// inflated, never sized from what the archive states: past cap bytes in all, or past window
// bytes since the last mark, the stream ends in an error.
class ZipMemberStream : public QIODevice {
public:
    ZipMemberStream(zip_t* zip, const char* name, qint64 cap, qint64 window);
    ~ZipMemberStream() override;

    bool isSequential() const override { return true; }
    // The member holds more than cap bytes (by what it states or by what it gave).
    bool tooLarge() const { return tooLarge_; }
    // Starts a new window here.
    void mark() { markAt_ = inflated_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* file_ = nullptr;
    qint64 cap_;
    qint64 window_;
    qint64 inflated_ = 0;
    qint64 markAt_ = 0;
    bool failed_ = false;
    bool tooLarge_ = false;
};

}  // namespace archive
