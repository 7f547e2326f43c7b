/*
 * Compares each failure with a stored copy of the previous one, which may be overwritten only
 * after the comparison.
 */
#include "core/log/RepeatedFailure.h"

namespace kv {

bool RepeatedFailure::fail(std::string_view cause, std::string_view text)
{
    news_ = !failed_ || cause_ != cause || text_ != text;
    failed_ = true;
    cause_ = cause;
    text_ = text;
    return news_;
}

void RepeatedFailure::clear()
{
    failed_ = false;
    news_ = false;
    cause_.clear();
    text_.clear();
}

} // namespace kv
