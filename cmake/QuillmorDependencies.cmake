# Locates the libraries the project builds on (installed from Debian packages by scripts/setup.sh).
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
find_package(OpenSSL 3 REQUIRED)
find_package(ACE REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
# Header-only, used inside the library's sources for its statistics texts.
find_package(nlohmann_json 3 REQUIRED)
set(QM_PUBLIC_LIBS ACE::SSL ACE::ACE OpenSSL::SSL OpenSSL::Crypto Threads::Threads ZLIB::ZLIB rt)
