# The house's layering, checked on the sources: no file under src/ outside
# src/ui/ and src/platform/gui/ includes a header of Qt Widgets, and the
# widget-free core library does not link Qt Widgets, so pulsectl and the unit
# tests stay free of it.
#
#   cmake -DSOURCE_DIR=<src> -DWIDGETS_HEADERS=<QtWidgets include folder>
#         -DCORE_LINKS=<the core library's link closure, "|" between targets>
#         -P CheckLayers.cmake
#
# A header is a Qt Widgets header when the Qt Widgets include folder holds a
# file of its name (<QComboBox>, <qwidget.h>) or its path starts "QtWidgets/".

string(REPLACE "|" ";" CORE_LINKS "${CORE_LINKS}")
foreach(var SOURCE_DIR WIDGETS_HEADERS)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
        message(FATAL_ERROR "CheckLayers: ${var} not given")
    endif()
endforeach()
# Without the header folder every include would look harmless.
if(NOT EXISTS "${WIDGETS_HEADERS}/QWidget")
    message(FATAL_ERROR "CheckLayers: ${WIDGETS_HEADERS} holds no Qt Widgets headers")
endif()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.hpp" "${SOURCE_DIR}/*.cpp")
list(SORT sources)
set(found 0)
set(checked 0)
foreach(source IN LISTS sources)
    if(source MATCHES "^ui/" OR source MATCHES "^platform/gui/")
        continue()
    endif()
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
            continue()
        endif()
        set(header "${CMAKE_MATCH_1}")
        if(header MATCHES "^QtWidgets/" OR (NOT header MATCHES "/" AND EXISTS "${WIDGETS_HEADERS}/${header}"))
            message("src/${source} includes the Qt Widgets header ${header}")
            math(EXPR found "${found} + 1")
        endif()
    endforeach()
endforeach()

if(checked EQUAL 0)
    message(FATAL_ERROR "CheckLayers: no source files below ${SOURCE_DIR}")
endif()
if(CORE_LINKS MATCHES "(^|;)Qt6::Widgets(;|$)")
    message("the core library links Qt6::Widgets (through: ${CORE_LINKS})")
    math(EXPR found "${found} + 1")
endif()
if(found GREATER 0)
    message(FATAL_ERROR "${found} layering violation(s)")
endif()
message("${checked} files outside src/ui/ and src/platform/gui/ include no Qt Widgets header")
