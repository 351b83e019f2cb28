// Death tests of QMF_ASSERT: the assertion lines go to standard output, while a death test reads
// standard error, so the statement runs with standard output sent to standard error.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#define EXPECT_QMF_ASSERT(Statement, ConditionRegex)                                               \
    EXPECT_DEATH(                                                                                  \
        {                                                                                          \
            dup2(STDERR_FILENO, STDOUT_FILENO);                                                    \
            Statement;                                                                             \
        },                                                                                         \
        "ASSERT: file .*, line [0-9]+ failed for '[^']*" ConditionRegex)
