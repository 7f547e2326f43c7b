// Dialog packages for the story tests, from kvdlg's text form and its raw
// field writer (for files the reader must refuse).
#pragma once

#include "kvdlg/DialogRawWriter.h"
#include "kvdlg/DialogSource.h"
#include "story/DialogData.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::test {

// The keeper's package: two labels (the second with a dot in its name), a
// skip program, an end program, and a command with neither object nor text.
inline const char* const KEEPER_SOURCE = R"(
label Greeting
phrase hello 1.5
command 0 voice speaker keeper\hello
command 0.5 camera - 1 [3 cam_quay *keeper]
phrase lamp -1
command 0 script speaker foo bar
skip 0.25 anim speaker idle
phrase #end 0.5
command 0 look speaker none
label farewell.again
phrase bye 0
command 0 voice -
)";

inline KvDialogData dialogFrom(const std::string& source)
{
    KvDialogData data;
    const std::string error = tools::dialogFromSource(source, data);
    EXPECT_EQ(error, "");
    return data;
}

inline std::string dialogBytes(const std::string& source)
{
    return tools::dialogFileBytes(dialogFrom(source));
}

} // namespace kv::test
