// Death-test check for the framework's consistency failures, whose report goes to standard
// output while a death test reads standard error.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

// Expects Statement to stop the process with the assertion report naming Condition (a regular
// expression).
#define EXPECT_ASSERTS(Statement, Condition)                                                       \
    EXPECT_DEATH(                                                                                  \
        {                                                                                          \
            dup2(STDERR_FILENO, STDOUT_FILENO);                                                    \
            Statement;                                                                             \
        },                                                                                         \
        "ASSERT: file .*, line [0-9]+ failed for '" Condition "'")
