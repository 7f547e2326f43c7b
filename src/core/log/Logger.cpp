/*
 * Collects log records in memory and writes them to one file. The printf-style calls format in
 * vappend; append stores the record and flushLocked passes everything past the flushed_ mark to
 * writeRecord, which opens the file on first need. That attempt is made once, so the path must be
 * set before the first write. mutex_ is not recursive: flushLocked, writeRecord and openFile
 * expect it held and must not call the methods that lock it.
 */
#include "core/log/Logger.h"

#include "core/file/FilePath.h"
#include "core/stream/FileStream.h"
#include "platform/fs/FileSystem.h"

#include <atomic>
#include <cstdio>

namespace kv {
namespace {

// Indexed by LogKind, so the order must match its values 0 to 3. Equal widths keep the message
// texts aligned in the file.
constexpr const char* KIND_LABELS[] = {" SysError |", " Error    |", " Warning  |", " Info     |"};
constexpr int32_t UNFORCED_FLUSH_BATCH = 100;

// Not owned: whoever installs a logger must uninstall it before destroying it.
std::atomic<Logger*> installedLogger{nullptr};

Logger& fallbackLogger()
{
    // Built on the first call, which the language makes thread-safe.
    static Logger memoryOnly;
    return memoryOnly;
}

const char* kindLabel(int32_t kind)
{
    // An unknown kind is labelled as Info instead of indexing outside the table.
    return kind >= LOG_SYSERROR && kind <= LOG_INFO ? KIND_LABELS[kind] : KIND_LABELS[LOG_INFO];
}

} // namespace

Logger& logger()
{
    // Pairs with the release store in installLogger, so a thread that sees the pointer also sees
    // the logger fully constructed.
    Logger* installed = installedLogger.load(std::memory_order_acquire);
    return installed ? *installed : fallbackLogger();
}

void installLogger(Logger* installed)
{
    installedLogger.store(installed, std::memory_order_release);
}

void formatToBuffer(char* buffer, size_t size, const char* format, ...)
{
    // An early return leaves the buffer as it was, without even a terminator. Otherwise the text
    // is cut to size - 1 characters and terminated.
    if (!buffer || size == 0 || !format || !*format)
        return;
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(buffer, size, format, arguments);
    va_end(arguments);
}

Logger::Logger()
{
    records_.reserve(1024);
}

Logger::~Logger()
{
    // Pending records are flushed before the file closes; the other way round they would be lost.
    clear();
    closeFiles();
}

// Each entry point needs its own va_start and va_end, hence the macro. The result type is pasted
// into a macro name to pick the return statement.
#define KV_LOGGER_ENTRY(name, channel, kind, result)                                                                   \
    result Logger::name(const char* format, ...)                                                                       \
    {                                                                                                                  \
        va_list arguments;                                                                                             \
        va_start(arguments, format);                                                                                   \
        vappend(channel, kind, format, arguments);                                                                     \
        va_end(arguments);                                                                                             \
        KV_LOGGER_RETURN_##result                                                                                      \
    }
#define KV_LOGGER_RETURN_void
#define KV_LOGGER_RETURN_bool return false;

KV_LOGGER_ENTRY(info, LOG_CHANNEL_GENERAL, LOG_INFO, void)
KV_LOGGER_ENTRY(warning, LOG_CHANNEL_GENERAL, LOG_WARNING, void)
KV_LOGGER_ENTRY(systemInfo, LOG_CHANNEL_SYSTEM, LOG_INFO, void)
KV_LOGGER_ENTRY(systemError, LOG_CHANNEL_SYSTEM, LOG_SYSERROR, bool)
KV_LOGGER_ENTRY(resourceInfo, LOG_CHANNEL_RESOURCES, LOG_INFO, void)
KV_LOGGER_ENTRY(resourceError, LOG_CHANNEL_RESOURCES, LOG_SYSERROR, bool)
KV_LOGGER_ENTRY(scriptInfo, LOG_CHANNEL_SCRIPTS, LOG_INFO, void)
KV_LOGGER_ENTRY(scriptError, LOG_CHANNEL_SCRIPTS, LOG_ERROR, bool)
KV_LOGGER_ENTRY(questInfo, LOG_CHANNEL_QUESTS, LOG_INFO, void)
KV_LOGGER_ENTRY(questError, LOG_CHANNEL_QUESTS, LOG_ERROR, bool)
KV_LOGGER_ENTRY(dialogInfo, LOG_CHANNEL_DIALOGS, LOG_INFO, void)
KV_LOGGER_ENTRY(dialogError, LOG_CHANNEL_DIALOGS, LOG_ERROR, bool)
KV_LOGGER_ENTRY(consoleInfo, LOG_CHANNEL_CONSOLE, LOG_INFO, void)

#undef KV_LOGGER_ENTRY
#undef KV_LOGGER_RETURN_void
#undef KV_LOGGER_RETURN_bool

bool Logger::error(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vappend(LOG_CHANNEL_ERRORS, LOG_ERROR, format, arguments);
    va_end(arguments);
    flush(true);
    return false;
}

void Logger::vappend(int32_t channel, int32_t kind, const char* format, va_list arguments)
{
    // Formatted before the lock is taken. Longer texts are cut to 16191 characters, and a null or
    // empty format gives an empty message.
    char message[MESSAGE_CAPACITY] = {};
    if (format && *format)
        vsnprintf(message, sizeof(message), format, arguments);
    append(channel, kind, message);
}

void Logger::append(int32_t channel, int32_t kind, const char* text)
{
    std::lock_guard lock(mutex_);
    LogRecord record;
    record.channel = channel;
    record.kind = kind;
    record.hasText = text && *text;
    if (record.hasText)
        record.text = text;
    // Stamped under the lock, so concurrent callers get their stamps in record order.
    record.stamp = platform::localTimeNow();
    // Counted before the record is stored, so an error whose record is lost below still counts.
    if (kind == LOG_ERROR || kind == LOG_SYSERROR)
        ++errorCount_;
    try {
        records_.push_back(std::move(record));
    } catch (const std::bad_alloc&) {
        return; // the message is lost; the log goes on
    }
    flushLocked(true);
}

void Logger::flush(bool force)
{
    std::lock_guard lock(mutex_);
    flushLocked(force);
}

void Logger::flushLocked(bool force)
{
    // The marks stay put while disabled, which is what makes earlier records wait for the first
    // flush after enable().
    if (!enabled_)
        return;
    const auto count = static_cast<int32_t>(records_.size());
    for (int32_t slot = 0; slot < LOG_CHANNEL_COUNT; ++slot) {
        // Unforced, with a mark at 250, a count of 349 still waits and 350 goes ahead.
        if (!force && count - flushed_[slot] < UNFORCED_FLUSH_BATCH)
            continue;
        // Every channel goes to one file, written by slot 0 only, so records
        // reach it in the order of the calls.
        if (slot == 0) {
            for (int32_t i = flushed_[slot]; i < count; ++i)
                writeRecord(records_[static_cast<size_t>(i)]);
        }
        // Advances even when the file could not be opened or written, so a record is tried only
        // once.
        flushed_[slot] = count;
    }
}

void Logger::writeRecord(const LogRecord& record)
{
    if (fileState_ == FileState::NOT_TRIED)
        openFile();
    if (fileState_ != FileState::OPEN)
        return;
    char stamp[128] = {};
    snprintf(stamp, sizeof(stamp), "%04i-%02i-%02i %02i-%02i-%02i", record.stamp.year, record.stamp.month,
             record.stamp.day, record.stamp.hour, record.stamp.minute, record.stamp.second);
    char line[MESSAGE_CAPACITY];
    const int length = snprintf(line, sizeof(line), "%s %s %s\r\n", stamp, kindLabel(record.kind),
                                record.hasText ? record.text.c_str() : EMPTY_MESSAGE_TEXT);
    if (length <= 0)
        return;
    // snprintf returns the untruncated length. A 16191-character text with its stamp, label and
    // line end would take 16225, but the buffer holds 16191 and a terminator, so that is what gets
    // written, without the line end.
    const int32_t bytes = length < static_cast<int>(sizeof(line)) ? length : static_cast<int32_t>(sizeof(line)) - 1;
    // Nowhere to report a failing log file; the records stay in memory for the crash report.
    (void)file_->write(line, bytes);
}

void Logger::openFile()
{
    // Set first so that every early return below leaves the state failed and no later record tries
    // again. This includes an empty path: one set afterwards has no effect.
    fileState_ = FileState::FAILED;
    if (filePath_.empty())
        return;
    // Each run starts a new log.
    // The old log may not exist; creating the new one below says whether logging to a file works.
    (void)platform::removeFile(filePath_);
    // A folder that cannot be made shows as the log file failing to open below.
    (void)createPathDirectories(filePath_);
    file_ = FileStream::create(filePath_);
    if (!file_)
        return;
    fileState_ = FileState::OPEN;
    // Nowhere to report a failing log file; the records stay in memory for the crash report.
    (void)printToStream(*file_, "Source from [%s]\r\n\r\n\r\n", filePath_.c_str());
}

int32_t Logger::errorCount() const
{
    std::lock_guard lock(mutex_);
    return errorCount_;
}

void Logger::clear()
{
    std::lock_guard lock(mutex_);
    // Must come before the records go. While the log is disabled this writes nothing, and the
    // waiting records are dropped unwritten.
    flushLocked(true);
    records_.clear();
    // The marks are indices into records_, so they restart with it; old values would hold back new
    // records.
    for (int32_t& mark : flushed_)
        mark = 0;
}

void Logger::closeFiles()
{
    std::lock_guard lock(mutex_);
    file_.reset();
    // A file not yet tried keeps its state, so a later record can still open it.
    if (fileState_ == FileState::OPEN)
        fileState_ = FileState::FAILED; // closed for good: never reopened
}

void Logger::setFilePath(const std::string& path)
{
    std::lock_guard lock(mutex_);
    filePath_ = path;
}

void Logger::enable()
{
    // Writes nothing itself; the next append or forced flush brings out the waiting records.
    std::lock_guard lock(mutex_);
    enabled_ = true;
}

bool Logger::enabled() const
{
    std::lock_guard lock(mutex_);
    return enabled_;
}

int32_t Logger::recordCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int32_t>(records_.size());
}

// Returns a copy, because another thread's append may move the vector's storage. An index out of
// range gives a default record: Info, without text.
LogRecord Logger::record(int32_t index) const
{
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<int32_t>(records_.size()))
        return {};
    return records_[static_cast<size_t>(index)];
}

std::string Logger::lastText() const
{
    std::lock_guard lock(mutex_);
    return records_.empty() ? std::string() : records_.back().text;
}

} // namespace kv
