// The platform errors of the public classes: application, argument, disposed-object and
// out-of-memory errors, each carrying its message.
#pragma once

#include <exception>
#include <string>

namespace Tavrin::QuillmorDotNet {

class ApplicationException : public std::exception
{
public:
    explicit ApplicationException(std::string Message) : m_Message(std::move(Message)) {}

    const std::string& Message() const noexcept { return m_Message; }
    const char* what() const noexcept override { return m_Message.c_str(); }

private:
    std::string m_Message;
};

class ArgumentException : public std::exception
{
public:
    ArgumentException(std::string ParamName, std::string Message)
        : m_ParamName(std::move(ParamName)), m_Message(std::move(Message))
    {
    }

    const std::string& ParamName() const noexcept { return m_ParamName; }
    const std::string& Message() const noexcept { return m_Message; }
    const char* what() const noexcept override { return m_Message.c_str(); }

private:
    std::string m_ParamName;
    std::string m_Message;
};

class ArgumentNullException : public ArgumentException
{
public:
    using ArgumentException::ArgumentException;
};

class ArgumentOutOfRangeException : public ArgumentException
{
public:
    using ArgumentException::ArgumentException;
};

// ObjectName is the full name of the disposed object's class, such as
// "Tavrin.QuillmorDotNet.CfgNode".
class ObjectDisposedException : public std::exception
{
public:
    explicit ObjectDisposedException(std::string ObjectName);

    const std::string& ObjectName() const noexcept { return m_ObjectName; }
    const std::string& Message() const noexcept { return m_Message; }
    const char* what() const noexcept override { return m_Message.c_str(); }

private:
    std::string m_ObjectName;
    std::string m_Message;
};

class OutOfMemoryException : public std::exception
{
public:
    explicit OutOfMemoryException(std::string Message) : m_Message(std::move(Message)) {}

    const std::string& Message() const noexcept { return m_Message; }
    const char* what() const noexcept override { return m_Message.c_str(); }

private:
    std::string m_Message;
};

} // namespace Tavrin::QuillmorDotNet
