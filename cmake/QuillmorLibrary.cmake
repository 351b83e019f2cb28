# The one library, built from every source of the four layers, static and shared.
file(GLOB_RECURSE QM_SOURCES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/qmf/*.cpp
    ${PROJECT_SOURCE_DIR}/zerer2/*.cpp
    ${PROJECT_SOURCE_DIR}/interface/*.cpp
    ${PROJECT_SOURCE_DIR}/facade/*.cpp)

add_library(quillmor_objects OBJECT ${QM_SOURCES})
set_target_properties(quillmor_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(quillmor_objects
    PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(quillmor_objects
    PUBLIC ${QM_PUBLIC_LIBS}
    PRIVATE quillmor_warnings $<BUILD_INTERFACE:nlohmann_json::nlohmann_json>)

foreach(kind static shared)
    string(TOUPPER ${kind} KIND)
    add_library(quillmor_${kind} ${KIND} $<TARGET_OBJECTS:quillmor_objects>)
    set_target_properties(quillmor_${kind} PROPERTIES
        OUTPUT_NAME quillmor
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR}
        EXPORT_NAME quillmor_${kind})
    target_include_directories(quillmor_${kind} PUBLIC
        $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
        $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    target_link_libraries(quillmor_${kind}
        PUBLIC ${QM_PUBLIC_LIBS})
    target_compile_features(quillmor_${kind} PUBLIC cxx_std_17)
endforeach()
set_target_properties(quillmor_shared PROPERTIES EXPORT_NAME quillmor)
add_library(Quillmor::quillmor ALIAS quillmor_shared)
add_library(Quillmor::quillmor_static ALIAS quillmor_static)
