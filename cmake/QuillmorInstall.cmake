# Installs headers, both libraries, the CMake package and quillmor.pc.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

foreach(header ${QM_INSTALLED_HEADERS})
    get_filename_component(dir ${header} DIRECTORY)
    install(FILES ${PROJECT_SOURCE_DIR}/include/${header}
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${dir})
endforeach()
install(TARGETS quillmor_static quillmor_shared EXPORT QuillmorTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(EXPORT QuillmorTargets NAMESPACE Quillmor::
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quillmor)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QuillmorConfig.cmake.in
    ${PROJECT_BINARY_DIR}/QuillmorConfig.cmake
    INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quillmor)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuillmorConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QuillmorConfig.cmake ${PROJECT_BINARY_DIR}/QuillmorConfigVersion.cmake
    ${PROJECT_SOURCE_DIR}/cmake/FindACE.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quillmor)

configure_file(${PROJECT_SOURCE_DIR}/cmake/quillmor.pc.in ${PROJECT_BINARY_DIR}/quillmor.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/quillmor.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
