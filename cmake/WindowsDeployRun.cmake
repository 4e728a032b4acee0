# Run by `cmake --install` (and so by cpack) after the Windows programs and Qt's
# plugins are in the folder: copies the DLLs they import beside the programs. See
# reducaoz_deploy_qt in WindowsDeploy.cmake, which sets the REDUCAOZ_DEPLOY_ variables.
set(top "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(executables)
foreach(program IN LISTS REDUCAOZ_DEPLOY_PROGRAMS)
    list(APPEND executables "${top}/${program}")
endforeach()
set(modules)
foreach(module IN LISTS REDUCAOZ_DEPLOY_MODULES)
    list(APPEND modules "${top}/${module}")
endforeach()

set(directories ${REDUCAOZ_DEPLOY_DIRECTORIES})
if(REDUCAOZ_DEPLOY_CROSSCOMPILING)
    # On Linux nothing tells what a Windows file is, nor which tool reads it.
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "${REDUCAOZ_DEPLOY_OBJDUMP}")
endif()
if(NOT CMAKE_HOST_WIN32)
    # A DLL's name is looked up in lower case, as Windows compares names; a Linux
    # file system does not, so the DLLs are found through links named in lower case,
    # the first folder's before the next one's.
    set(lookup "${REDUCAOZ_DEPLOY_LOOKUP}")
    file(REMOVE_RECURSE "${lookup}")
    file(MAKE_DIRECTORY "${lookup}")
    foreach(folder IN LISTS directories)
        file(GLOB dlls "${folder}/*.dll")
        foreach(dll IN LISTS dlls)
            get_filename_component(name "${dll}" NAME)
            string(TOLOWER "${name}" name)
            if(NOT EXISTS "${lookup}/${name}")
                file(CREATE_LINK "${dll}" "${lookup}/${name}" SYMBOLIC)
            endif()
        endforeach()
    endforeach()
    set(directories "${lookup}")
endif()
file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES ${executables}
    MODULES ${modules}
    DIRECTORIES ${directories}
    # The API sets and Windows' own folders: what every Windows has.
    PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-"
    POST_EXCLUDE_REGEXES "[/\\][Ss][Yy][Ss][Tt][Ee][Mm]32[/\\]" "^[A-Za-z]:[/\\][Ww][Ii][Nn][Dd][Oo][Ww][Ss][/\\][^/\\]*$"
    RESOLVED_DEPENDENCIES_VAR resolved
    UNRESOLVED_DEPENDENCIES_VAR unresolved)

# On Linux Windows' own DLLs are found nowhere; Qt's and MinGW's runtime must be.
foreach(name IN LISTS unresolved)
    if(name MATCHES "^(qt6|lib)")
        message(FATAL_ERROR "${name}, imported by a program or a plugin, is in none of: ${REDUCAOZ_DEPLOY_DIRECTORIES}")
    endif()
endforeach()
list(JOIN unresolved ", " windows_own)
message(STATUS "Windows' own: ${windows_own}")
set(files)
foreach(path IN LISTS resolved)
    file(REAL_PATH "${path}" file)
    list(APPEND files "${file}")
endforeach()
file(INSTALL ${files} DESTINATION "${top}")

# The programs installed as targets are stripped by CMake; the rest here.
if(CMAKE_INSTALL_DO_STRIP AND REDUCAOZ_DEPLOY_STRIP)
    set(deployed ${modules})
    foreach(path IN LISTS files)
        get_filename_component(name "${path}" NAME)
        list(APPEND deployed "${top}/${name}")
    endforeach()
    foreach(program IN LISTS executables)
        if(NOT program MATCHES "[.]exe$")
            list(APPEND deployed "${program}")
        endif()
    endforeach()
    foreach(path IN LISTS deployed)
        execute_process(COMMAND "${REDUCAOZ_DEPLOY_STRIP}" "${path}" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
endif()
