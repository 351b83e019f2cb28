# Applies the sanitizer chosen by QM_SANITIZE to everything built after this point. Fuzz targets
# are built inside the address-sanitizer build (with clang), so the library is instrumented for
# coverage there as well and is compiled only once for tests and fuzzers.
if(QM_BUILD_FUZZ AND NOT (QM_SANITIZE STREQUAL "address" AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
    message(FATAL_ERROR "QM_BUILD_FUZZ needs clang and QM_SANITIZE=address")
endif()
if(QM_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    if(QM_BUILD_FUZZ)
        add_compile_options(-fsanitize=fuzzer-no-link)
    endif()
elseif(QM_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT QM_SANITIZE STREQUAL "")
    message(FATAL_ERROR "QM_SANITIZE must be empty, 'address' or 'thread'")
endif()
