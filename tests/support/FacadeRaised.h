// What a call of the public classes raised: the exception itself, a GeneralException's code, or
// an argument error with its parameter and message.
#pragma once

#include "Tavrin/GeneralException.h"
#include "Tavrin/PlatformExceptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace QmTest {

// The E that Action raises; a test failure (and std::logic_error) when it raises none.
template <typename E> E Raised(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const E& Error) {
        return Error;
    }
    ADD_FAILURE() << "expected exception not raised";
    throw std::logic_error("not raised");
}

// The code of the GeneralException that Call raises; 0 and a test failure when it raises none.
inline int64_t FailCodeOf(const std::function<void()>& Call)
{
    try {
        Call();
    } catch (const Tavrin::QuillmorDotNet::GeneralException& E) {
        return E.FailCode();
    }
    ADD_FAILURE() << "no GeneralException";
    return 0;
}

// Action raises the argument error for ParamName with Message: out of range when OutOfRange,
// else null.
inline void ExpectArgumentError(const std::function<void()>& Action, bool OutOfRange,
                                const std::string& ParamName, const std::string& Message)
{
    using namespace Tavrin::QuillmorDotNet;
    try {
        Action();
        ADD_FAILURE() << ParamName << ": accepted";
    } catch (const ArgumentOutOfRangeException& E) {
        EXPECT_TRUE(OutOfRange) << ParamName;
        EXPECT_EQ(E.ParamName(), ParamName);
        EXPECT_EQ(E.Message(), Message);
    } catch (const ArgumentNullException& E) {
        EXPECT_FALSE(OutOfRange) << ParamName;
        EXPECT_EQ(E.ParamName(), ParamName);
        EXPECT_EQ(E.Message(), Message);
    }
}

// Each named operation, called on Client, raises ObjectDisposedException naming FullName.
template <typename ClientT>
void ExpectAllDisposed(
    ClientT& Client,
    const std::vector<std::pair<const char*, std::function<void(ClientT&)>>>& Operations,
    const std::string& FullName)
{
    for (const auto& [NameP, Call] : Operations) {
        SCOPED_TRACE(NameP);
        const auto& Op = Call;
        EXPECT_EQ(Raised<Tavrin::QuillmorDotNet::ObjectDisposedException>([&] {
                      Op(Client);
                  }).ObjectName(),
                  FullName);
    }
}

} // namespace QmTest
