# The tools and the test programs include large header-only libraries (the argument parser, the
# JSON library, GoogleTest) whose inline code every file compiled again: they are built as a few
# files of several sources each. Names at file scope must then differ between the sources of one
# target, anonymous namespaces included.
option(QM_UNITY_BUILD "Compile the tools and tests several sources at a time" ON)
set(QM_UNITY_BATCH 12 CACHE STRING "Sources compiled together by QM_UNITY_BUILD")

function(qm_unity_build target)
    if(QM_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON
            UNITY_BUILD_BATCH_SIZE ${QM_UNITY_BATCH})
    endif()
endfunction()
