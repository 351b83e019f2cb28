// QuillmorLog: where the library's own log lines go (connection failures and their reasons,
// refusals, the transport's warnings), for the whole process.
#pragma once

#include <functional>
#include <string>

namespace Tavrin::QuillmorDotNet {

enum class LogLevel : char
{
    Information = 'i',
    Warning = 'w',
    Error = 'e',
};

// By default, warnings and errors go to standard error as "quillmor: warning: TEXT" lines and
// information is dropped. A program that keeps a log of its own takes every line instead:
//
//     QuillmorLog::SetHandler([](LogLevel level, const std::string& text) {
//         myLog.Write(level == LogLevel::Error ? "E" : "W", text);
//     });
//
// The handler may be called on any thread of the library (mostly the transport thread), one
// line at a time; it must return quickly and must not call into the library. Lines never carry
// passwords.
class QuillmorLog
{
public:
    using Handler = std::function<void(LogLevel level, const std::string& text)>;

    // Replaces where lines go, from the next line on; an empty handler restores the default.
    static void SetHandler(Handler handler);
    // Writes one line as the library's own lines are written.
    static void Write(LogLevel level, const std::string& text);
};

} // namespace Tavrin::QuillmorDotNet
