# The entry files of per-interface folders: for each folder <iface>/ below parent, the file
# <Iface><Suffix>.cpp that defines that interface's part (ssi/SsiCommands.cpp,
# services/ssi/SsiService.cpp). Sets out to their stems (SsiCommands), and configuring stops when
# a folder has no such file.
function(qm_interface_entries parent suffix out)
    file(GLOB dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${parent}/*)
    set(stems "")
    foreach(dir ${dirs})
        if(NOT IS_DIRECTORY ${dir})
            continue()
        endif()
        get_filename_component(iface ${dir} NAME)
        string(SUBSTRING ${iface} 0 1 first)
        string(SUBSTRING ${iface} 1 -1 rest)
        string(TOUPPER ${first} first)
        set(stem "${first}${rest}${suffix}")
        if(NOT EXISTS ${dir}/${stem}.cpp)
            message(FATAL_ERROR "${dir} has no ${stem}.cpp")
        endif()
        list(APPEND stems ${stem})
    endforeach()
    set(${out} ${stems} PARENT_SCOPE)
endfunction()
