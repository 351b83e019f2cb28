# Finds ACE and its SSL wrappers, giving ACE::ACE and ACE::SSL.
# (The Debian ACE_SSL.pc names an include directory that does not exist, which CMake's
# pkg-config targets refuse, so the libraries are located directly.)
find_path(ACE_INCLUDE_DIR ace/ACE.h)
find_library(ACE_LIBRARY ACE)
find_library(ACE_SSL_LIBRARY ACE_SSL)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(ACE REQUIRED_VARS ACE_LIBRARY ACE_SSL_LIBRARY ACE_INCLUDE_DIR)

if(ACE_FOUND AND NOT TARGET ACE::ACE)
    add_library(ACE::ACE UNKNOWN IMPORTED)
    set_target_properties(ACE::ACE PROPERTIES
        IMPORTED_LOCATION ${ACE_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${ACE_INCLUDE_DIR}
        INTERFACE_LINK_LIBRARIES "dl;rt")
    add_library(ACE::SSL UNKNOWN IMPORTED)
    set_target_properties(ACE::SSL PROPERTIES
        IMPORTED_LOCATION ${ACE_SSL_LIBRARY}
        INTERFACE_LINK_LIBRARIES "ACE::ACE;OpenSSL::SSL;OpenSSL::Crypto")
endif()
