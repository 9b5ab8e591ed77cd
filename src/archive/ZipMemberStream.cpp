/*
 * Reads one ZIP member as a sequential device by counting the bytes it inflates. A stated size
 * over cap refuses it. Once any read goes past its limit, every later read fails.
 */
#include "ZipMemberStream.h"

#include <algorithm>
#include <zip.h>

namespace archive {

ZipMemberStream::ZipMemberStream(zip_t* zip, const char* name, qint64 cap, qint64 window) : cap_(cap), window_(window)
{
    zip_stat_t st;
    if (zip_stat(zip, name, 0, &st) != 0)
        return;
    if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(cap)) {
        tooLarge_ = true;
        return;
    }
    file_ = zip_fopen(zip, name, 0);
    if (file_)
        open(QIODevice::ReadOnly);
}

ZipMemberStream::~ZipMemberStream()
{
    if (file_)
        zip_fclose(file_);
}

qint64 ZipMemberStream::readData(char* data, qint64 maxSize)
{
    if (!file_ || failed_)
        return -1;
    // For example, with cap 100, a mark at 40 and window 30, the limit is 70.
    const qint64 limit = std::min(cap_, markAt_ + window_);
    // One byte past the limit tells a member that goes on.
    const qint64 wanted = std::min(maxSize, limit - inflated_ + 1);
    const zip_int64_t got = zip_fread(file_, data, zip_uint64_t(wanted));
    if (got < 0) {
        failed_ = true;
        return -1;
    }
    inflated_ += got;
    // Only an overrun of cap sets tooLarge; a window overrun just fails.
    if (inflated_ > limit) {
        tooLarge_ = inflated_ > cap_;
        failed_ = true;
        return -1;
    }
    return got;
}

}  // namespace archive
