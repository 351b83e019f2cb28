# Which headers of include/ are installed: all but the transport's internals, which only the
# library's own sources (and the server kit, the tools and the tests, from the source tree) use.
# <Quillmor.h> brings every public class (include/Tavrin) and no ACE header; <QuillmorNative.h>
# brings the native layers that are installed.
set(QM_INTERNAL_HEADERS
    ZerER/CTriConnector.h ZerER/CTriEventPool.h ZerER/CTriMcHandler.h ZerER/CTriPduLog.h
    ZerER/CTriReqWheel.h ZerER/CTriRspWheel.h ZerER/CTriSock.h ZerER/CTriSockMem.h
    ZerER/CTriSockSsl.h ZerER/CTriSockTcp.h ZerER/CTriTask.h ZerER/CTriTimeoutCell.h
    ZerER/TTriDeleteCmd.h ZerER/TriMcEvent.h)
file(GLOB_RECURSE QM_HEADERS CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/include
    ${PROJECT_SOURCE_DIR}/include/*.h)
set(QM_INSTALLED_HEADERS ${QM_HEADERS})
list(REMOVE_ITEM QM_INSTALLED_HEADERS ${QM_INTERNAL_HEADERS})
