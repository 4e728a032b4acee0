# reducaoz_deploy_qt(PROGRAMS <installed program>... PLUGINS <Qt plugin target>...
#                    TRANSLATIONS <catalogue>...)
#
# Installs beside the Windows programs what they need to start on a PC without Qt, in
# the layout of Qt's own deployment (windeployqt run by qt_generate_deploy_app_script
# with the program at the top of the folder):
#
#   <program>.exe, the DLLs it imports      the top of the folder
#   plugins/<type>/<plugin>.dll             the plugins the program loads
#   translations/<catalogue>.qm             Qt's own texts (buttons, the file dialog)
#   qt.conf                                 tells Qt that the folder is its prefix
#
# The DLLs are found by reading the import tables of the programs and the plugins,
# and of every DLL found, with the toolchain's objdump (dumpbin with MSVC): through
# CMake's file(GET_RUNTIME_DEPENDENCIES), which needs no windeployqt and so also works
# in a build for Windows made on Linux, where Qt has no deployment tool. They are
# looked up beside the program, in Windows' own folders, then in Qt's bin folder and
# the compiler's runtime folders. What Windows itself provides (found in its own
# folders, or, on Linux, in none) stays out; a name left unresolved that is not
# Windows' own (Qt's, MinGW's runtime) fails the install.
#
# With CPACK_STRIP_FILES (cmake --install --strip) every file deployed here is
# stripped, as the programs installed as targets are.
function(reducaoz_deploy_qt)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "PROGRAMS;PLUGINS;TRANSLATIONS")

    set(modules)
    foreach(plugin IN LISTS arg_PLUGINS)
        get_target_property(type ${plugin} QT_PLUGIN_TYPE)
        install(FILES $<TARGET_FILE:${plugin}> DESTINATION plugins/${type})
        list(APPEND modules "plugins/${type}/$<TARGET_FILE_NAME:${plugin}>")
    endforeach()

    # Qt's translations beside its lib/cmake folder, as Qt kits have them; a Qt built
    # without them is given REDUCAOZ_QT_TRANSLATIONS.
    get_filename_component(qt_prefix "${Qt6_DIR}/../../.." ABSOLUTE)
    set(REDUCAOZ_QT_TRANSLATIONS "${qt_prefix}/translations" CACHE PATH "The folder of Qt's .qm files")
    foreach(catalogue IN LISTS arg_TRANSLATIONS)
        install(FILES "${REDUCAOZ_QT_TRANSLATIONS}/${catalogue}.qm" DESTINATION translations)
    endforeach()

    file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/qt.conf" "[Paths]\nPrefix = .\nPlugins = plugins\nTranslations = translations\n")
    install(FILES "${CMAKE_CURRENT_BINARY_DIR}/qt.conf" DESTINATION .)

    # Where MinGW's runtime (libstdc++, libgcc_s, libwinpthread) is: beside the
    # compiler on Windows, in the cross compiler's library folders on Linux.
    get_filename_component(compiler_dir "${CMAKE_CXX_COMPILER}" DIRECTORY)
    set(directories "$<TARGET_FILE_DIR:Qt6::Core>" "${compiler_dir}")
    if(MINGW)
        foreach(runtime libstdc++-6.dll libwinpthread-1.dll)
            execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${runtime}
                OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
            if(IS_ABSOLUTE "${found}")
                get_filename_component(found_dir "${found}" DIRECTORY)
                list(APPEND directories "${found_dir}")
            endif()
        endforeach()
    endif()
    list(REMOVE_DUPLICATES directories)

    # The rest runs at install time (WindowsDeployRun.cmake), when the programs and
    # the plugins are in the folder.
    set(strip)
    if(CMAKE_STRIP AND NOT MSVC)
        set(strip "${CMAKE_STRIP}")
    endif()
    install(CODE "
        set(REDUCAOZ_DEPLOY_PROGRAMS \"${arg_PROGRAMS}\")
        set(REDUCAOZ_DEPLOY_MODULES \"${modules}\")
        set(REDUCAOZ_DEPLOY_DIRECTORIES \"${directories}\")
        set(REDUCAOZ_DEPLOY_CROSSCOMPILING \"${CMAKE_CROSSCOMPILING}\")
        set(REDUCAOZ_DEPLOY_OBJDUMP \"${CMAKE_OBJDUMP}\")
        set(REDUCAOZ_DEPLOY_STRIP \"${strip}\")
        set(REDUCAOZ_DEPLOY_LOOKUP \"${CMAKE_CURRENT_BINARY_DIR}/deploy-lookup\")
        include(\"${CMAKE_CURRENT_FUNCTION_LIST_DIR}/WindowsDeployRun.cmake\")
    ")
endfunction()
