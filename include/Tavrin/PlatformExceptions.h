// The platform errors of the public classes: the root of every error the library raises, and
// the application, argument, disposed-object and out-of-memory errors, each with its message.
#pragma once

#include <exception>
#include <string>

namespace Tavrin::QuillmorDotNet {

// Every error of the library derives from it, so that one catch takes any of them.
class Exception : public std::exception
{
public:
    explicit Exception(std::string Message) : m_Message(std::move(Message)) {}

    const std::string& Message() const noexcept { return m_Message; }
    const char* what() const noexcept override { return m_Message.c_str(); }

private:
    std::string m_Message;
};

class ApplicationException : public Exception
{
public:
    using Exception::Exception;
};

class ArgumentException : public Exception
{
public:
    ArgumentException(std::string ParamName, std::string Message)
        : Exception(std::move(Message)), m_ParamName(std::move(ParamName))
    {
    }

    const std::string& ParamName() const noexcept { return m_ParamName; }

private:
    std::string m_ParamName;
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
class ObjectDisposedException : public Exception
{
public:
    explicit ObjectDisposedException(std::string ObjectName);

    const std::string& ObjectName() const noexcept { return m_ObjectName; }

private:
    std::string m_ObjectName;
};

class OutOfMemoryException : public Exception
{
public:
    using Exception::Exception;
};

} // namespace Tavrin::QuillmorDotNet
