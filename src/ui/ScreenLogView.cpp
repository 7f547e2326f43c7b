/*
 * Moves the view's read position to the logger's current record count.
 */
#include "ui/ScreenLogView.h"

#include "core/log/Logger.h"

namespace kv {

void ScreenLogView::skipToEnd()
{
    position_ = logger().recordCount();
}

} // namespace kv
