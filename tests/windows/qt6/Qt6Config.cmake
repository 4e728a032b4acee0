# Qt 6 as the project sees it when it is configured for Windows on a machine that has
# only Linux's Qt (scripts/check-windows gives the variables below):
#   QT_STUB_VERSION         the version played (6.4.2, 6.5.0, ...)
#   QT_STUB_HOST_CMAKE_DIR  the host Qt's CMake packages (its deployment API is used)
#   QT_STUB_HEADERS         the host Qt's headers
#   QT_STUB_LIBEXECS        the host Qt's moc, rcc and uic
#   QT_STUB_MKSPECS         the host Qt's mkspecs (qplatformdefs.h of each platform)
# The targets carry Qt's headers and the definitions that Qt's Windows targets give to
# the programs that use them. Nothing links: there is no Qt library for Windows here.
foreach(variable QT_STUB_HOST_CMAKE_DIR QT_STUB_HEADERS QT_STUB_LIBEXECS QT_STUB_MKSPECS)
    if(NOT ${variable})
        message(FATAL_ERROR "The Qt stand-in needs ${variable} (see scripts/check-windows)")
    endif()
endforeach()

set(QT_CMAKE_EXPORT_NAMESPACE Qt6)
set(QT_DEFAULT_MAJOR_VERSION 6)
set(QT6_IS_SHARED_LIBS_BUILD ON)
string(REPLACE "." ";" _qt_stub_version "${QT_STUB_VERSION}")
list(GET _qt_stub_version 0 Qt6Core_VERSION_MAJOR)
list(GET _qt_stub_version 1 Qt6Core_VERSION_MINOR)
set(Qt6Core_VERSION "${QT_STUB_VERSION}")

# The host Qt's CMake API: qt_standard_project_setup, the deployment functions, ...
include("${QT_STUB_HOST_CMAKE_DIR}/Qt6Core/Qt6CoreMacros.cmake")

if(NOT TARGET Qt6::Core)
    if(MSVC)
        set(_qt_stub_mkspec win32-msvc)
    else()
        set(_qt_stub_mkspec win32-g++)
    endif()
    # What Qt::Platform gives on 64-bit Windows, and its UNICODE definitions that a
    # target can turn off with QT_NO_UNICODE_DEFINES.
    set(_qt_stub_platform_definitions
        WIN32 _ENABLE_EXTENDED_ALIGNED_STORAGE WIN64 _WIN64
        "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:QT_NO_UNICODE_DEFINES>>>:UNICODE;_UNICODE>")

    # Core is a library with a file: Qt's deployment support names it in a generator
    # expression, and the build's moc steps wait for the files of what they link.
    file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/qt-stand-in")
    file(TOUCH "${CMAKE_BINARY_DIR}/qt-stand-in/Qt6Core.dll" "${CMAKE_BINARY_DIR}/qt-stand-in/libQt6Core.a")
    add_library(Qt6::Core SHARED IMPORTED)
    set_target_properties(Qt6::Core PROPERTIES
        IMPORTED_LOCATION "${CMAKE_BINARY_DIR}/qt-stand-in/Qt6Core.dll"
        IMPORTED_IMPLIB "${CMAKE_BINARY_DIR}/qt-stand-in/libQt6Core.a"
        INTERFACE_INCLUDE_DIRECTORIES
            "${QT_STUB_HEADERS};${QT_STUB_HEADERS}/QtCore;${QT_STUB_MKSPECS}/${_qt_stub_mkspec}"
        INTERFACE_COMPILE_DEFINITIONS "QT_CORE_LIB;${_qt_stub_platform_definitions}"
        INTERFACE_COMPILE_FEATURES cxx_std_17
        INTERFACE_QT_MAJOR_VERSION 6)

    foreach(module IN ITEMS Gui Widgets Test)
        add_library(Qt6::${module} INTERFACE IMPORTED)
        set_target_properties(Qt6::${module} PROPERTIES
            INTERFACE_INCLUDE_DIRECTORIES "${QT_STUB_HEADERS}/Qt${module}"
            INTERFACE_LINK_LIBRARIES Qt6::Core)
    endforeach()
    set_property(TARGET Qt6::Gui PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_GUI_LIB)
    set_property(TARGET Qt6::Widgets PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_WIDGETS_LIB)
    set_property(TARGET Qt6::Widgets APPEND PROPERTY INTERFACE_LINK_LIBRARIES Qt6::Gui)
    set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS
        QT_TESTLIB_LIB
        "QT_TESTCASE_BUILDDIR=\"$<TARGET_PROPERTY:BINARY_DIR>\""
        "QT_TESTCASE_SOURCEDIR=\"$<TARGET_PROPERTY:SOURCE_DIR>\"")

    foreach(tool IN ITEMS moc rcc uic)
        add_executable(Qt6::${tool} IMPORTED)
        set_target_properties(Qt6::${tool} PROPERTIES IMPORTED_LOCATION "${QT_STUB_LIBEXECS}/${tool}")
    endforeach()

    # The deploy tool: fails, as windeployqt does, when the program is not where the
    # deployment script tells it to look.
    set(WINDEPLOYQT_EXECUTABLE "${CMAKE_CURRENT_LIST_DIR}/windeployqt" CACHE FILEPATH "" FORCE)
    # Qt writes its deployment support file when Core is found, with the install
    # layout (CMAKE_INSTALL_BINDIR) known at that moment.
    _qt_internal_setup_deploy_support()
    set_property(TARGET Qt6::Core PROPERTY _qt_deploy_support_files
        "${QT_STUB_HOST_CMAKE_DIR}/Qt6Core/Qt6CoreDeploySupport.cmake")
endif()
foreach(component IN LISTS Qt6_FIND_COMPONENTS)
    set(Qt6${component}_FOUND TRUE)
endforeach()
set(Qt6_FOUND TRUE)

# The program without Qt's finalizers (plugins, entry point): enough to compile.
function(qt6_add_executable target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "MANUAL_FINALIZATION" "" "")
    add_executable(${target} ${arg_UNPARSED_ARGUMENTS})
    target_link_libraries(${target} PRIVATE Qt6::Core)
endfunction()
function(qt_add_executable)
    qt6_add_executable(${ARGV})
endfunction()

# The deployment script with the signature of the version played. Up to 6.4 it is the
# host Qt's own function (TARGET, FILENAME_VARIABLE); from 6.5 on the script's name
# comes back in OUTPUT_SCRIPT, and FILENAME_VARIABLE is deprecated. The script is the
# host Qt's either way: windeployqt run on ${QT_DEPLOY_BIN_DIR}/<program>.
function(qt_generate_deploy_app_script)
    if(QT_STUB_VERSION VERSION_LESS 6.5)
        qt6_generate_deploy_app_script(${ARGV})
        cmake_parse_arguments(PARSE_ARGV 0 arg "" "FILENAME_VARIABLE" "")
        set(${arg_FILENAME_VARIABLE} "${${arg_FILENAME_VARIABLE}}" PARENT_SCOPE)
        return()
    endif()
    cmake_parse_arguments(PARSE_ARGV 0 arg
        "NO_UNSUPPORTED_PLATFORM_ERROR;NO_TRANSLATIONS;NO_COMPILER_RUNTIME"
        "TARGET;OUTPUT_SCRIPT;FILENAME_VARIABLE"
        "DEPLOY_TOOL_OPTIONS;PRE_INCLUDE_REGEXES;PRE_EXCLUDE_REGEXES;POST_INCLUDE_REGEXES;POST_EXCLUDE_REGEXES;POST_INCLUDE_FILES;POST_EXCLUDE_FILES")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "Unexpected arguments: ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(arg_FILENAME_VARIABLE)
        message(DEPRECATION "The FILENAME_VARIABLE option is deprecated. Use OUTPUT_SCRIPT instead.")
        set(arg_OUTPUT_SCRIPT ${arg_FILENAME_VARIABLE})
    endif()
    if(NOT arg_OUTPUT_SCRIPT)
        message(FATAL_ERROR "OUTPUT_SCRIPT must be specified")
    endif()
    qt6_generate_deploy_app_script(TARGET ${arg_TARGET} FILENAME_VARIABLE script)
    set(${arg_OUTPUT_SCRIPT} "${script}" PARENT_SCOPE)
endfunction()
