# The API reference of the installed headers (Doxygen, Debian doxygen): the target docs writes it
# into build/docs/html; the test Docs.ReferenceBuildsWithoutWarnings runs Doxygen with warnings as errors, so that a
# header comment that does not render is found by the suite.
find_program(QM_DOXYGEN doxygen)
if(NOT QM_DOXYGEN)
    message(STATUS "doxygen not found: no docs target")
    return()
endif()
set(QM_DOCS_EXCLUDE)
foreach(header ${QM_INTERNAL_HEADERS})
    string(APPEND QM_DOCS_EXCLUDE " ${PROJECT_SOURCE_DIR}/include/${header}")
endforeach()
set(QM_DOCS_DIR ${PROJECT_BINARY_DIR}/docs)
set(QM_DOCS_WARN_AS_ERROR NO)
configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${QM_DOCS_DIR}/Doxyfile @ONLY)
set(QM_DOCS_DIR ${PROJECT_BINARY_DIR}/docs-check)
set(QM_DOCS_WARN_AS_ERROR FAIL_ON_WARNINGS)
configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${QM_DOCS_DIR}/Doxyfile @ONLY)
add_custom_target(docs COMMAND ${QM_DOXYGEN} ${PROJECT_BINARY_DIR}/docs/Doxyfile
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/docs COMMENT "API reference in docs/html")
if(QM_BUILD_TESTS)
    add_test(NAME Docs.ReferenceBuildsWithoutWarnings COMMAND ${QM_DOXYGEN} ${PROJECT_BINARY_DIR}/docs-check/Doxyfile
        WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/docs-check)
    set_tests_properties(Docs.ReferenceBuildsWithoutWarnings PROPERTIES LABELS docs TIMEOUT 600)
endif()
